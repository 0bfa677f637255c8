// Mail as a mail server would hand it to `orvantide-service deliver`.
#pragma once

#include <string>

namespace orv::test {

// A multipart mail with a Chinese subject and sender, a UTF-8 body of
// "明天上午十点开会。" and two attachments: "议程.txt" ("agenda", with the
// description "the agenda") and "data.bin" (the bytes 0 to 9).
inline const std::string kMultipartMail =
    "From: =?UTF-8?B?5byg5LiJ?= <zhang@example.com>\r\n"
    "To: li@example.cn, \"Wang, Wu\" <wang@example.org>\r\n"
    "Cc: boss@example.com\r\n"
    "Subject: =?UTF-8?B?5Lya6K6u6YCa55+l?=\r\n"
    "Date: Wed, 1 Oct 2008 11:04:05 +0800\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Content-Transfer-Encoding: 8bit\r\n"
    "\r\n"
    "明天上午十点开会。\r\n"
    "--b1\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Content-Disposition: attachment; filename*=UTF-8''%E8%AE%AE%E7%A8%8B.txt\r\n"
    "Content-Description: the agenda\r\n"
    "\r\n"
    "agenda\r\n"
    "--b1\r\n"
    "Content-Type: application/octet-stream; name=\"data.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
    "\r\n"
    "AAECAwQFBgcICQ==\r\n"
    "--b1--\r\n";

// `data` in base64, in lines of 76 characters.
inline std::string MimeBase64(const std::string& data) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  std::size_t line = 0;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const auto byte = [&](std::size_t at) {
      return at < data.size() ? static_cast<unsigned>(static_cast<unsigned char>(data[at])) : 0u;
    };
    const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    encoded += kAlphabet[(v >> 18) & 63];
    encoded += kAlphabet[(v >> 12) & 63];
    encoded += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
    encoded += i + 2 < data.size() ? kAlphabet[v & 63] : '=';
    if ((line += 4) == 76) {
      encoded += "\r\n";
      line = 0;
    }
  }
  return encoded + "\r\n";
}

// A mail with `subject`, the text `body` and one attachment `fileName` with
// `data`.
inline std::string MailWithAttachment(const std::string& subject, const std::string& body,
                                      const std::string& fileName, const std::string& data) {
  return "From: sender@example.com\r\nTo: alice@example.com\r\nSubject: " + subject +
         "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n"
         "--x\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
         body + "\r\n--x\r\nContent-Type: application/octet-stream; name=\"" + fileName +
         "\"\r\nContent-Disposition: attachment; filename=\"" + fileName +
         "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + MimeBase64(data) + "--x--\r\n";
}

// `size` bytes of a pattern that no shift of it repeats within 251 bytes.
inline std::string PatternBytes(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return data;
}

}  // namespace orv::test

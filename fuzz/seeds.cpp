// Writes well-formed starting inputs for the fuzz targets, one folder per
// target below CORPUS_DIR (container, response, http, tunnel, settings,
// operations, deliver, mimefile, incoming, outgoing, sendmail, cardtext), each
// created when missing:
//   fuzz_seeds CORPUS_DIR
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/ReadAll.h"
#include "transport/Container.h"

namespace {

// Returns a container's bytes, built by the transport's own serialiser from XML text and parts.
// The second value of a pair marks its part as compressed. A container that cannot be serialised
// comes back empty, and main would then write an empty body for it.
std::string Container(const char* document,
                      const std::vector<std::pair<std::string, bool>>& parts) {
  tinyxml2::XMLDocument xml;
  xml.Parse(document);
  std::vector<orv::PartRecord> records;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    orv::PartRecord record;
    // Part numbers start at 1, so parts[0] becomes index 1. fuzz_incoming's Split counts its parts
    // the same way.
    record.index = static_cast<std::uint16_t>(i + 1);
    record.compressed = parts[i].second ? 1 : 0;
    // The length is that of the bytes as given here, also for a part marked compressed.
    record.length = static_cast<std::uint32_t>(parts[i].first.size());
    auto data = std::make_unique<orv::StreamBuffer>(2048);
    data->Write(parts[i].first.data(), static_cast<int>(parts[i].first.size()));
    record.data = std::move(data);
    records.push_back(std::move(record));
  }
  std::unique_ptr<orv::StreamBuffer> body;
  if (orv::serialiseContainer(xml, records, body) != orv::S_OK) return {};
  // The stream buffer is read out into a string, since main needs the container's size for the
  // Content-Length headers as well as its bytes.
  return orv::ReadAll(*body);
}

// Replaces a file that is already there, so a second run gives the same corpus. The folder must
// exist, because ofstream makes none. Binary mode keeps NUL bytes and CRLF line ends as they are,
// and the temporary stream is closed at the end of the statement.
void Save(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The first byte chooses the file (the order of settings_fuzz.cpp).
void SettingsSeeds(const std::string& dir) {
  Save(dir + "/config",
       std::string("\x00") +
           "<config>\n    <user>\n        <username>alice</username>\n"
           "        <pwd>k+8j</pwd>\n        <port>80</port>\n    </user>\n"
           "    <account>\n        <a id=\"1\" type=\"2\" default=\"1\">\n"
           "            <receive server=\"imap.example.cn\" port=\"993\" ssl=\"1\"/>\n"
           "        </a>\n    </account>\n    <sync>\n        <download>3</download>\n"
           "    </sync>\n    <custom>\n        <noop_interval>30</noop_interval>\n"
           "    </custom>\n</config>\n");
  Save(dir + "/filter",
       std::string("\x01") + "<filter>\n    <f id=\"1\" type=\"2\">a@b.cn</f>\n</filter>\n");
  Save(dir + "/folder",
       std::string("\x02") +
           "<folder>\n    <f id=\"1\" type=\"1\" name=\"n\" content=\"c\"/>\n</folder>\n");
  Save(dir + "/local", std::string("\x03") +
                           "<local>\n    <active_status value=\"1\"/>\n"
                           "    <last_sp high=\"30000000\" low=\"-5\"/>\n</local>\n");
  // fluxIn is 2 to the power of 32, one more than an unsigned 32-bit counter holds, and fluxOut is
  // negative, so both edges of the number reading are in the corpus.
  Save(dir + "/statistic",
       std::string("\x04") +
           "<statistic fluxIn=\"4294967296\" fluxOut=\"-1\" mailIn=\"3\" mailOut=\"4\"/>\n");
  Save(dir + "/rss",
       std::string("\x05") +
           "<rss>\n    <c name=\"news\">\n        <f name=\"a\"/>\n    </c>\n</rss>\n");
  Save(dir + "/mailwait",
       std::string("\x06") +
           "<mailwait>\n    <mail identity=\"41\" kind=\"rss\" code=\"-2147286928\"/>\n"
           "</mailwait>\n");
  Save(dir + "/site", std::string("\x07") +
                          "<site>\n    <service_host value=\"mail.example.cn\"/>\n"
                          "    <service_port value=\"8080\"/>\n</site>\n");
  // Unlike the other settings seeds this one is not XML but bare text over two lines, with a CRLF
  // between them.
  Save(dir + "/password", std::string("\x08") + "k+4auFnF\r\nioD6DB==");
}

// The first three bytes choose the operation, the result code and the
// main window's answer.
void OperationSeeds(const std::string& dir) {
  // The explicit length 3 is needed: without it the string would end at the first NUL.
  // fuzz_operations takes the first byte as an index into Events(), so an event put in anywhere
  // but at the end of that list shifts the meaning of the seeds after it.
  Save(dir + "/login", std::string("\x00\x00\x00", 3) +
                           "<mxml><response><sessionid>S1</sessionid></response></mxml>");
  Save(dir + "/noop",
       std::string("\x03\x00\x00", 3) +
           "<mxml><response><a>MESSAGE</a><b>filter</b><c>PIM</c></response></mxml>");
  // Byte 4 picks EventProfile, and the third byte makes the main window answer 1 (1 % 3) if the
  // upgrade in this document leads to a question.
  Save(dir + "/profile", std::string("\x04\x00\x01", 3) +
                             "<mxml><response><upgrade url=\"http://x.example/\" ismust=\"1\"/>"
                             "</response></mxml>");
  // Byte 2 picks EventRegister and byte 1 picks kCodes[1], E_USER_EXISTS, so this is a refused
  // registration.
  Save(dir + "/register",
       std::string("\x02\x01\x00", 3) + "<mxml><response errorcode=\"403\"/></mxml>");
  // The second account has an identity and nothing else, so the reading of missing attributes is
  // tried too.
  Save(dir + "/accounts", std::string("\x07\x00\x00", 3) +
                              "<mxml><response><account identity=\"1\" name=\"n\" type=\"2\" "
                              "default=\"1\" address=\"a@b.cn\"/><account identity=\"2\"/>"
                              "</response></mxml>");
  // 0x0e is 14, the place of EventFetchFilter in Events() counted from 0; 0x15 in the next seed is
  // 21, EventFetchRss.
  Save(dir + "/filters", std::string("\x0e\x00\x00", 3) +
                             "<mxml><response><filter identity=\"9\" type=\"1\" "
                             "address=\"x@y.cn\"/></response></mxml>");
  Save(dir + "/rss", std::string("\x15\x00\x00", 3) +
                         "<mxml><response><rss><c name=\"n\"><f name=\"a\" identity=\"3\"/></c>"
                         "</rss></response></mxml>");
}

// Messages as mail servers and mail programs write them: a multipart mail
// with a Chinese subject, an attachment and an embedded message; a draft
// with CRLF line ends, a folded header and one without a colon; a mail of
// the store's own with a pending attachment.
const char kMultipart[] =
    "From: =?UTF-8?B?546L5bCP5piO?= <wang@example.com>\n"
    "To: Alice <alice@example.com>, bob@example.org\nCc: Carol <carol@example.net>\n"
    "Subject: =?UTF-8?B?5Lya6K6u?= minutes\nDate: Tue, 30 Sep 2008 20:15:00 -0700\n"
    "Message-ID: <1@example.com>\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\n\n"
    "--b1\nContent-Type: multipart/alternative; boundary=\"b2\"\n\n"
    "--b2\nContent-Type: text/plain; charset=GBK\nContent-Transfer-Encoding: base64\n\n"
    "xOO6ww==\n--b2\nContent-Type: text/html; charset=utf-8\n\n<p>hi</p>\n--b2--\n"
    "--b1\nContent-Type: application/pdf\n"
    "Content-Disposition: attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A.pdf\n"
    "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQgdGVzdA==\n"
    "--b1\nContent-Type: message/rfc822\n\nSubject: inner\nFrom: x@example.com\n\ninner body\n"
    "--b1--\n";
// With change 0 fuzz_mimefile demands the same file back byte for byte, so the CRLF ends, the fold
// in To and the line without a colon all have to survive.
const char kDraft[] =
    "X-Mailer: another program\r\nNot a header line\r\nSubject: draft\r\n"
    "From: Me <me@example.cn>\r\nTo: b@example.com,\r\n c@example.com\r\n"
    "Bcc: hidden@example.org\r\n\r\nfirst line\r\nsecond line\r\n";
// The external-body part states a size of 70000 but carries no data.
const char kOwn[] =
    "From: \"Sender\" <s@example.cn>\nTo: me@example.cn\nSubject: own\n"
    "Date: Wed, 01 Oct 2008 11:04:05 +0800\nMessage-ID: <u1@orvantide>\n"
    "X-Orvantide-Mail-Id: 42\nX-Orvantide-Body-Length: 20000\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"=-x\"\n\n"
    "--=-x\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
    "5L2g5aW9\n--=-x\nContent-Type: message/external-body; access-type=x-orvantide; size=70000\n"
    "X-Orvantide-Order: 2\nContent-Description: summary\n\n"
    "Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=a.bin\n\n"
    "--=-x--\n";

// Takes the corpus root and not one folder, since it fills five of them: deliver, mimefile,
// outgoing, incoming and sendmail.
void MailSeeds(const std::string& root) {
  Save(root + "/deliver/multipart", kMultipart);
  Save(root + "/deliver/draft", kDraft);
  // The first byte chooses the change (mimefile_fuzz.cpp), or what becomes
  // of a sent mail (outgoing_fuzz.cpp).
  for (char change = 0; change < 7; ++change) {
    // The byte itself goes in front of the message, while to_string turns the char into a number
    // for the file name. Values 0 to 6 cover the changes; 7 would do the same as 0. With 6 the top
    // bit is clear, so the new attachment is one with data, not a pending one.
    Save(root + "/mimefile/multipart" + std::to_string(change),
         std::string(1, change) + kMultipart);
    Save(root + "/mimefile/draft" + std::to_string(change), std::string(1, change) + kDraft);
    Save(root + "/mimefile/own" + std::to_string(change), std::string(1, change) + kOwn);
  }
  // The NUL inside the X-Tool value makes the length necessary: 41 counts the leading byte and all
  // of the message. Change 1 then rewrites the sender and date next to that header.
  Save(root + "/mimefile/nul",
       std::string("\x01X-Tool: a\0b\nSubject: s\nTo: t@x.cn\n\nbody\n", 41));
  // fuzz_outgoing takes the byte modulo 3, so these three values reach each of its outcomes once.
  for (char choice = 0; choice < 3; ++choice) {
    Save(root + "/outgoing/multipart" + std::to_string(choice),
         std::string(1, choice) + kMultipart);
    Save(root + "/outgoing/draft" + std::to_string(choice), std::string(1, choice) + kDraft);
  }
  // A new mail, a body piece and an attachment piece as the service answers
  // them; the first byte is the "download" setting, parts follow each
  // "--part--" line (incoming_fuzz.cpp).
  Save(root + "/incoming/new",
       std::string("\x02") +
           "<mxml><response><email identity=\"42\"><head time=\"Wed,1 Oct 2008 11:04:05 +0800 "
           "(CST)\" subject=\"会议\" from=\"&quot;王&quot; &lt;w@example.cn&gt;\" "
           "to=\"a@example.cn, Bob\" bcc=\"c@example.cn\"><body length=\"20\"/>"
           "<attachment order=\"2\" filename=\"a.bin\" length=\"7\" summary=\"s\"/>"
           "<attachment order=\"3\" filename=\"b.txt\" length=\"70000\"/></head>"
           "<body index=\"1\" charset=\"1\"/><attachment order=\"2\" index=\"2\"/></email>"
           "</response></mxml>\n--part--\n你好，世界\n--part--\n\x01\x02\x03\x04\x05\x06\x07");
  // The download setting is 1 + byte % 3, so byte 3 gives 1, while the seed before it (2) gives 3
  // and the next one (1) gives 2. The body is "hi" in two-byte characters, four bytes as its
  // length says, and its element has no charset attribute.
  Save(root + "/incoming/utf16",
       std::string("\x03") +
           "<mxml><response><email identity=\"7\"><head subject=\"s\" from=\"x@y.cn\">"
           "<body length=\"4\"/></head><body index=\"1\"/></email></response></mxml>"
           "\n--part--\n" +
           std::string("h\0i\0", 4));
  // This email has no head; fuzz_incoming traps if a mail without one ends up in the Inbox.
  Save(root + "/incoming/piece", std::string("\x01") +
                                     "<mxml><response><email><body charset=\"1\"/></email>"
                                     "</response></mxml>\n--part--\nrest of the body");
  // Arguments separated by NUL bytes and ended by two, then the message.
  Save(root + "/sendmail/recipients",
       std::string("-oi\0-fme@example.cn\0out@example.org\0\0", 37) + kDraft);
  // The 9 bytes are "-t", "-Fme" and their NULs, with the second NUL that ends the list. In
  // sendmail's convention -t takes the recipients from the headers, and a line with a lone dot
  // ends the message unless -i or -oi is given; the seed before this one has -oi.
  Save(root + "/sendmail/headers",
       std::string("-t\0-Fme\0\0", 9) + "To: a@b.cn\nSubject: x\n\nbody\n.\nafter the dot\n");
}

// A contact with quoted-printable and base64 values, and an appointment.
void CardSeeds(const std::string& dir) {
  // The NOTE value has an encoded semicolon, a soft line break between =0D and =0A, and ends in
  // =E4, which alone is not complete UTF-8. PHOTO has its data on an indented line closed by an
  // empty one, and ORG has an escaped semicolon and a folded line.
  Save(dir + "/contact",
       "BEGIN:VCARD\r\nX-ANNIVERSARY:00-1-1-1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Bb=0D=\r\n"
       "=0A=E4\r\nN:Zhang;San;\r\nitem1.TEL;HOME;CELL:138\r\nPHOTO;BASE64:\r\n    QUJD\r\n\r\n"
       "ORG:A\\;B\r\n continued\r\nEND:VCARD\r\n");
  // DESCRIPTION announces an encoding but has an empty value, with the next property right after
  // it.
  Save(dir + "/appointment",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDESCRIPTION;ENCODING=QUOTED-PRINTABLE:\r\n"
       "X-RECURRENCE:5;3;5\r\nDTSTART:20270305T090000\r\nSUMMARY:x\r\nEND:VEVENT\r\n"
       "END:VCALENDAR\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  // The folders come first because Save cannot make them. mkdir makes one level, so CORPUS_DIR
  // itself must exist; a folder that is already there is simply used.
  for (const char* target :
       {"container", "response", "http", "tunnel", "settings", "operations", "deliver", "mimefile",
        "incoming", "outgoing", "sendmail", "cardtext"}) {
    ::mkdir((root + "/" + target).c_str(), 0755);
  }
  const std::string containerDir = root + "/container";
  const std::string responseDir = root + "/response";
  const std::string requestDir = root + "/http";
  // Longer than the 2048 that Container gives its stream buffers, and repetitive enough to
  // compress well.
  const std::string text(3000, 'a');
  // One container without parts, one with a plain part, and one that mixes a compressed part with
  // a plain one.
  const std::vector<std::string> containers = {
      Container("<mxml><response errorcode=\"0\"/></mxml>", {}),
      Container("<mxml><response errorcode=\"404\"/></mxml>", {{"plain data", false}}),
      Container("<mxml><response operation=\"fetch\"><email id=\"1\"/></response></mxml>",
                {{text, true}, {"second", false}}),
  };
  for (std::size_t i = 0; i < containers.size(); ++i) {
    Save(containerDir + "/seed" + std::to_string(i), containers[i]);
    // The length is taken from the container, so the body counts as complete; fuzz_response reads
    // a container only from a complete response.
    const std::string http =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(containers[i].size()) + "\r\n\r\n" +
        containers[i];
    // The two bytes give the piece sizes' seed 0x0102, that is 258; the first step of the
    // generator turns it into a first piece of at most 476 bytes.
    Save(responseDir + "/seed" + std::to_string(i), std::string("\x01\x02", 2) + http);
  }
  // No Content-Length here, and just two bytes of body.
  Save(responseDir + "/seed-nolength", std::string("\x00\x10", 2) + "HTTP/1.0 200 OK\r\n\r\nSM");
  {
    // Requests of the service port: the first byte is the piece size.
    const std::string login = Container(
        "<mxml version=\"2.0\"><request operation=\"Login\"><username>a</username>"
        "<password>b</password></request></mxml>",
        {{text, true}});
    // Another cookie stands before JSESSIONID, so the lookup has to pass over it. The text stops
    // after "Content-Length: " for the number to be added below.
    const std::string head =
        "POST http://127.0.0.1:8080/mxml.groovy HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Cookie: a=b; JSESSIONID=0123456789abcdef\r\nContent-Length: ";
    // Pieces of at most 7 bytes split the head over many reads.
    Save(requestDir + "/seed-login",
         "\x07" + head + std::to_string(login.size()) + "\r\n\r\n" + login);
    // 0x40 is a piece size of 64, more than the 34 bytes that follow. No empty line ends the head,
    // so this seed serves the request-line parser. The escape stops at G because that is no hex
    // digit; a letter from A to F there would become part of it.
    Save(requestDir + "/seed-tunnel", "\x40GET /tunnel.groovy?sessionid=abc\r\n");
  }
  Save(root + "/tunnel/proxy", "HTTP/1.1 200 Connection established\r\n\r\nMESSAGE\n\nerror\n");
  // A line of 300 characters, then one ended by CRLF and one by LF.
  Save(root + "/tunnel/long", std::string(300, 'x') + "\nRSS\r\nDESTROY\n");
  SettingsSeeds(root + "/settings");
  OperationSeeds(root + "/operations");
  MailSeeds(root);
  CardSeeds(root + "/cardtext");
  return 0;
}

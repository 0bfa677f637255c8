// fuzz_sendmail: arbitrary bytes as what a mail program hands to
// orvantide-sendmail: the command line (arguments separated by NUL bytes,
// ended by two), then the message on standard input. The arguments are
// parsed and checked, the message read (a "." line ends it unless -i) and
// prepared for the Outbox; a prepared message has LF line ends only, and
// the store reads it with every recipient the command line named (as it
// reads that address).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LogSink.h"
#include "sendmail/OutgoingMessage.h"
#include "sendmail/SendmailOptions.h"
#include "store/GObjectPtr.h"
#include "store/MimeText.h"
#include "store/maildir/MimeMessage.h"

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A command-line address as the store reads it in a header (GMime drops a
// dot that ends the domain and decodes "xn--" domains), without case.
std::string AsRead(const std::string& address) {
  orv::GPtr<InternetAddressList> list(
      internet_address_list_parse(orv::mime::ParserOptions(), address.c_str()));
  const std::vector<orv::mime::Address> read = orv::mime::AddressesOf(list.get());
  return read.empty() ? Lower(address) : Lower(read.front().address);
}

// A descriptor that reads `bytes`, as standard input would.
int Input(std::string_view bytes) {
  const int fd = ::memfd_create("fuzz_sendmail", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ::close(fd);
    return -1;
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t end = bytes.find(std::string_view("\0\0", 2));
  if (end == std::string_view::npos) return 0;
  std::vector<std::string> arguments;
  for (std::size_t at = 0; at < end;) {
    const std::size_t next = std::min(bytes.find('\0', at), end);
    arguments.emplace_back(bytes.substr(at, next - at));
    at = next + 1;
  }
  orv::SendmailOptions options;
  std::string message;
  std::string error;
  std::string help;
  if (orv::ParseSendmailOptions(arguments, options, error, help) != orv::kExitOk || !help.empty()) {
    return 0;
  }
  if (orv::CheckSendmailAddresses(options, error) != orv::kExitOk) return 0;
  const int fd = Input(bytes.substr(end + 2));
  if (fd < 0) return 0;
  const int read = orv::ReadOutgoingMessage(fd, options.dotEndsMessage, message, error);
  ::close(fd);
  if (read != orv::kExitOk) return 0;
  if (orv::PrepareOutgoingMessage(options, message, error) != orv::kExitOk) return 0;
  if (message.find("\r\n") != std::string::npos) __builtin_trap();

  // The client reads the prepared message from its Outbox.
  const int file = Input(message);
  if (file < 0) return 0;
  std::unique_ptr<orv::MimeMessage> parsed;
  const orv::Result result = orv::MimeMessage::Parse(file, parsed);
  ::close(file);
  if (result != orv::S_OK) __builtin_trap();
  const orv::MimeContent content = parsed->ReadContent();
  for (const std::string& recipient : options.recipients) {
    const bool found = std::any_of(
        content.recipients.begin(), content.recipients.end(),
        [&](const orv::Recipient& r) { return Lower(r.emailAddress) == AsRead(recipient); });
    if (!found) __builtin_trap();
  }
  return 0;
}

// The command line of orvantide-sendmail: the options that mail programs
// pass to sendmail, and where to find the client.
#pragma once

#include <string>
#include <vector>

namespace orv {

// The exit codes of sendmail (sysexits.h).
constexpr int kExitOk = 0;
constexpr int kExitUsage = 64;     // EX_USAGE: a bad command line
constexpr int kExitDataErr = 65;   // EX_DATAERR: the message cannot be taken
constexpr int kExitTempFail = 75;  // EX_TEMPFAIL: try again later

struct SendmailOptions {
  bool recipientsFromHeaders = false;  // -t
  bool dotEndsMessage = true;          // cleared by -i and -oi
  std::string envelopeFrom;            // -f ADDR
  std::string fullName;                // -F NAME
  std::string programDirectory;        // --dir DIR; empty: the executable's directory
  std::vector<std::string> recipients;
};

// Parses `arguments` (without the program name). Returns kExitOk, or
// kExitUsage with `message` saying what is wrong. `help` receives the help
// text when --help was asked for (then nothing else is to be done).
int ParseSendmailOptions(const std::vector<std::string>& arguments, SendmailOptions& options,
                         std::string& message, std::string& help);

}  // namespace orv

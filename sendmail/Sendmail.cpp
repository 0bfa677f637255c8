/*
 * Runs one submission from command line to stored message as a chain of steps that each yield an
 * exit code; the first that fails ends the run with one line on the error stream. Parsing comes
 * first because it can supply the directory, which in turn gives both the place of the log and the
 * mail root. Only a message that passed every check reaches DeliverMessage, so a refused one never
 * gets to the Outbox.
 */
#include "sendmail/Sendmail.h"

#include "base/Log.h"
#include "config/SiteSettings.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailDirectory.h"
#include "platform/LogSink.h"
#include "platform/ProgramDirectory.h"
#include "sendmail/OutgoingMessage.h"
#include "sendmail/SendmailOptions.h"
#include "store/maildir/MaildirService.h"

namespace orv {
namespace {

constexpr char kOutboxFolder[] = ".Outbox";

// The client's log.txt in its program directory, for as long as the
// message is being stored.
class ProgramLog {
 public:
  explicit ProgramLog(const std::string& directory) : sink_(directory) {
    replaced_ = SetLogSink(&sink_);
  }
  // Puts the former sink back while sink_ is still alive: members are destroyed after this body,
  // so the logger is not left with a pointer to a dead object.
  ~ProgramLog() { SetLogSink(replaced_); }
  ProgramLog(const ProgramLog&) = delete;
  ProgramLog& operator=(const ProgramLog&) = delete;

 private:
  FileLogSink sink_;
  ILogSink* replaced_ = nullptr;
};

int Fail(std::ostream& errors, int code, const std::string& text) {
  errors << "orvantide-sendmail: " << text << "\n";
  return code;
}

}  // namespace

int RunSendmail(const std::vector<std::string>& arguments, int input, std::ostream& output,
                std::ostream& errors) {
  SendmailOptions options;
  std::string message, error, help;
  int code = ParseSendmailOptions(arguments, options, error, help);
  if (code != kExitOk) return Fail(errors, code, error);
  if (!help.empty()) {
    output << help;
    return kExitOk;
  }
  const std::string directory =
      options.programDirectory.empty() ? ProgramDirectory() : options.programDirectory;
  if (directory.empty()) {
    return Fail(errors, kExitTempFail, "the program directory cannot be found; give --dir");
  }
  // Stands before the settings are loaded, so that what this and the later steps log goes to the
  // new sink; it lasts until the function returns.
  const ProgramLog log(directory);
  const std::string mailRoot = MailDirectory(directory, LoadSiteSettings(directory));

  // Each step runs only while code is still kExitOk, so code and error both describe the first
  // failure.
  code = CheckSendmailAddresses(options, error);
  if (code == kExitOk) code = ReadOutgoingMessage(input, options.dotEndsMessage, message, error);
  if (code == kExitOk) code = PrepareOutgoingMessage(options, message, error);
  if (code != kExitOk) return Fail(errors, code, error);

  const Result result =
      MaildirMessageService::DeliverMessage(mailRoot, kClientStoreName, kOutboxFolder, message);
  // A missing account, a full disk and any other failure share exit code 75 and differ only in
  // their text.
  if (result == MAPI_E_NOT_FOUND) {
    return Fail(errors, kExitTempFail,
                "there is no Orvantide mail account in " + mailRoot + kClientStoreName +
                    " (start Orvantide once to create it, or give its directory with --dir)");
  }
  if (result == STG_E_MEDIUMFULL) {
    return Fail(errors, kExitTempFail, "the disk is full; the message was not stored");
  }
  if (result != S_OK) {
    return Fail(errors, kExitTempFail,
                "the message could not be stored in " + mailRoot + kClientStoreName);
  }
  return kExitOk;
}

}  // namespace orv

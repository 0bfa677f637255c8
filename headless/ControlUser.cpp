// The control commands of the user's own screens: the password change
// (app/PasswordChange) and the statistics (app/Statistics).
#include "app/PasswordChange.h"
#include "app/Statistics.h"
#include "headless/ControlHandlers.h"
#include "headless/ControlSupport.h"

namespace orv::control {
namespace {

const char* PasswordFaultText(PasswordChangeFault fault) {
  switch (fault) {
    case PasswordChangeFault::kOldFormat:
    case PasswordChangeFault::kNewFormat:
      return "a password has 6 to 16 printable characters without blanks; please check";
    case PasswordChangeFault::kNewEmpty:
      return "enter the new password (the second line of standard input)";
    case PasswordChangeFault::kConfirmationEmpty:
      return "enter the confirmation (the third line of standard input)";
    case PasswordChangeFault::kConfirmationMismatch:
      return "the confirmation differs from the new password; please check";
    case PasswordChangeFault::kOldWrong:
      return "the old password is not correct";
    case PasswordChangeFault::kNone:
      break;
  }
  return "";
}

}  // namespace

// Standard input: the old password, the new one and, optionally, the new
// one again (without it the new one counts as confirmed).
Reply RunPassword(Context& context, const Arguments& arguments) {
  if (!arguments.words.empty()) return UsageReply("the passwords come from standard input");
  const std::vector<std::string>& input = arguments.input;
  const std::string oldPassword = input.size() > 0 ? input[0] : "";
  const std::string newPassword = input.size() > 1 ? input[1] : "";
  const std::string confirmation = input.size() > 2 ? input[2] : newPassword;
  const PasswordChangeFault fault =
      CheckPasswordChange(context.app().GetSettings(), oldPassword, newPassword, confirmation);
  if (fault != PasswordChangeFault::kNone) {
    return Reply::Failed(kExitRefused, PasswordFaultText(fault));
  }
  const auto report = context.RunEvent(
      [&newPassword](WindowHandle window) { return PasswordUpdate(newPassword, window); });
  return ReportReply(report, "the password is changed", "the password could not be changed");
}

Reply RunStats(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  Settings& settings = context.app().GetSettings();
  const std::string& dir = context.app().GetProgramDirectory();
  if (words.size() > 1 ||
      (words.size() == 1 && words[0] != "clear-traffic" && words[0] != "clear-mail")) {
    return UsageReply("expected nothing, clear-traffic or clear-mail");
  }
  if (words.size() == 1) {
    const Result saved =
        words[0] == "clear-traffic" ? ClearTraffic(settings, dir) : ClearMailCounts(settings, dir);
    if (saved != S_OK) return SaveReply(saved, "statistic.xml", "");
  }
  const StatisticsView view = ReadStatistics(settings);
  Reply reply = Reply::Done();
  reply.Number("total-kib", static_cast<std::int64_t>(view.totalKib), "KiB")
      .Number("received-kib", static_cast<std::int64_t>(view.receivedKib), "KiB")
      .Number("sent-kib", static_cast<std::int64_t>(view.sentKib), "KiB")
      .Number("mails-received", view.mailsReceived)
      .Number("mails-sent", view.mailsSent);
  return reply;
}

}  // namespace orv::control

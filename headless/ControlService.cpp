// The control commands about the service and the client as a whole: the
// state, a mail check, pause and resume, the public mailboxes, the reset.
#include "app/ClientReset.h"
#include "events/Events.h"
#include "headless/ControlHandlers.h"
#include "headless/ControlSupport.h"
#include "headless/HeadlessClient.h"
#include "headless/ResultText.h"

namespace orv::control {
namespace {

std::optional<Reply> TakesNoArguments(const Arguments& arguments) {
  if (arguments.words.empty()) return std::nullopt;
  return UsageReply("this command takes no arguments");
}

}  // namespace

Reply RunStatus(Context& context, const Arguments& arguments) {
  if (auto wrong = TakesNoArguments(arguments)) return *wrong;
  IApplication& app = context.app();
  const std::uint32_t state = app.GetServiceState();
  UserRecord user;
  std::int32_t frequency = 1;
  {
    auto s = app.GetSettings().Lock();
    user = s->user;
    frequency = s->system.noopInterval;
  }
  Reply reply = Reply::Done();
  reply.Text("state", HexText(state), HeadlessClient::DescribeState(state))
      .Text("user", user.userName)
      .Text("service", user.server + ":" + std::to_string(user.port))
      .Number("frequency", frequency,
              frequency == 1 ? "push" : "every " + std::to_string(frequency) + " minutes");
  return reply;
}

Reply RunCheckMail(Context& context, const Arguments& arguments) {
  if (auto wrong = TakesNoArguments(arguments)) return *wrong;
  const auto report = context.RunEvent([](WindowHandle window) {
    return std::make_unique<EventListEmail>(kPriorityNormal, window);
  });
  return ReportReply(report, "the mail list is checked; new mail arrives in the Maildir",
                     "the mail could not be checked");
}

Reply RunPause(Context& context, const Arguments& arguments) {
  if (auto wrong = TakesNoArguments(arguments)) return *wrong;
  if (context.app().StopService(true) != S_OK) {
    return Reply::Failed(kExitService, "an exchange with the service runs; try again shortly");
  }
  return Reply::Done("the service is paused");
}

Reply RunResume(Context& context, const Arguments& arguments) {
  if (auto wrong = TakesNoArguments(arguments)) return *wrong;
  const Result started = context.app().StartService();
  if (started != S_OK) {
    return Reply::Failed(kExitService, "the service could not start (" + ResultText(started) + ")");
  }
  return Reply::Done("the service starts");
}

Reply RunPublicMailboxes(Context& context, const Arguments& arguments) {
  if (auto wrong = TakesNoArguments(arguments)) return *wrong;
  const auto report = context.RunEvent(
      [](WindowHandle window) { return std::make_unique<EventFetchMailBox>(window); });
  Reply reply = ReportReply(report, "", "the public mailboxes could not be fetched");
  if (reply.exitCode() != kExitOk) return reply;
  const std::vector<PublicMailbox> mailboxes = context.app().GetSettings().Lock()->publicMailboxes;
  for (const PublicMailbox& mailbox : mailboxes) {
    reply.AddRow(
        {Reply::TextValue("id", mailbox.identity), Reply::TextValue("domain", mailbox.domain)});
  }
  return reply;
}

Reply RunReset(Context& context, const Arguments& arguments) {
  if (arguments.words != std::vector<std::string>{"--yes"}) {
    return UsageReply(
        "the reset deletes this client's settings and mail, and the client ends: confirm with "
        "--yes");
  }
  const Result reset = ResetClient(context.app());
  if (reset != S_OK) {
    // Without the store the reset stops after the settings; the client runs on.
    return Reply::Failed(kExitLocalFile,
                         "the settings are back to their defaults, but the mail "
                         "could not be deleted (" +
                             ResultText(reset) + "); the client runs on");
  }
  context.EndClient();
  return Reply::Done("the client is reset: its settings and mail are deleted; it ends now");
}

}  // namespace orv::control

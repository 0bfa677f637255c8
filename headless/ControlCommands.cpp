#include "headless/ControlCommands.h"

#include "headless/ControlHandlers.h"

namespace orv::control {

const std::vector<Command>& Commands() {
  static const std::vector<Command> table = {
      {"status", "", "the service state, the user and the reception", {}, {}, &RunStatus},
      {"check-mail", "", "ask the service for new mail now", {}, {}, &RunCheckMail},
      {"pause", "", "pause the service", {}, {}, &RunPause},
      {"resume", "", "start the service again", {}, {}, &RunResume},
      {"public-mailboxes",
       "",
       "the public mailboxes the service offers",
       {},
       {},
       &RunPublicMailboxes},
      {"sync", "show | set KEY=VALUE...", "the sync settings", {}, {}, &RunSync},
      {"working-time",
       "show | set KEY=VALUE...",
       "the working days and hours",
       {},
       {},
       &RunWorkingTime},
      {"system", "show | set KEY=VALUE...", "the system settings", {}, {}, &RunSystem},
      {"password",
       "",
       "change the service password (old and new on standard input)",
       {"Old password: ", "New password: ", "New password again: "},
       {},
       &RunPassword},
      {"account",
       "list | add ... | modify ... | remove ID | default ID",
       "the mailbox accounts (the mailbox password on standard input)",
       {"Mailbox password: "},
       {"add", "modify"},
       &RunAccount},
      {"filter",
       "list | add ... | modify ... | remove ID | mode MODE",
       "the sender filter and its mode",
       {},
       {},
       &RunFilter},
      {"pim", "sync [KIND] | settings [set KEY=VALUE...]", "PIM sync", {}, {}, &RunPim},
      {"stats",
       "[clear-traffic | clear-mail]",
       "the traffic and mail statistics",
       {},
       {},
       &RunStats},
      {"rss",
       "list | subscribe ID... | unsubscribe ID... | add NAME URL",
       "the RSS subscriptions",
       {},
       {},
       &RunRss},
      {"newsflash",
       "show | set KEY=VALUE...",
       "the news flash: weather for a city, hot news",
       {},
       {},
       &RunNewsFlash},
      {"reset",
       "--yes",
       "delete this client's settings and mail; the client ends",
       {},
       {},
       &RunReset},
  };
  return table;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

bool ReadsInput(const Command& command, const std::vector<std::string>& words) {
  if (command.inputPrompts.empty()) return false;
  if (command.inputFor.empty()) return true;
  if (words.empty()) return false;
  for (std::string_view first : command.inputFor) {
    if (words.front() == first) return true;
  }
  return false;
}

std::string CommandList() {
  std::string list;
  for (const Command& command : Commands()) {
    std::string call = std::string(command.name) + (*command.usage ? " " : "") + command.usage;
    if (call.size() < 34) call.resize(34, ' ');
    list += "  " + call + " " + command.summary + "\n";
  }
  return list;
}

Reply RunRequest(Context& context, const Request& request) {
  const Command* command = request.args.empty() ? nullptr : FindCommand(request.args.front());
  if (command == nullptr) return Reply::Failed(kExitUsage, "no such command; see --help");
  Arguments arguments{{request.args.begin() + 1, request.args.end()}, request.input};
  return command->run(context, arguments);
}

}  // namespace orv::control

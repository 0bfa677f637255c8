// The commands of orvantide-ctl: one table entry per command, naming what
// it is called, its usage, the lines it reads from standard input and the
// function that runs it in the running client (ControlHandlers.h). A new
// command is one handler and one entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "headless/ControlContext.h"
#include "headless/ControlProtocol.h"
#include "headless/ControlReply.h"

namespace orv::control {

// The words after the command's name and the lines read for it.
struct Arguments {
  std::vector<std::string> words;
  std::vector<std::string> input;
};

struct Command {
  const char* name;
  const char* usage;    // the arguments, as the help shows them
  const char* summary;  // what it does, in a few words
  // The prompts of the lines it reads from standard input, in order.
  std::vector<const char*> inputPrompts;
  // The first words after the name of the calls that read those lines;
  // empty: every call reads them.
  std::vector<std::string_view> inputFor;
  Reply (*run)(Context& context, const Arguments& arguments);
};

const std::vector<Command>& Commands();
// The command called `name`; null when there is none.
const Command* FindCommand(std::string_view name);
// Whether the call `words` (the words after the name) reads the
// command's lines from standard input.
bool ReadsInput(const Command& command, const std::vector<std::string>& words);
// The help's list of commands, one line each.
std::string CommandList();

// Runs the request's command in the running client; a request without a
// known command gets kExitUsage.
Reply RunRequest(Context& context, const Request& request);

}  // namespace orv::control

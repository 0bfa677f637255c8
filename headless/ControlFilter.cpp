// The control command of the sender filter screens: the list and its mode,
// an address added, changed or removed, and the mode changed, through
// app/FilterEditing with the screens' checks (the white-list guard among
// them).
#include <optional>

#include "app/FilterEditing.h"
#include "headless/ControlHandlers.h"
#include "headless/ControlSupport.h"
#include "headless/ResultText.h"

namespace orv::control {
namespace {

using M = FilterMessage;

constexpr const char* kModes[] = {"none", "black", "white"};

const char* FilterMessageText(FilterMessage message) {
  switch (message) {
    case M::kAddressEmpty:
      return "enter the address to filter";
    case M::kAddressWrong:
      return "the mail address is wrong; please check";
    case M::kNoSelection:
      return "no filter entry is chosen: name one by its id or address (see filter list)";
    case M::kWhiteListEmpty:
      return "the white list holds no address yet, so the filter cannot switch to it";
    case M::kExists:
      return "the address is on the list already; please check";
    case M::kAdded:
      return "the address is added";
    case M::kAddFailed:
      return "the address could not be added";
    case M::kChanged:
      return "changed";
    case M::kChangeFailed:
      return "the change failed";
    case M::kRemoved:
      return "the address is removed";
    case M::kRemoveFailed:
      return "the address could not be removed";
    case M::kNone:
      break;
  }
  return "";
}

Reply Refused(FilterMessage message) {
  return Reply::Failed(message == M::kNoSelection ? kExitUsage : kExitRefused,
                       FilterMessageText(message));
}

// The procedure's message, or its event posted and its answer told as the
// screen tells it.
Reply Run(Context& context, FilterStep step, FilterOperation operation) {
  if (step.event == nullptr) return Refused(step.message);
  const auto report = RunBuiltEvent(context, std::move(step.event));
  if (!report) return Reply::Failed(kExitNotRunning, "the client is closing");
  const std::string told = FilterMessageText(FilterResultMessage(operation, *report));
  if (*report == S_OK) return Reply::Done(told);
  return Reply::Failed(kExitService, told + " (" + ResultText(*report) + ")");
}

const char* ListName(std::int32_t type) { return type == kWhiteList ? "white" : "black"; }

// "black" or "white" as the entry's type.
bool ParseList(const std::string& text, std::int32_t& type) {
  if (text != "black" && text != "white") return false;
  type = text == "white" ? kWhiteList : kBlackList;
  return true;
}

// The entry named by its id or its address.
std::optional<SenderFilter> Named(Context& context, const std::string& name) {
  for (const SenderFilter& entry : context.app().GetSettings().Lock()->filters) {
    if (entry.identity == name || entry.address == name) return entry;
  }
  return std::nullopt;
}

Reply List(Context& context) {
  std::vector<SenderFilter> filters;
  std::int32_t mode = kNoFiltering;
  {
    auto s = context.app().GetSettings().Lock();
    filters = s->filters;
    mode = s->sync.filterType;
  }
  Reply reply = Reply::Done();
  reply.Text("mode", mode >= kNoFiltering && mode <= kWhiteList ? kModes[mode] : "unknown");
  for (const SenderFilter& entry : filters) {
    reply.AddRow({Reply::TextValue("id", entry.identity),
                  Reply::TextValue("list", ListName(entry.type)),
                  Reply::TextValue("address", entry.address)});
  }
  return reply;
}

}  // namespace

Reply RunFilter(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  const std::string verb = words.empty() ? "" : words[0];
  std::int32_t type = 0;
  if (verb == "list" && words.size() == 1) return List(context);
  if (verb == "add" && words.size() == 3 && ParseList(words[1], type)) {
    return Run(context, AddFilter(type, words[2], 0), FilterOperation::kAdd);
  }
  if (verb == "modify" && words.size() == 4 && ParseList(words[2], type)) {
    const std::optional<SenderFilter> entry = Named(context, words[1]);
    if (!entry) return Refused(M::kNoSelection);
    return Run(context, ModifyFilter(*entry, type, words[3], 0), FilterOperation::kChange);
  }
  if (verb == "remove" && words.size() == 2) {
    const std::optional<SenderFilter> entry = Named(context, words[1]);
    return Run(context, RemoveFilter(entry ? &*entry : nullptr, 0), FilterOperation::kRemove);
  }
  if (verb == "mode" && words.size() == 2) {
    for (std::int32_t mode = kNoFiltering; mode <= kWhiteList; ++mode) {
      if (words[1] != kModes[mode]) continue;
      FilterStep step = ChangeFilterMode(*context.app().GetSettings().Lock(), mode, 0);
      return Run(context, std::move(step), FilterOperation::kChange);
    }
  }
  return UsageReply(
      "expected filter list, filter add black|white ADDRESS, filter modify ENTRY black|white "
      "ADDRESS, filter remove ENTRY or filter mode none|black|white");
}

}  // namespace orv::control

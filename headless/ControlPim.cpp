// The control command of the personal-information screen: a
// synchronisation of one kind or of all three, told with the counts that
// ran, and the direction and conflict rule of each kind, shown and changed
// (app/PimSync).
#include "app/PimSync.h"
#include "headless/ControlHandlers.h"
#include "headless/ControlProtocol.h"
#include "headless/ControlSupport.h"
#include "headless/ResultText.h"

namespace orv::control {
namespace {

constexpr const char* kDirections[] = {"download", "upload", "both"};
constexpr const char* kRules[] = {"service", "client", "newer"};
constexpr const char* kDirectionMeanings[] = {"from the service", "from this client",
                                              "upload, then download"};
constexpr const char* kRuleMeanings[] = {"the service wins", "this client wins",
                                         "the newer change wins"};

// A name of `names` or its number, 0 to `last`.
bool SetNamed(const std::string& text, const char* const* names, std::int32_t last,
              std::int32_t& value) {
  for (std::int32_t v = 0; v <= last; ++v) {
    if (text == names[v]) {
      value = v;
      return true;
    }
  }
  std::int32_t number = 0;
  if (!ParseNumber(text, number) || number < 0 || number > last) return false;
  value = number;
  return true;
}

const char* Named(const char* const* names, std::int32_t last, std::int32_t value) {
  return value >= 0 && value <= last ? names[value] : "unknown";
}

// By PimKind.
constexpr const char* kDirectionKeys[] = {"contacts-direction", "calendar-direction",
                                          "tasks-direction"};
constexpr const char* kRuleKeys[] = {"contacts-conflict", "calendar-conflict", "tasks-conflict"};

const std::vector<Setting<PimChoices>>& ChoiceKeys() {
  static const std::vector<Setting<PimChoices>> keys = [] {
    std::vector<Setting<PimChoices>> made;
    for (std::size_t index = 0; index < kPimKinds.size(); ++index) {
      made.push_back({kDirectionKeys[index], "download, upload or both (0 to 2)",
                      [index](const std::string& v, PimChoices& c) {
                        return SetNamed(v, kDirections, kPimLastDirection, c[index].direction);
                      }});
      made.push_back({kRuleKeys[index], "service, client or newer (0 to 2)",
                      [index](const std::string& v, PimChoices& c) {
                        return SetNamed(v, kRules, kPimLastRule, c[index].rule);
                      }});
    }
    return made;
  }();
  return keys;
}

Reply ShowChoices(const PimChoices& choices) {
  Reply reply = Reply::Done();
  for (std::size_t index = 0; index < kPimKinds.size(); ++index) {
    const PimChoice& choice = choices[index];
    reply
        .Text(kDirectionKeys[index], Named(kDirections, kPimLastDirection, choice.direction),
              Named(kDirectionMeanings, kPimLastDirection, choice.direction))
        .Text(kRuleKeys[index], Named(kRules, kPimLastRule, choice.rule),
              Named(kRuleMeanings, kPimLastRule, choice.rule));
  }
  return reply;
}

// "settings", "settings show" or "settings set KEY=VALUE...".
Reply RunSettings(Context& context, const std::vector<std::string>& words) {
  Settings& settings = context.app().GetSettings();
  const PimChoices stored = PimChoicesOf(settings.Lock()->system);
  if (words.size() == 1 || (words.size() == 2 && words[1] == "show")) return ShowChoices(stored);
  if (words[1] != "set") return UsageReply("expected settings show, or settings set KEY=VALUE...");
  PimChoices edited = stored;
  if (auto wrong = ApplySettings({words.begin() + 2, words.end()}, ChoiceKeys(), edited)) {
    return *wrong;
  }
  if (edited == stored) return Reply::Done("nothing changed");
  return SaveReply(StorePimChoices(settings, context.app().GetProgramDirectory(), edited),
                   "config.xml", "changed");
}

// "sync" with no kind: all three, in their order.
Reply RunSyncKinds(Context& context, const std::vector<std::string>& words) {
  std::vector<PimKind> kinds(kPimKinds.begin(), kPimKinds.end());
  if (words.size() > 2) return UsageReply("sync takes at most one kind");
  if (words.size() == 2) {
    const std::optional<PimKind> kind = PimKindOfWord(words[1]);
    if (!kind) return UsageReply("the kinds: contacts, calendar, tasks");
    kinds = {*kind};
  }
  Settings& settings = context.app().GetSettings();
  const PimChoices choices = PimChoicesOf(settings.Lock()->system);
  // As the screen does: the counters cleared before the run.
  const Result saved = StorePimChoices(settings, context.app().GetProgramDirectory(), choices);
  if (saved != S_OK) return SaveReply(saved, "config.xml", "");
  std::string failed;
  for (PimKind kind : kinds) {
    const auto report = context.RunEvent([&](WindowHandle window) {
      return PimSyncEvent(kind, choices[static_cast<std::size_t>(kind)], window);
    });
    if (!report) return ReportReply(report, "", "");
    if (*report != S_OK) {
      failed += (failed.empty() ? "" : ", ") + std::string(PimKindWord(kind)) + " (" +
                ResultText(*report) + ")";
    }
  }
  Reply reply = failed.empty()
                    ? Reply::Done("synchronised")
                    : Reply::Failed(kExitService, "the synchronisation failed: " + failed);
  for (const PimCount& count : PimCountsOf(settings)) {
    reply.AddRow({Reply::TextValue("kind", PimKindWord(count.kind)),
                  Reply::TextValue("direction", count.uploaded ? "uploaded" : "downloaded"),
                  Reply::NumberValue("count", count.count)});
  }
  return reply;
}

}  // namespace

Reply RunPim(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  if (!words.empty() && words[0] == "sync") return RunSyncKinds(context, words);
  if (!words.empty() && words[0] == "settings") return RunSettings(context, words);
  return UsageReply(
      "expected sync [contacts|calendar|tasks], or settings [show | set KEY=VALUE...]");
}

}  // namespace orv::control

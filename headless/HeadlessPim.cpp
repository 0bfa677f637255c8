// The PIM screen's synchronisation without a window: one kind or all three,
// in the direction and by the conflict rule the settings hold for each,
// the counts told as the screen tells them.
#include <array>
#include <memory>

#include "events/Events.h"
#include "headless/HeadlessClient.h"
#include "headless/HeadlessWindow.h"
#include "headless/ResultText.h"

namespace orv {

namespace {

struct PimChoice {
  const char* word;  // the command line's name of the kind
  std::int32_t kind;
  std::int32_t SystemConfig::*sync;
  std::int32_t SystemConfig::*clash;
  std::int32_t PimSyncCounts::*sent;
  std::int32_t PimSyncCounts::*received;
  const char* noun;
};

constexpr std::array<PimChoice, 3> kChoices{{
    {"contacts", 0, &SystemConfig::contactsSync, &SystemConfig::contactsClash,
     &PimSyncCounts::contactsSent, &PimSyncCounts::contactsReceived, "个联系人"},
    {"calendar", 1, &SystemConfig::calendarSync, &SystemConfig::calendarClash,
     &PimSyncCounts::appointmentsSent, &PimSyncCounts::appointmentsReceived, "个日历"},
    {"tasks", 2, &SystemConfig::taskSync, &SystemConfig::taskClash, &PimSyncCounts::tasksSent,
     &PimSyncCounts::tasksReceived, "个任务"},
}};

// The event the kind's direction asks for: 0 download, 1 upload, 2 upload
// then download.
std::unique_ptr<IEvent> SyncEvent(const PimChoice& choice, const SystemConfig& system,
                                  WindowHandle window) {
  const std::int32_t direction = system.*choice.sync;
  const std::int32_t rule = system.*choice.clash;
  if (direction == 0) return std::make_unique<EventFetchPim>(choice.kind, rule, window);
  return std::make_unique<EventUpdatePim>(choice.kind, rule, direction == 2, window);
}

}  // namespace

bool HeadlessClient::IsPimKind(const std::string& word) {
  if (word == "all") return true;
  for (const PimChoice& choice : kChoices) {
    if (word == choice.word) return true;
  }
  return false;
}

int HeadlessClient::SyncPim(OrvantideApp& app, const std::string& word) {
  HeadlessWindow window(
      app, say_, [this](std::uint32_t message, MessageParam wParam) { Queue(message, wParam); });
  {
    auto s = app.GetSettings().Lock();
    s->pimCounts = std::make_unique<PimSyncCounts>(PimSyncCounts{-1, -1, -1, -1, -1, -1});
  }
  int failures = 0;
  for (const PimChoice& choice : kChoices) {
    if (word != "all" && word != choice.word) continue;
    std::unique_ptr<IEvent> event =
        SyncEvent(choice, app.GetSettings().Lock()->system, window.handle());
    say_(std::string("synchronising the ") + choice.word);
    if (app.GetEventReporter().PostEvent(std::move(event)) != S_OK) return 1;
    const std::optional<Result> result = AwaitRequestDone();
    if (!result) return 1;
    if (*result != S_OK) {
      say_("同步信息失败! " + ResultText(*result));
      ++failures;
    }
  }
  const PimSyncCounts counts = *app.GetSettings().Lock()->pimCounts;
  for (const PimChoice& choice : kChoices) {
    if (counts.*choice.sent != -1) {
      say_("提交 " + std::to_string(counts.*choice.sent) + " " + choice.noun);
    }
    if (counts.*choice.received != -1) {
      say_("下载 " + std::to_string(counts.*choice.received) + " " + choice.noun);
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace orv

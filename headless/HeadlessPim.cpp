// The PIM screen's synchronisation without a window: one kind or all three,
// in the direction and by the conflict rule the settings hold for each
// (app/PimSync), the counts told as the screen tells them.
#include <memory>

#include "app/PimSync.h"
#include "headless/HeadlessClient.h"
#include "headless/HeadlessWindow.h"
#include "headless/ResultText.h"

namespace orv {

namespace {

// By PimKind.
constexpr const char* kNouns[] = {"个联系人", "个日历", "个任务"};

}  // namespace

bool HeadlessClient::IsPimKind(const std::string& word) {
  return word == "all" || PimKindOfWord(word).has_value();
}

int HeadlessClient::SyncPim(OrvantideApp& app, const std::string& word) {
  HeadlessWindow window(
      app, say_, [this](std::uint32_t message, MessageParam wParam) { Queue(message, wParam); });
  const PimChoices choices = PimChoicesOf(app.GetSettings().Lock()->system);
  // As the screen does: the choices kept and the counters cleared first.
  const Result saved = StorePimChoices(app.GetSettings(), app.GetProgramDirectory(), choices);
  if (saved != S_OK) {
    say_("config.xml could not be written: " + ResultText(saved));
    return 1;
  }
  int failures = 0;
  for (PimKind kind : kPimKinds) {
    if (word != "all" && word != PimKindWord(kind)) continue;
    std::unique_ptr<IEvent> event =
        PimSyncEvent(kind, choices[static_cast<std::size_t>(kind)], window.handle());
    say_(std::string("synchronising the ") + PimKindWord(kind));
    if (app.GetEventReporter().PostEvent(std::move(event)) != S_OK) return 1;
    const std::optional<Result> result = AwaitRequestDone();
    if (!result) return 1;
    if (*result != S_OK) {
      say_("同步信息失败! " + ResultText(*result));
      ++failures;
    }
  }
  for (const PimCount& count : PimCountsOf(app.GetSettings())) {
    say_(std::string(count.uploaded ? "提交 " : "下载 ") + std::to_string(count.count) + " " +
         kNouns[static_cast<std::size_t>(count.kind)]);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace orv

#include "headless/ControlSupport.h"

#include <charconv>
#include <cstdio>

#include "headless/ControlProtocol.h"
#include "headless/ResultText.h"

namespace orv::control {

bool ParseYesNo(const std::string& text, bool& value) {
  if (text == "yes" || text == "on" || text == "1") {
    value = true;
    return true;
  }
  if (text == "no" || text == "off" || text == "0") {
    value = false;
    return true;
  }
  return false;
}

bool ParseNumber(const std::string& text, std::int32_t& value) {
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

bool ParseClockTime(const std::string& text, std::int32_t& minutes) {
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  if (text.size() != 5 || text[2] != ':' || !ParseNumber(text.substr(0, 2), hour) ||
      !ParseNumber(text.substr(3, 2), minute) || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59) {
    return false;
  }
  minutes = hour * 60 + minute;
  return true;
}

std::string ClockTimeText(std::int32_t minutes) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

const char* YesNo(bool on) { return on ? "yes" : "no"; }

Reply UsageReply(const std::string& message) { return Reply::Failed(kExitUsage, message); }

Reply ReportReply(const std::optional<Result>& report, const std::string& done,
                  const std::string& failed) {
  if (!report) return Reply::Failed(kExitNotRunning, "the client is closing");
  if (*report == S_OK) return Reply::Done(done);
  return Reply::Failed(kExitService, failed + " (" + ResultText(*report) + ")");
}

std::optional<Result> RunBuiltEvent(Context& context, std::unique_ptr<IEvent> event) {
  return context.RunEvent([&event](WindowHandle window) {
    if (auto* reportable = dynamic_cast<IReportableEvent*>(event.get())) {
      reportable->window = window;
    }
    return std::move(event);
  });
}

Reply SaveReply(Result saved, const std::string& file, const std::string& done) {
  if (saved == S_OK) return Reply::Done(done);
  return Reply::Failed(kExitLocalFile,
                       file + " could not be written (" + ResultText(saved) + "); see log.txt");
}

}  // namespace orv::control

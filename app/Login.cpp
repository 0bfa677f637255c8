#include "app/Login.h"

#include "config/SettingsFiles.h"
#include "events/Events.h"

namespace orv {

Login::Login(Settings& settings, std::string programDirectory)
    : settings_(settings), dir_(std::move(programDirectory)) {}

void Login::Clear() {
  userChanged_ = false;
  initialDownload_ = false;
}

std::unique_ptr<IEvent> Login::Start(const std::string& userName, const std::string& password,
                                     std::optional<std::int32_t> connectType, bool autoLogin,
                                     WindowHandle window) {
  UserRecord user;
  {
    auto s = settings_.Lock();
    if (connectType) s->system.connectType = *connectType;
    s->system.autoLogin = autoLogin;
    SaveConfig(dir_, *s);
    if (userName != s->user.userName) {
      // Another user's counters and system settings do not carry over.
      userChanged_ = true;
      s->statistics = TrafficStatistics{};
      SaveStatistic(dir_, *s);
      s->ResetSystem();
    }
    s->user.userName = userName;
    s->user.password = password;
    user = s->user;
  }
  return std::make_unique<EventLogin>(std::move(user), window);
}

Login::Step Login::OnResult(Result code, WindowHandle window, const PostDownload& post) {
  if (code != S_OK) {
    {
      auto s = settings_.Lock();
      s->system.autoLogin = false;
      SaveConfig(dir_, *s);
    }
    initialDownload_ = false;
    return Step::kFailed;
  }
  bool download = false;
  {
    auto s = settings_.Lock();
    download = !initialDownload_ && (s->system.firstLogin || userChanged_);
    if (download) {
      s->registrationStatus = true;
      s->activeStatus = 1;
      s->system.firstLogin = false;
    }
  }
  if (download) {
    PostFirstLoginDownloads(window, post);
    initialDownload_ = true;
    return Step::kDownload;
  }
  initialDownload_ = false;
  {
    auto s = settings_.Lock();
    SaveLocal(dir_, *s);
    SaveConfig(dir_, *s);
  }
  return Step::kDone;
}

}  // namespace orv

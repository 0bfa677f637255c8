#include "app/Login.h"

#include "config/SettingsChange.h"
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
  // A file that cannot be written is logged by its save; the login goes on.
  static_cast<void>(ChangeSettings(settings_, dir_, [&](SettingsEdit& s) {
    if (connectType) s->system.connectType = *connectType;
    s->system.autoLogin = autoLogin;
    s.Save({SettingsFile::kConfig});
    if (userName != s->user.userName) {
      // Another user's counters and system settings do not carry over.
      userChanged_ = true;
      s->statistics = TrafficStatistics{};
      s.Save({SettingsFile::kStatistic});
      s->ResetSystem();
    }
    s->user.userName = userName;
    s->user.password = password;
    user = s->user;
  }));
  return std::make_unique<EventLogin>(std::move(user), window);
}

Login::Step Login::OnResult(Result code, WindowHandle window, const PostDownload& post) {
  if (code != S_OK) {
    // Logged by the save; the login has failed either way.
    static_cast<void>(ChangeSettings(settings_, dir_, [](SettingsEdit& s) {
      s->system.autoLogin = false;
      s.Save({SettingsFile::kConfig});
    }));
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
  // Logged by the save; the session is open, so the login stands.
  static_cast<void>(ChangeSettings(settings_, dir_, [](SettingsEdit& s) {
    s.Save({SettingsFile::kLocal, SettingsFile::kConfig});
  }));
  return Step::kDone;
}

}  // namespace orv

// The login of a user typed in, as the login screen and the set-up without
// a window run it: the choices stored before the login, a different user
// starting afresh, and after the first login here the downloads that the
// login waits for (the sync settings) before it counts as done.
//
// Threads: one caller at a time (the screen's thread, or the program's).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/FirstLoginDownloads.h"
#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

class Login {
 public:
  // What the caller does after a report.
  enum class Step {
    kFailed,    // automatic login is off now (saved); tell the failure
    kDownload,  // the downloads are posted; wait for the next report
    kDone,      // local.xml and config.xml are saved; tell the success
  };

  // `settings` is borrowed; the files live in `programDirectory`.
  Login(Settings& settings, std::string programDirectory);

  // Forgets an earlier attempt (the screen opens again).
  void Clear();

  // Stores the network choice (when the caller offers one) and automatic
  // login and saves config.xml; a user other than the stored one starts
  // afresh: the traffic counters become zero (statistic.xml saved) and the
  // system settings return to their defaults, the choices just stored
  // included. The stored user record takes `userName` and `password`;
  // returns the login event with a copy of it, carrying `window`.
  std::unique_ptr<IEvent> Start(const std::string& userName, const std::string& password,
                                std::optional<std::int32_t> connectType, bool autoLogin,
                                WindowHandle window);

  // The report of the login, or of the sync settings' download that
  // follows a first login. After the first successful login here (or as
  // another user) the user counts as registered and active, the first-login
  // mark is cleared and the four downloads go to `post`, the sync settings
  // carrying `window`.
  Step OnResult(Result code, WindowHandle window, const PostDownload& post);

  bool userChanged() const { return userChanged_; }
  // The downloads after a first login are posted and the sync settings
  // awaited.
  bool initialDownloadRunning() const { return initialDownload_; }

 private:
  Settings& settings_;
  std::string dir_;
  bool userChanged_ = false;
  bool initialDownload_ = false;
};

}  // namespace orv

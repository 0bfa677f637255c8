// The inotify watch on a Maildir store's folders: it notices what other
// programs change (a mail program setting flags, moving, copying or deleting
// messages, orvantide-sendmail delivering into .Outbox) and has the core
// apply it on a thread of its own. Private to the Maildir* files.
#pragma once

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orv {

class MaildirCore;

class MaildirWatcher {
 public:
  struct Changes {
    std::set<std::string> dirty;  // folders whose files changed
    bool folders = false;         // folders may have appeared or gone
    bool overflow = false;        // events were lost: look at everything
  };

  explicit MaildirWatcher(MaildirCore& core) : core_(core) {}
  ~MaildirWatcher();
  MaildirWatcher(const MaildirWatcher&) = delete;
  MaildirWatcher& operator=(const MaildirWatcher&) = delete;

  // Starts inotify and the thread; false (logged) when inotify is not
  // available, in which case the store looks at the disk when asked.
  [[nodiscard]] bool Start();
  // Ends the thread (waiting for what it is doing); call without holding
  // the core's mutex.
  void Stop();
  // The calls below run with the core's mutex held.
  // Watches a folder directory, its new/ and its cur/.
  void Watch(const std::string& dir);
  void Forget(const std::string& dir);
  // Reads the events queued now without waiting. Events the core's snapshot
  // already shows (the store's own renames) are passed over.
  void Drain(Changes& changes);

 private:
  enum class Kind { kFolder, kNew, kCur };
  struct Watched {
    std::string dir;
    Kind kind;
  };
  void Run();
  void Handle(const Watched& watched, std::uint32_t mask, const char* name, Changes& changes);

  MaildirCore& core_;
  int inotify_ = -1;
  int wake_ = -1;
  std::map<int, Watched> watches_;
  std::map<std::string, std::vector<int>> byDir_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orv

/*
 * Turns inotify events into a summary of which folders need another look. The thread in Run polls
 * the inotify descriptor and an eventfd; when events are queued it takes the core's mutex and
 * calls Refresh, but reads none itself. Drain reads them, finds the folder of each through
 * watches_, and Handle weighs it against the core's snapshot. watches_ and byDir_ hold the same
 * watches, by descriptor and by folder, and must change together.
 */
#include "store/maildir/MaildirWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "base/Log.h"
#include "store/maildir/MaildirCore.h"

namespace orv {
namespace {

constexpr std::uint32_t kFileEvents =
    IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_ONLYDIR;
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_ONLYDIR;

}  // namespace

MaildirWatcher::~MaildirWatcher() {
  // The thread polls both descriptors, so it has to end before they are closed.
  Stop();
  if (inotify_ >= 0) ::close(inotify_);
  if (wake_ >= 0) ::close(wake_);
}

void MaildirWatcher::Stop() {
  stop_ = true;
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    const ssize_t written = ::write(wake_, &one, sizeof(one));
    (void)written;  // an eventfd write of 1 cannot fail short of overflow
  }
  // Run may be waiting for the core's mutex, so a caller holding it would wait here forever. The
  // joinable test lets the destructor call Stop again after an earlier Stop.
  if (thread_.joinable()) thread_.join();
}

bool MaildirWatcher::Start() {
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (inotify_ < 0 || wake_ < 0) {
    logText("inotify is not available: changes by other programs are seen only when read");
    return false;
  }
  thread_ = std::thread(&MaildirWatcher::Run, this);
  return true;
}

void MaildirWatcher::Watch(const std::string& dir) {
  if (inotify_ < 0 || byDir_.count(dir) != 0) return;
  const std::string path = core_.FolderPath(dir);
  const std::pair<const char*, Kind> parts[] = {
      {"", Kind::kFolder}, {"new", Kind::kNew}, {"cur", Kind::kCur}};
  for (const auto& [sub, kind] : parts) {
    const std::uint32_t mask = kind == Kind::kFolder ? kFolderEvents : kFileEvents;
    const int wd = ::inotify_add_watch(inotify_, (path + sub).c_str(), mask);
    // A directory that cannot be watched is passed over; if all three fail, byDir_ gets no entry
    // and a later call tries again.
    if (wd < 0) continue;
    watches_[wd] = Watched{dir, kind};
    byDir_[dir].push_back(wd);
  }
}

void MaildirWatcher::Forget(const std::string& dir) {
  const auto found = byDir_.find(dir);
  if (found == byDir_.end()) return;
  for (const int wd : found->second) {
    ::inotify_rm_watch(inotify_, wd);
    // Removing a watch queues an IN_IGNORED event; with the entry gone, Drain drops it instead of
    // reporting a folder change.
    watches_.erase(wd);
  }
  byDir_.erase(found);
}

void MaildirWatcher::Drain(Changes& changes) {
  if (inotify_ < 0) return;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(inotify_, buffer, sizeof(buffer));
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return;  // EAGAIN: nothing more queued
    }
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // Events vary in length: a 16-byte header with a name padded to 16 bytes takes 32. Stepping
      // on before the checks lets each continue go to the next event.
      at += sizeof(inotify_event) + event->len;
      // An overflow event belongs to no watch (its wd is -1), so it must be caught before the
      // lookup.
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        changes.overflow = true;
        continue;
      }
      const auto watched = watches_.find(event->wd);
      if (watched == watches_.end()) continue;
      Handle(watched->second, event->mask, event->len > 0 ? event->name : "", changes);
    }
  }
}

void MaildirWatcher::Handle(const Watched& watched, std::uint32_t mask, const char* name,
                            Changes& changes) {
  if (watched.kind == Kind::kFolder) {
    if ((mask & (IN_ISDIR | IN_DELETE_SELF | IN_IGNORED)) != 0) changes.folders = true;
    return;
  }
  // The watch on new/ or cur/ ended without Forget, for instance because the directory was
  // deleted.
  if ((mask & IN_IGNORED) != 0) {
    changes.folders = true;
    return;
  }
  MaildirFileName parsed;
  if (!ParseMaildirFileName(name, parsed)) return;
  const bool inNew = watched.kind == Kind::kNew;
  const auto known = core_.byUnique_.find(parsed.unique);
  const MaildirEntry* entry =
      known == core_.byUnique_.end() ? nullptr : &core_.entries_.at(known->second);
  // True only if the snapshot has this very name in this folder and subdirectory. Once the store
  // has moved a file from new/ to cur/ and updated the snapshot, the departure finds shown false
  // and the arrival finds it true, so neither marks the folder. The same move by another program
  // gives the opposite values, and both do.
  const bool shown = entry != nullptr && entry->folder == watched.dir && entry->inNew == inNew &&
                     entry->name == name;
  const bool arrived = (mask & (IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE)) != 0;
  // A file that arrives where the snapshot already has it, or leaves a place
  // where the snapshot no longer has it, is the store's own doing.
  if (arrived != shown) changes.dirty.insert(watched.dir);
}

void MaildirWatcher::Run() {
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
  while (!stop_) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (stop_ || (fds[1].revents & POLLIN) != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    std::lock_guard<std::recursive_mutex> guard(core_.mutex());
    // poll reports the descriptor as readable until its queue is read, so Refresh must lead to
    // Drain or this loop spins.
    core_.Refresh();
  }
}

}  // namespace orv

/*
 * Drives a rumble effect through the Linux input interface. The first successful On opens a device
 * and uploads one effect, kept as fd_ and effect_; later calls only write start or stop events
 * naming that effect. Nothing here locks, so calls on one object must not overlap.
 */
#include "device/ForceFeedbackMotor.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace orv {
namespace {

constexpr std::size_t kBitsPerLong = sizeof(unsigned long) * CHAR_BIT;

bool HasBit(const unsigned long* bits, int bit) {
  return (bits[bit / kBitsPerLong] >> (bit % kBitsPerLong)) & 1UL;
}

bool CanRumble(int fd) {
  // Bits 0 to FF_MAX need FF_MAX + 1 places, rounded up to whole longs: with FF_MAX 127 and 64-bit
  // longs, 191 / 64 gives 2.
  unsigned long features[(FF_MAX + kBitsPerLong) / kBitsPerLong] = {};
  return ::ioctl(fd, EVIOCGBIT(EV_FF, sizeof(features)), features) >= 0 &&
         HasBit(features, FF_RUMBLE);
}

// Opens the first event device that can rumble; -1 when there is none.
int OpenRumbleDevice(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const int fd = ::open((directory + entry->d_name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (CanRumble(fd)) {
      // Leaving the loop here skips the close below, so the open descriptor passes to the caller.
      found = fd;
      break;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return found;
}

bool Play(int fd, int effect, int value) {
  input_event event{};
  event.type = EV_FF;
  event.code = static_cast<std::uint16_t>(effect);
  event.value = value;
  return ::write(fd, &event, sizeof(event)) == static_cast<ssize_t>(sizeof(event));
}

}  // namespace

ForceFeedbackMotor::ForceFeedbackMotor(std::string inputDirectory)
    : inputDirectory_(std::move(inputDirectory)) {}

ForceFeedbackMotor::~ForceFeedbackMotor() {
  if (fd_ < 0) return;
  if (effect_ >= 0) ::ioctl(fd_, EVIOCRMFF, effect_);
  ::close(fd_);
}

bool ForceFeedbackMotor::Ready() {
  if (effect_ >= 0) return true;
  if (fd_ < 0) fd_ = OpenRumbleDevice(inputDirectory_);
  if (fd_ < 0) return false;
  // A rumble that lasts until it is stopped: the caller times the rhythm.
  ff_effect rumble{};
  rumble.type = FF_RUMBLE;
  // An id of -1 asks the kernel for a new effect slot; EVIOCSFF writes the assigned id back into
  // the struct.
  rumble.id = -1;
  rumble.u.rumble.strong_magnitude = 0xC000;
  rumble.u.rumble.weak_magnitude = 0xC000;
  rumble.replay.length = 0xFFFF;
  // After a failed upload fd_ stays open, so the next On retries on the same device without
  // searching again.
  if (::ioctl(fd_, EVIOCSFF, &rumble) < 0) return false;
  effect_ = rumble.id;
  return true;
}

void ForceFeedbackMotor::On() {
  if (Ready()) Play(fd_, effect_, 1);
}

void ForceFeedbackMotor::Off() {
  if (effect_ >= 0) Play(fd_, effect_, 0);
}

}  // namespace orv

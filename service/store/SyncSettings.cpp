#include "service/store/SyncSettings.h"

#include <cstdint>
#include <limits>

#include "base/Decimal.h"

namespace orv::service {
namespace {

constexpr int kAnyNumber = std::numeric_limits<std::int32_t>::max();
constexpr int kLastMinute = 24 * 60 - 1;

constexpr SyncSettingKey kKeys[] = {
    {"allday", &SyncSettings::allday, 0, 1, false},
    {"starttime", &SyncSettings::starttime, 0, kLastMinute, false},
    {"endtime", &SyncSettings::endtime, 0, kLastMinute, false},
    {"pushtype", &SyncSettings::pushtype, 0, kAnyNumber, false},
    {"filtertype", &SyncSettings::filtertype, 0, 2, false},
    {"weekday", &SyncSettings::weekday, 0, 127, false},
    {"validtime", &SyncSettings::validtime, 1, 4, false},
    {"accountlimit", &SyncSettings::accountlimit, 1, 100, true},
    {"spacing", &SyncSettings::spacing, 0, kAnyNumber, false},
    {"download", &SyncSettings::download, 1, 3, false},
};

}  // namespace

std::span<const SyncSettingKey> SyncSettingKeys() { return kKeys; }

const SyncSettingKey* FindSyncSettingKey(std::string_view name) {
  for (const SyncSettingKey& key : kKeys) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

bool ParseSyncSetting(const SyncSettingKey& key, std::string_view text, int& value) {
  std::int32_t parsed = 0;
  if (!ParseWholeDecimal(text, parsed) || parsed < key.min || parsed > key.max) return false;
  value = parsed;
  return true;
}

std::string SyncSettingRange(const SyncSettingKey& key) {
  return std::to_string(key.min) + " to " + std::to_string(key.max);
}

}  // namespace orv::service

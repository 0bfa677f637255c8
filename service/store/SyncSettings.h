// A user's sync settings as the service keeps them: working days and hours,
// push and filter modes, which mail is delivered and how much of it, and
// the account limit the service grants. Whether the user is verified comes
// from the user record.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orv::service {

struct SyncSettings {
  int allday = 1;
  int starttime = 540;  // minutes after midnight
  int endtime = 1080;
  int pushtype = 0;
  int filtertype = 0;  // 0 none, 1 black list, 2 white list
  int weekday = 127;   // bit (6 - d) for day d, 0 = Sunday
  int validtime = 1;   // 1 a day, 2 three days, 3 a week, 4 all mail
  int accountlimit = 2;
  int spacing = 1;
  int download = 2;  // 1 headers, 2 headers and the start of the body, 3 all
};

// One value of the `configuration` element, in the order the client
// writes them. Values the service owns are not taken from the client.
struct SyncSettingKey {
  const char* name;
  int SyncSettings::*member;
  int min;
  int max;
  bool serviceOwned;
};

std::span<const SyncSettingKey> SyncSettingKeys();
// Null for a name that is no key.
const SyncSettingKey* FindSyncSettingKey(std::string_view name);
// The key's value from decimal text within its range; false otherwise.
[[nodiscard]] bool ParseSyncSetting(const SyncSettingKey& key, std::string_view text, int& value);
// "0 to 1439" and the like, for error texts.
std::string SyncSettingRange(const SyncSettingKey& key);

}  // namespace orv::service

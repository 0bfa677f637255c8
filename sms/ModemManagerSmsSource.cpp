#include "sms/ModemManagerSmsSource.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/Time.h"
#include "sms/ModemManagerBus.h"
#include "sms/NewSms.h"
#include "sms/SmsDigest.h"
#include "sms/SmsTime.h"

namespace orv {

namespace {

using modem::Error;
using modem::ModemCall;
using modem::Variant;

constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// MMSmsPduType and MMSmsState.
constexpr std::uint32_t kPduDeliver = 1;
constexpr std::uint32_t kPduSubmit = 2;
constexpr std::uint32_t kStateStored = 1;
constexpr std::uint32_t kStateReceived = 3;
constexpr std::uint32_t kStateSent = 5;

// ModemManager's time stamp, "2008-10-01T11:04:05+08:00" (the zone may be
// "+08", "Z" or missing: UTC), as UTC; false when it is not such a text.
bool ParseTimestamp(const std::string& text, FileTime& utc) {
  SystemTime time;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &used) != 6 ||
      year < 1601 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60) {
    return false;
  }
  time.year = static_cast<std::uint16_t>(year);
  time.month = static_cast<std::uint16_t>(month);
  time.day = static_cast<std::uint16_t>(day);
  time.hour = static_cast<std::uint16_t>(hour);
  time.minute = static_cast<std::uint16_t>(minute);
  time.second = static_cast<std::uint16_t>(second);
  std::int64_t offsetMinutes = 0;
  const std::string zone = text.substr(static_cast<std::size_t>(used));
  int zoneHours = 0, zoneMinutes = 0;
  if ((zone.size() >= 3 && (zone[0] == '+' || zone[0] == '-')) &&
      std::sscanf(zone.c_str() + 1, "%2d:%2d", &zoneHours, &zoneMinutes) >= 1) {
    offsetMinutes = (zone[0] == '-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
  }
  const std::int64_t local = static_cast<std::int64_t>(FileTimeFromSystemTime(time));
  utc = static_cast<FileTime>(local - offsetMinutes * 60 *
                                          static_cast<std::int64_t>(kFileTimeTicksPerSecond));
  return true;
}

std::string TextProperty(GVariant* properties, const char* name) {
  const gchar* value = "";
  return g_variant_lookup(properties, name, "&s", &value) ? value : "";
}

std::uint32_t NumberProperty(GVariant* properties, const char* name) {
  guint32 value = 0;
  return g_variant_lookup(properties, name, "u", &value) ? value : 0;
}

// The folder an SMS of the modem belongs in, or null while it is incomplete.
const char* FolderOf(std::uint32_t pduType, std::uint32_t state) {
  if (pduType == kPduDeliver && state == kStateReceived) return "in";
  if (pduType == kPduSubmit && state == kStateSent) return "sent";
  if (pduType == kPduSubmit && state == kStateStored) return "draft";
  return nullptr;
}

// Reads the modem's SMS into `folders` (Drafts, Inbox, Sent).
Result ReadModemSms(ModemCall& calls, const std::string& modemPath, int biasMinutes,
                    std::vector<SmsFolderRecords>& folders) {
  Error error;
  Variant listed = calls.Call(modemPath.c_str(), modem::kMessaging, "List", nullptr, "(ao)", error);
  if (!listed) {
    modem::LogError("调制解调器的短信不能列出:", error);
    return E_FAIL;
  }
  folders = {{"draft", {}}, {"in", {}}, {"sent", {}}};
  GVariantIter* paths = nullptr;
  g_variant_get(listed.get(), "(ao)", &paths);
  const gchar* path = nullptr;
  while (g_variant_iter_next(paths, "&o", &path)) {
    Variant reply = calls.Call(path, kProperties, "GetAll", g_variant_new("(s)", modem::kSms),
                               "(a{sv})", error);
    if (!reply) continue;  // gone since the list was made
    Variant properties(g_variant_get_child_value(reply.get(), 0));
    const char* folder = FolderOf(NumberProperty(properties.get(), "PduType"),
                                  NumberProperty(properties.get(), "State"));
    if (folder == nullptr) continue;
    SmsRecord record;
    const std::string number = TextProperty(properties.get(), "Number");
    (std::string_view(folder) == "in" ? record.from : record.to) = number;
    record.content = TextProperty(properties.get(), "Text");
    FileTime when = 0;
    if (ParseTimestamp(TextProperty(properties.get(), "Timestamp"), when)) {
      record.time = FormatSmsTime(when, biasMinutes);
    }
    record.md5 = StoredSmsDigest(record.from, record.content);
    for (SmsFolderRecords& records : folders) {
      if (records.name == folder) records.messages.push_back(std::move(record));
    }
  }
  g_variant_iter_free(paths);
  return S_OK;
}

}  // namespace

Result CopyModemSms(const ModemManagerOptions& options, IMessageService& service, int biasMinutes,
                    std::size_t& added, bool& modemFound) {
  added = 0;
  modemFound = false;
  Error error;
  modem::Connection bus = modem::OpenBus(options.busAddress, error);
  std::string modemPath;
  std::vector<SmsFolderRecords> folders;
  Result result = S_OK;
  if (bus) {
    ModemCall calls(bus.get(), options.callTimeoutMs);
    modemPath = modem::FindMessagingModem(calls, error);
    if (!modemPath.empty()) result = ReadModemSms(calls, modemPath, biasMinutes, folders);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  }
  if (modemPath.empty()) {
    modem::LogError("没有带短信功能的调制解调器,不复制短信:", error);
    return S_OK;
  }
  modemFound = true;
  if (result == S_OK) result = StoreNewSms(service, biasMinutes, folders, added);
  return result;
}

}  // namespace orv

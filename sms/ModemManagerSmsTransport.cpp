#include "sms/ModemManagerSmsTransport.h"

#include "base/Log.h"
#include "sms/LoggingSmsTransport.h"
#include "sms/ModemManagerBus.h"

namespace orv {

namespace {

using modem::Connection;
using modem::Error;
using modem::kMessaging;
using modem::kSms;
using modem::LogError;
using modem::ModemCall;
using modem::Variant;

GVariant* NewSmsProperties(const std::string& text, const std::string& number) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "number", g_variant_new_string(number.c_str()));
  g_variant_builder_add(&properties, "{sv}", "text", g_variant_new_string(text.c_str()));
  // This consumes the builder and returns a floating value, which the D-Bus call takes over, so
  // nothing is freed here.
  return g_variant_new("(a{sv})", &properties);
}

// Sends the SMS that `smsPath` names and deletes it from the modem again,
// also after a failed send, so that no copy stays behind.
void SendAndDelete(ModemCall& calls, const std::string& modem, const std::string& smsPath,
                   int sendTimeoutMs) {
  Error error;
  if (calls.Call(smsPath.c_str(), kSms, "Send", nullptr, "()", error, sendTimeoutMs)) {
    logText("短信已发送");
  } else {
    LogError("短信发送失败:", error);
  }
  // This call resets error, so a failed Send has to be logged before it.
  if (!calls.Call(modem.c_str(), kMessaging, "Delete", g_variant_new("(o)", smsPath.c_str()), "()",
                  error)) {
    LogError("删除已发短信失败:", error);
  }
}

}  // namespace

ModemManagerSmsTransport::ModemManagerSmsTransport(ModemManagerOptions options,
                                                   std::unique_ptr<ISmsTransport> fallback)
    : options_(std::move(options)), fallback_(std::move(fallback)) {}

Result ModemManagerSmsTransport::SendServiceSms(const std::string& text,
                                                const std::string& number) {
  // GVariant strings must be UTF-8; the ticket and the number are digits.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ||
      !g_utf8_validate(number.data(), static_cast<gssize>(number.size()), nullptr) ||
      text.find('\0') != std::string::npos || number.find('\0') != std::string::npos) {
    return E_FAIL;
  }
  Error error;
  Connection bus = modem::OpenBus(options_.busAddress, error);
  std::string modemPath;
  if (bus) {
    ModemCall calls(bus.get(), options_.callTimeoutMs);
    modemPath = modem::FindMessagingModem(calls, error);
    if (!modemPath.empty()) {
      Variant created = calls.Call(modemPath.c_str(), kMessaging, "Create",
                                   NewSmsProperties(text, number), "(o)", error);
      if (created) {
        const gchar* smsPath = nullptr;
        g_variant_get(created.get(), "(&o)", &smsPath);
        SendAndDelete(calls, modemPath, smsPath, options_.sendTimeoutMs);
      } else {
        LogError("调制解调器不能创建短信:", error);
      }
    }
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  }
  if (!modemPath.empty()) return S_OK;
  LogError("找不到ModemManager调制解调器:", error);
  return fallback_ ? fallback_->SendServiceSms(text, number) : E_FAIL;
}

std::unique_ptr<ISmsTransport> MakeSystemSmsTransport() {
  return std::make_unique<ModemManagerSmsTransport>(ModemManagerOptions{},
                                                    std::make_unique<LoggingSmsTransport>());
}

}  // namespace orv

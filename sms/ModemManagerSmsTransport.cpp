/*
 * Sends an SMS by synchronous D-Bus calls, so the calling thread waits through each step.
 * SendServiceSms checks the strings, opens a bus connection, picks a modem, creates the message
 * object on it and passes that object's path to SendAndDelete. The calls go through ModemCall, and
 * each one overwrites the Error it is given, so a failure must be logged before the next call. The
 * fallback gets the SMS only when no modem was found, which includes a bus that cannot be reached.
 */
#include "sms/ModemManagerSmsTransport.h"

#include <gio/gio.h>

#include <string_view>

#include "base/Log.h"
#include "sms/LoggingSmsTransport.h"

namespace orv {

namespace {

constexpr char kService[] = "org.freedesktop.ModemManager1";
constexpr char kRootPath[] = "/org/freedesktop/ModemManager1";
constexpr char kObjectManager[] = "org.freedesktop.DBus.ObjectManager";
constexpr char kMessaging[] = "org.freedesktop.ModemManager1.Modem.Messaging";
constexpr char kSms[] = "org.freedesktop.ModemManager1.Sms";

// The deleters need no null check, because unique_ptr calls them only for a non-null pointer.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;

// A private connection, so that a bus that goes away never ends the
// program (the shared bus connection of GIO exits the process then).
Connection OpenBus(const std::string& address, Error& error) {
  GError* raw = nullptr;
  std::string chosen = address;
  if (chosen.empty()) {
    gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw);
    if (system == nullptr) {
      error.reset(raw);
      return nullptr;
    }
    // The address is a GLib allocation, so it is copied before g_free releases it.
    chosen = system;
    g_free(system);
  }
  const auto flags =
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(chosen.c_str(), flags, nullptr, nullptr, &raw);
  // On success raw is still null, so this clears the error; on failure the returned Connection is
  // empty.
  error.reset(raw);
  return Connection(connection);
}

// Borrows the connection, which must stay alive as long as this object is used.
class ModemCall {
 public:
  ModemCall(GDBusConnection* connection, int timeoutMs)
      : connection_(connection), timeoutMs_(timeoutMs) {}

  // Takes the floating `parameters`; null result on failure, with `error`.
  Variant Call(const char* path, const char* interface, const char* method, GVariant* parameters,
               const char* replyType, Error& error, int timeoutMs = 0) {
    GError* raw = nullptr;
    // A reply of another type than replyType counts as a failure, so callers can unpack with fixed
    // format strings. A timeoutMs of 0 selects the constructor's value: with the default options
    // Send waits up to 60000 ms and the other calls 5000 ms.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, kService, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NONE, timeoutMs > 0 ? timeoutMs : timeoutMs_, nullptr, &raw);
    error.reset(raw);
    return Variant(reply);
  }

 private:
  GDBusConnection* connection_;
  int timeoutMs_;
};

// The lowest object path among the modems that offer messaging, so that
// the same modem is chosen every time; empty when there is none.
std::string FindMessagingModem(ModemCall& calls, Error& error) {
  Variant reply =
      calls.Call(kRootPath, kObjectManager, "GetManagedObjects", nullptr, "(a{oa{sa{sv}}})", error);
  if (!reply) return {};
  // The reply is a tuple with one element; child 0 is the dictionary from object path to
  // interfaces.
  Variant objects(g_variant_get_child_value(reply.get(), 0));
  std::string chosen;
  GVariantIter iter;
  g_variant_iter_init(&iter, objects.get());
  const gchar* path = nullptr;
  GVariant* interfaces = nullptr;
  while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
    // The "@" format hands out a new reference on each round, which owned drops. The path is only
    // borrowed, so it is copied when chosen.
    Variant owned(interfaces);
    Variant messaging(g_variant_lookup_value(owned.get(), kMessaging, nullptr));
    // The order is that of text, not of numbers: between paths ending in "/10" and "/2", the one
    // ending in "/10" is chosen.
    if (messaging && (chosen.empty() || std::string_view(path) < chosen)) chosen = path;
  }
  return chosen;
}

GVariant* NewSmsProperties(const std::string& text, const std::string& number) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "number", g_variant_new_string(number.c_str()));
  g_variant_builder_add(&properties, "{sv}", "text", g_variant_new_string(text.c_str()));
  // This consumes the builder and returns a floating value, which the D-Bus call takes over, so
  // nothing is freed here.
  return g_variant_new("(a{sv})", &properties);
}

void LogError(std::string_view what, const Error& error) {
  // The error is empty when the bus answered but listed no messaging modem; the line then ends
  // with an empty string.
  logPair(what, error ? error->message : "");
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
    // An embedded NUL is refused too, since NewSmsProperties passes c_str() and the string would
    // end there.
    return E_FAIL;
  }
  Error error;
  Connection bus = OpenBus(options_.busAddress, error);
  std::string modem;
  if (bus) {
    ModemCall calls(bus.get(), options_.callTimeoutMs);
    modem = FindMessagingModem(calls, error);
    if (!modem.empty()) {
      Variant created = calls.Call(modem.c_str(), kMessaging, "Create",
                                   NewSmsProperties(text, number), "(o)", error);
      if (created) {
        const gchar* smsPath = nullptr;
        // smsPath points into created and is valid only while that lives; SendAndDelete receives a
        // std::string copy.
        g_variant_get(created.get(), "(&o)", &smsPath);
        SendAndDelete(calls, modem, smsPath, options_.sendTimeoutMs);
      } else {
        LogError("调制解调器不能创建短信:", error);
      }
    }
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  }
  // A modem that was found settles the result, even if Create failed, so the fallback does not run
  // after a modem was tried.
  if (!modem.empty()) return S_OK;
  LogError("找不到ModemManager调制解调器:", error);
  return fallback_ ? fallback_->SendServiceSms(text, number) : E_FAIL;
}

std::unique_ptr<ISmsTransport> MakeSystemSmsTransport() {
  return std::make_unique<ModemManagerSmsTransport>(ModemManagerOptions{},
                                                    std::make_unique<LoggingSmsTransport>());
}

}  // namespace orv

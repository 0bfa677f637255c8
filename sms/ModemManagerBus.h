// What the ModemManager clients share: a private connection to the bus
// ModemManager is on, calls to its objects, and the choice of the modem
// with messaging. Over GIO's GDBus.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace orv::modem {

inline constexpr char kService[] = "org.freedesktop.ModemManager1";
inline constexpr char kMessaging[] = "org.freedesktop.ModemManager1.Modem.Messaging";
inline constexpr char kSms[] = "org.freedesktop.ModemManager1.Sms";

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

// A private connection to `address` (empty: the system bus), so that a bus
// that goes away never ends the program (the shared bus connection of GIO
// exits the process then). Null with `error` on failure.
Connection OpenBus(const std::string& address, Error& error);

class ModemCall {
 public:
  ModemCall(GDBusConnection* connection, int timeoutMs)
      : connection_(connection), timeoutMs_(timeoutMs) {}

  // Takes the floating `parameters`; null result on failure, with `error`.
  Variant Call(const char* path, const char* interface, const char* method, GVariant* parameters,
               const char* replyType, Error& error, int timeoutMs = 0);

 private:
  GDBusConnection* connection_;
  int timeoutMs_;
};

// The lowest object path among the modems that offer messaging, so that
// the same modem is chosen every time; empty when there is none.
std::string FindMessagingModem(ModemCall& calls, Error& error);

// Logs `what` followed by the error's message.
void LogError(const std::string& what, const Error& error);

}  // namespace orv::modem

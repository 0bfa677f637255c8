#include "sms/ModemManagerBus.h"

#include <string_view>

#include "base/Log.h"

namespace orv::modem {

namespace {
constexpr char kRootPath[] = "/org/freedesktop/ModemManager1";
constexpr char kObjectManager[] = "org.freedesktop.DBus.ObjectManager";
}  // namespace

Connection OpenBus(const std::string& address, Error& error) {
  GError* raw = nullptr;
  std::string chosen = address;
  if (chosen.empty()) {
    gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw);
    if (system == nullptr) {
      error.reset(raw);
      return nullptr;
    }
    chosen = system;
    g_free(system);
  }
  const auto flags =
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(chosen.c_str(), flags, nullptr, nullptr, &raw);
  error.reset(raw);
  return Connection(connection);
}

Variant ModemCall::Call(const char* path, const char* interface, const char* method,
                        GVariant* parameters, const char* replyType, Error& error, int timeoutMs) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, kService, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
      G_DBUS_CALL_FLAGS_NONE, timeoutMs > 0 ? timeoutMs : timeoutMs_, nullptr, &raw);
  error.reset(raw);
  return Variant(reply);
}

std::string FindMessagingModem(ModemCall& calls, Error& error) {
  Variant reply =
      calls.Call(kRootPath, kObjectManager, "GetManagedObjects", nullptr, "(a{oa{sa{sv}}})", error);
  if (!reply) return {};
  Variant objects(g_variant_get_child_value(reply.get(), 0));
  std::string chosen;
  GVariantIter iter;
  g_variant_iter_init(&iter, objects.get());
  const gchar* path = nullptr;
  GVariant* interfaces = nullptr;
  while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
    Variant owned(interfaces);
    Variant messaging(g_variant_lookup_value(owned.get(), kMessaging, nullptr));
    if (messaging && (chosen.empty() || std::string_view(path) < chosen)) chosen = path;
  }
  return chosen;
}

void LogError(const std::string& what, const Error& error) {
  logPair(what, error ? error->message : "");
}

}  // namespace orv::modem

#include "tests/unit/sms/FakeModemManager.h"

#include <cstring>

namespace orv::test {

namespace {

constexpr char kIntrospection[] =
    "<node>"
    "<interface name='org.freedesktop.DBus.ObjectManager'>"
    "<method name='GetManagedObjects'><arg type='a{oa{sa{sv}}}' direction='out'/></method>"
    "</interface>"
    "<interface name='org.freedesktop.ModemManager1.Modem.Messaging'>"
    "<method name='Create'><arg type='a{sv}' direction='in'/><arg type='o' direction='out'/>"
    "</method>"
    "<method name='Delete'><arg type='o' direction='in'/></method>"
    "<method name='List'><arg type='ao' direction='out'/></method>"
    "</interface>"
    "<interface name='org.freedesktop.ModemManager1.Sms'><method name='Send'/>"
    "<property name='Number' type='s' access='read'/>"
    "<property name='Text' type='s' access='read'/>"
    "<property name='PduType' type='u' access='read'/>"
    "<property name='State' type='u' access='read'/>"
    "<property name='Timestamp' type='s' access='read'/>"
    "</interface>"
    "</node>";

const GDBusInterfaceVTable kVTable = {
    &FakeModemManager::OnMethodEntry, &FakeModemManager::OnGetProperty, nullptr, {}};

}  // namespace

FakeModemManager::FakeModemManager(const std::string& address, bool messagingModem, bool failSend,
                                   std::vector<StoredModemSms> stored)
    : messagingModem_(messagingModem), failSend_(failSend), stored_(std::move(stored)) {
  std::promise<bool> started;
  std::future<bool> done = started.get_future();
  thread_ = std::thread([this, address, &started] { Run(address, started); });
  ready_ = done.get();
}

FakeModemManager::~FakeModemManager() {
  // A null loop means that the start failed and Run is ending by itself, so only the join is left.
  if (loop_ != nullptr) {
    // The fake's thread owns the context, so the quit is queued and runs inside the loop. A quit
    // queued before the loop has begun to run is therefore not lost.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
  }
  if (thread_.joinable()) thread_.join();
}

GVariant* FakeModemManager::OnGetProperty(GDBusConnection*, const gchar*, const gchar* path,
                                          const gchar*, const gchar* name, GError**,
                                          gpointer self) {
  auto* fake = static_cast<FakeModemManager*>(self);
  std::lock_guard<std::mutex> guard(fake->mutex_);
  for (const StoredModemSms& sms : fake->stored_) {
    if (sms.path != path) continue;
    const std::string property = name;
    if (property == "Number") return g_variant_new_string(sms.number.c_str());
    if (property == "Text") return g_variant_new_string(sms.text.c_str());
    if (property == "PduType") return g_variant_new_uint32(sms.pduType);
    if (property == "State") return g_variant_new_uint32(sms.state);
    if (property == "Timestamp") return g_variant_new_string(sms.timestamp.c_str());
  }
  return nullptr;
}

std::vector<FakeSms> FakeModemManager::Messages() {
  std::lock_guard<std::mutex> guard(mutex_);
  return messages_;
}

void FakeModemManager::Run(const std::string& address, std::promise<bool>& started) {
  context_ = g_main_context_new();
  // GDBus delivers calls to the context that is the thread's default when an object is registered,
  // so this must come before Export.
  g_main_context_push_thread_default(context_);
  const auto flags =
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  connection_ =
      g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
  node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  const bool ok = connection_ != nullptr && node_ != nullptr && Export();
  // Set before the promise, so the destructor sees the loop as soon as the constructor has
  // returned.
  if (ok) loop_ = g_main_loop_new(context_, FALSE);
  started.set_value(ok);
  if (ok) g_main_loop_run(loop_);
  // Also undoes a partly failed Export: whatever was registered before the failure is in the list.
  // It needs the connection, so it comes before the close.
  for (guint id : registrations_) g_dbus_connection_unregister_object(connection_, id);
  if (connection_ != nullptr) {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  if (node_ != nullptr) g_dbus_node_info_unref(node_);
  if (loop_ != nullptr) g_main_loop_unref(loop_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

bool FakeModemManager::Export() {
  auto add = [this](const char* path, int interface) {
    const guint id = g_dbus_connection_register_object(
        connection_, path, node_->interfaces[interface], &kVTable, this, nullptr, nullptr);
    if (id != 0) registrations_.push_back(id);
    return id != 0;
  };
  if (!add("/org/freedesktop/ModemManager1", 0)) return false;
  if (messagingModem_ && !add(kMessagingModem, 1)) return false;
  for (const StoredModemSms& sms : stored_) {
    if (!add(sms.path.c_str(), 2)) return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.ModemManager1", 0u),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply == nullptr) return false;
  g_variant_unref(reply);
  return true;
}

void FakeModemManager::OnMethodEntry(GDBusConnection*, const gchar*, const gchar* path,
                                     const gchar*, const gchar* method, GVariant* parameters,
                                     GDBusMethodInvocation* invocation, gpointer self) {
  static_cast<FakeModemManager*>(self)->Handle(path, method, parameters, invocation);
}

GVariant* FakeModemManager::ManagedObjects() const {
  GVariantBuilder objects;
  g_variant_builder_init(&objects, G_VARIANT_TYPE("a{oa{sa{sv}}}"));
  auto addModem = [&objects](const char* path, const char* interface) {
    GVariantBuilder interfaces;
    g_variant_builder_init(&interfaces, G_VARIANT_TYPE("a{sa{sv}}"));
    // An empty array has no element to take its type from, so the type is given. The modems carry
    // an interface name but no properties.
    g_variant_builder_add(&interfaces, "{s@a{sv}}", interface,
                          g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
    // Adding the inner builder also ends it, so it needs no cleanup.
    g_variant_builder_add(&objects, "{oa{sa{sv}}}", path, &interfaces);
  };
  addModem(kPlainModem, "org.freedesktop.ModemManager1.Modem");
  if (messagingModem_) addModem(kMessagingModem, "org.freedesktop.ModemManager1.Modem.Messaging");
  return g_variant_new("(a{oa{sa{sv}}})", &objects);
}

void FakeModemManager::Handle(const std::string& path, const std::string& method,
                              GVariant* parameters, GDBusMethodInvocation* invocation) {
  if (method == "GetManagedObjects") {
    g_dbus_method_invocation_return_value(invocation, ManagedObjects());
    return;
  }
  std::lock_guard<std::mutex> guard(mutex_);
  if (method == "List") {
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
    for (const StoredModemSms& sms : stored_) g_variant_builder_add(&paths, "o", sms.path.c_str());
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ao)", &paths));
    return;
  }
  if (method == "Create") {
    GVariant* properties = g_variant_get_child_value(parameters, 0);
    const gchar* number = "";
    const gchar* text = "";
    g_variant_lookup(properties, "number", "&s", &number);
    g_variant_lookup(properties, "text", "&s", &text);
    FakeSms sms{"/org/freedesktop/ModemManager1/SMS/" + std::to_string(messages_.size()), number,
                text};
    g_variant_unref(properties);
    const guint id = g_dbus_connection_register_object(
        connection_, sms.path.c_str(), node_->interfaces[2], &kVTable, this, nullptr, nullptr);
    registrations_.push_back(id);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", sms.path.c_str()));
    messages_.push_back(std::move(sms));
    return;
  }
  if (method == "Send") {
    for (auto& sms : messages_) {
      if (sms.path == path) sms.sent = !failSend_;
    }
    if (failSend_) {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.ModemManager1.Error.Core.Failed", "no network");
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    return;
  }
  if (method == "Delete") {
    const gchar* target = nullptr;
    g_variant_get(parameters, "(&o)", &target);
    for (auto& sms : messages_) {
      if (sms.path == target) sms.deleted = true;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

}  // namespace orv::test

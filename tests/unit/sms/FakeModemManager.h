// A stand-in for ModemManager on a private bus: the object manager, one
// modem without messaging and (optionally) one with it, and the SMS objects
// that the messaging modem creates. Runs on a thread of its own.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::test {

struct FakeSms {
  std::string path;
  std::string number;
  std::string text;
  bool sent = false;
  bool deleted = false;
};

// An SMS the messaging modem holds in its storage.
struct StoredModemSms {
  std::string path;
  std::string number;
  std::string text;
  std::uint32_t pduType;  // 1 deliver (received), 2 submit (sent)
  std::uint32_t state;    // 3 received, 5 sent
  std::string timestamp;  // ISO 8601, "" when none
};

class FakeModemManager {
 public:
  // Owns the name org.freedesktop.ModemManager1 on the bus at `address`
  // before the constructor returns.
  // The messaging modem lists `stored` as the SMS of its storage.
  FakeModemManager(const std::string& address, bool messagingModem, bool failSend = false,
                   std::vector<StoredModemSms> stored = {});
  ~FakeModemManager();
  FakeModemManager(const FakeModemManager&) = delete;
  FakeModemManager& operator=(const FakeModemManager&) = delete;

  bool ready() const { return ready_; }
  std::vector<FakeSms> Messages();

  static constexpr char kMessagingModem[] = "/org/freedesktop/ModemManager1/Modem/3";
  static constexpr char kPlainModem[] = "/org/freedesktop/ModemManager1/Modem/7";

  // The method handler that GDBus calls on the fake's thread.
  static void OnMethodEntry(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                            const gchar* method, GVariant* parameters,
                            GDBusMethodInvocation* invocation, gpointer self);
  // The property reader of the stored SMS objects.
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                                 const gchar* name, GError**, gpointer self);

 private:
  void Run(const std::string& address, std::promise<bool>& started);
  bool Export();
  void Handle(const std::string& path, const std::string& method, GVariant* parameters,
              GDBusMethodInvocation* invocation);
  GVariant* ManagedObjects() const;

  const bool messagingModem_;
  const bool failSend_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  std::vector<guint> registrations_;
  std::mutex mutex_;
  std::vector<FakeSms> messages_;
  std::vector<StoredModemSms> stored_;
  bool ready_ = false;
  std::thread thread_;
};

}  // namespace orv::test

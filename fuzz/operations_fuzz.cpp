// fuzz_operations: arbitrary bytes as the document of a service answer,
// handed to the operations as the engine hands it: only a document within
// the reader's budget and with an `mxml` element comes through. The first
// byte chooses the operation, the second the answer's result code, the
// third what the main window answers when it is asked; the rest is the
// document. Operations are made by the factory, so each one sees the
// context it has in the program (settings with an account and a filter,
// files in a directory of its own). A family adds its events to Events().
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "events/Events.h"
#include "events/Messages.h"
#include "platform/LogSink.h"
#include "protocol/LogicFactory.h"
#include "transport/DocumentBudget.h"

namespace {

std::string& Directory() {
  static std::string dir;
  return dir;
}

// Keeps nothing: the events that operations post are dropped.
class Reporter final : public orv::IEventReporter {
 public:
  orv::Result PostEvent(std::unique_ptr<orv::IEvent> event) override {
    return event ? orv::S_OK : orv::E_FAIL;
  }
  orv::Result CancelEvent(const orv::IEvent*) override { return orv::S_OK; }
  void OnOperationResult(orv::Result) override {}
};

// The main window: answers every question with `answer`.
class Connecter final : public orv::IUIConnecter {
 public:
  orv::MessageParam SendToMainWindow(std::uint32_t, orv::MessageParam lParam) override {
    if (lParam != 0) *reinterpret_cast<std::uint8_t*>(lParam) = answer;
    return 0;
  }
  void StartProgress(std::uint32_t, std::uint32_t) override {}
  void SetProgress(std::uint32_t) override {}
  void EndProgress(bool) override {}
  std::uint8_t answer = orv::kUpgradeUnanswered;
};

orv::MailAccount Account(const char* identity) {
  orv::MailAccount account;
  account.identity = identity;
  account.name = "work";
  account.address = "a@example.cn";
  return account;
}

using MakeEvent = std::function<std::unique_ptr<orv::IEvent>()>;

const std::vector<MakeEvent>& Events() {
  static const std::vector<MakeEvent> events = {
      [] {
        return std::make_unique<orv::EventLogin>(
            orv::UserRecord{"alice", "secret", "127.0.0.1", 80, ""}, 7);
      },
      [] {
        auto login = std::make_unique<orv::EventLogin>(
            orv::UserRecord{"alice", "secret", "127.0.0.1", 80, ""}, 7);
        login->completesRegistration = true;
        return login;
      },
      [] { return std::make_unique<orv::EventRegister>("alice", "secret", 7); },
      [] { return std::make_unique<orv::EventNoop>(); },
      [] { return std::make_unique<orv::EventProfile>(orv::ProfileRecord{}); },
      [] { return std::make_unique<orv::EventVerifyUser>("20260101000000042", 7); },
      [] { return std::make_unique<orv::EventUpdatePassWord>("n3w-secret", 7); },
      // Mailbox accounts (categories 2, 7, 8, 13).
      [] { return std::make_unique<orv::EventFetchAccount>(7); },
      [] { return std::make_unique<orv::EventCreateAccount>(Account("2"), 7); },
      [] { return std::make_unique<orv::EventUpdateAccount>(Account("1"), true, 7); },
      [] { return std::make_unique<orv::EventDeleteAccount>("1", 7); },
      [] { return std::make_unique<orv::EventFetchAccountStatus>(); },
      [] { return std::make_unique<orv::EventFetchMailConfig>("a@example.cn", 7); },
      [] { return std::make_unique<orv::EventFetchMailBox>(7); },
      // Settings: filters, sync settings, error report (categories 3, 4, 11).
      [] { return std::make_unique<orv::EventFetchFilter>(7); },
      [] {
        return std::make_unique<orv::EventCreateFilter>(orv::SenderFilter{"", 1, "b@x.cn"}, 7);
      },
      [] {
        return std::make_unique<orv::EventUpdateFilter>(orv::SenderFilter{"1", 2, "c@x.cn"}, 7);
      },
      [] { return std::make_unique<orv::EventDeleteFilter>("1", 7); },
      [] { return std::make_unique<orv::EventFetchSyncConfig>(7); },
      [] { return std::make_unique<orv::EventUpdateSyncConfig>(orv::SyncConfig{}, 7); },
      [] { return std::make_unique<orv::EventErrorReport>("it broke", 1, 7); },
      // Subscriptions (categories 12, 15).
      [] { return std::make_unique<orv::EventFetchRss>(7); },
      [] { return std::make_unique<orv::EventCreateRss>("feed", "http://x.example/rss", 7); },
      [] {
        return std::make_unique<orv::EventUpdateRss>(std::vector<std::string>{"1", "2"}, 7);
      },
      [] { return std::make_unique<orv::EventFetchNewsFlash>(7); },
      [] { return std::make_unique<orv::EventUpdateNewsFlash>(orv::NewsFlashSubscription{}, 7); },
  };
  return events;
}

const orv::Result kCodes[] = {
    orv::S_OK,         orv::E_USER_EXISTS,     orv::E_UNKNOWN_USER,  orv::E_WRONG_PASSWORD,
    orv::E_USER_STATE, orv::E_SESSION_INVALID, orv::E_ACCOUNT_STATE, orv::E_WRONG_RESPONSE};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  char pattern[] = "/tmp/fuzz_operations.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  Directory() = std::string(pattern) + "/";
  std::atexit([] { std::filesystem::remove_all(Directory()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  std::string fault;
  if (!orv::WithinDocumentBudget(text, orv::ResponseDocumentBudget(), fault)) return 0;
  orv::Response response;
  response.result = kCodes[data[1] % (sizeof(kCodes) / sizeof(kCodes[0]))];
  response.document.Parse(text.data(), text.size());
  if (response.document.Error() || response.document.FirstChildElement("mxml") == nullptr) {
    return 0;  // the container reader refuses it as unreadable
  }
  orv::Settings settings;
  {
    auto locked = settings.Lock();
    // The operations' saves print their files; the disk is left alone.
    locked->saveOrder.SetFileWriter(
        [](const std::string&, std::string_view, mode_t) { return orv::S_OK; });
    if (locked->AddAccount(Account("1")) != orv::S_OK) __builtin_trap();
    if (locked->AddFilter(orv::SenderFilter{"1", 1, "a@x.cn"}) != orv::S_OK) __builtin_trap();
  }
  Reporter reporter;
  Connecter connecter;
  connecter.answer = static_cast<std::uint8_t>(data[2] % 3);
  orv::LogicFactory factory(reporter, settings, &connecter, Directory());
  factory.SetUrlOpener([](const std::string&) { return true; });
  std::unique_ptr<orv::IEvent> event = Events()[data[0] % Events().size()]();
  std::unique_ptr<orv::ILogic> logic = factory.CreateLogic(*event);
  if (!logic) __builtin_trap();
  (void)logic->HandleResponse(response);  // any answer will do: the target looks for crashes
  return 0;
}

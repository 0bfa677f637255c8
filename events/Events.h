// Every event class. Each adds only data to its base; an event owns the
// records it carries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "events/IEvent.h"

namespace orv {

// ---- session (category 0) ----

class EventLogin final : public IReportableEvent {
 public:
  // The parameter hides the member of the same name, so the initialiser moves from the parameter
  // into the member. The other events here use the same pattern. Login has a priority constant of
  // its own, while the remaining session events use kPriorityNormal.
  explicit EventLogin(UserRecord user, WindowHandle window = 0)
      : IReportableEvent(kCatSession, kOpLogin, kPriorityLogin, window), user(std::move(user)) {}
  // A copy owned by the event: changes to the settings after posting do not reach a login that is
  // already under way.
  UserRecord user;
  // Set by a registration that found its name taken with the password of
  // the stored user record (its earlier answer was lost): the login
  // completes that registration, and its failure is reported as 403.
  bool completesRegistration = false;
};

// Carries the two texts alone, unlike EventLogin with its whole user record, so a handler gets no
// further user data from it.
class EventRegister final : public IReportableEvent {
 public:
  EventRegister(std::string userName, std::string password, WindowHandle window = 0)
      : IReportableEvent(kCatSession, kOpRegister, kPriorityNormal, window),
        userName(std::move(userName)),
        password(std::move(password)) {}
  std::string userName;
  std::string password;
};

// Derives from IEvent directly and takes no window. TunnelWorker::Loop posts one when its attempts
// keep failing, and IsKeepAlive recognises it by category and operation.
class EventNoop final : public IEvent {
 public:
  EventNoop() : IEvent(kCatSession, kOpNoop, kPriorityNormal) {}
};

// The seven texts of a profile report, in this order.
struct ProfileRecord {
  // The struct is an aggregate of seven strings, so brace initialisation fills them by position;
  // reordering the fields would silently change what existing initialisers mean.
  std::string platform;
  std::string osVersion;
  std::string client;
  std::string device;
  std::string charset;
  std::string screen;
  std::string partnerId;
};

// Takes the finished record and does not gather the texts itself, so the poster must fill all
// seven beforehand.
class EventProfile final : public IReportableEvent {
 public:
  explicit EventProfile(ProfileRecord profile, WindowHandle window = 0)
      : IReportableEvent(kCatSession, kOpProfile, kPriorityNormal, window),
        profile(std::move(profile)) {}
  ProfileRecord profile;
};

// The ticket is kept as given; the constructor does not check it, not even for being empty.
class EventVerifyUser final : public IReportableEvent {
 public:
  EventVerifyUser(std::string ticket, WindowHandle window = 0)
      : IReportableEvent(kCatSession, kOpVerifyUser, kPriorityNormal, window),
        ticket(std::move(ticket)) {}
  std::string ticket;
};

// ---- mail (category 1) ----

class EventListEmail final : public IReportableEvent {
 public:
  // Priority 2 without a window when the service announced new mail; 3 with
  // the window of the main window's "receive mail" command.
  EventListEmail(std::int32_t priority = kPriorityPushedList, WindowHandle window = 0)
      : IReportableEvent(kCatMail, kOpList, priority, window) {}
};

// Uses the mail download priority unless told otherwise, while the body and attachment fetches are
// fixed at kPriorityNormal. The identity is held by the base class, where IsNewMailFetchOf
// compares it.
class EventFetchNewEmail final : public EventFetchEmail {
 public:
  EventFetchNewEmail(std::string identity, bool rss, std::int32_t priority = kPriorityMailDownload)
      : EventFetchEmail(priority, std::move(identity)), rss(rss) {}
  // IsNewMailFetch relies on this value after its cast; a different one would hide the event from
  // IsNewMailFetchOf as well.
  std::int32_t GetFetchKind() const override { return kFetchNewMail; }
  // Does not affect the fetch kind, so two fetches with the same identity match in
  // IsNewMailFetchOf whether or not this flag is set.
  bool rss;
};

// Asks for one range of a body, given by position and length. The base keeps the identity, and
// entryId travels beside it as a separate value.
class EventFetchEmailBody final : public EventFetchEmail {
 public:
  EventFetchEmailBody(std::string identity, std::string entryId, std::uint32_t position,
                      std::uint32_t length)
      : EventFetchEmail(kPriorityNormal, std::move(identity)),
        entryId(std::move(entryId)),
        position(position),
        length(length) {}
  std::int32_t GetFetchKind() const override { return kFetchBody; }
  std::string entryId;
  std::uint32_t position;
  std::uint32_t length;
};

// An attachment is fetched in ranges of at most this many bytes.
constexpr std::uint32_t kAttachmentPieceBytes = 51200;

// One event covers one range, so a large attachment takes several. With kAttachmentPieceBytes,
// 120000 bytes need ranges of 51200, 51200 and 17600. The constructor does not enforce that limit,
// so the code that creates the event has to keep to it.
class EventFetchEmailAttach final : public EventFetchEmail {
 public:
  // The last three parameters have the same type, so the compiler does not notice when position,
  // length and progressTotal are swapped.
  EventFetchEmailAttach(std::string identity, std::string entryId, std::int32_t order,
                        std::uint32_t position, std::uint32_t length, std::uint32_t progressTotal)
      : EventFetchEmail(kPriorityNormal, std::move(identity)),
        entryId(std::move(entryId)),
        order(order),
        position(position),
        length(length),
        progressTotal(progressTotal) {}
  std::int32_t GetFetchKind() const override { return kFetchAttachment; }
  std::string entryId;
  std::int32_t order;
  std::uint32_t position;
  std::uint32_t length;
  std::uint32_t progressTotal;  // 0: no progress dialog
};

// Holds the entry id and not the message, so the handler has to obtain the content by that id. No
// window can be given, since the base is IEvent. In the mail category, kOpCreate stands for
// sending.
class EventSendEmail final : public IEvent {
 public:
  explicit EventSendEmail(std::string entryId)
      : IEvent(kCatMail, kOpCreate, kPriorityNormal), entryId(std::move(entryId)) {}
  std::string entryId;
};

// ---- mailbox accounts (category 2) ----

class EventFetchAccount final : public IReportableEvent {
 public:
  // Marked explicit because the defaulted window makes this callable with one argument; a bare
  // window handle must not turn into an event unnoticed. FetchEventFor uses the default of 0 when
  // the service announces a change.
  explicit EventFetchAccount(WindowHandle window = 0)
      : IReportableEvent(kCatAccount, kOpFetch, kPriorityNormal, window) {}
};

class EventCreateAccount final : public IReportableEvent {
 public:
  // Records are taken by value and moved into the event, so a temporary costs no copy and the
  // event shares no data with its poster.
  EventCreateAccount(MailAccount account, WindowHandle window = 0)
      : IReportableEvent(kCatAccount, kOpCreate, kPriorityNormal, window),
        account(std::move(account)) {}
  MailAccount account;
};

// Differs from EventCreateAccount in the operation and in makeDefault, which has no default value:
// each caller must decide it.
class EventUpdateAccount final : public IReportableEvent {
 public:
  EventUpdateAccount(MailAccount account, bool makeDefault, WindowHandle window = 0)
      : IReportableEvent(kCatAccount, kOpUpdate, kPriorityNormal, window),
        account(std::move(account)),
        makeDefault(makeDefault) {}
  MailAccount account;
  bool makeDefault;
};

// The identity is enough to name what is to be deleted, so no account record is carried.
class EventDeleteAccount final : public IReportableEvent {
 public:
  EventDeleteAccount(std::string identity, WindowHandle window = 0)
      : IReportableEvent(kCatAccount, kOpDelete, kPriorityNormal, window),
        identity(std::move(identity)) {}
  std::string identity;
};

// ---- sender filters (category 3) ----

class EventFetchFilter final : public IReportableEvent {
 public:
  // Posted without a window when the tunnel receives the keyword FILTER.
  explicit EventFetchFilter(WindowHandle window = 0)
      : IReportableEvent(kCatFilter, kOpFetch, kPriorityNormal, window) {}
};

class EventCreateFilter final : public IReportableEvent {
 public:
  EventCreateFilter(SenderFilter filter, WindowHandle window = 0)
      : IReportableEvent(kCatFilter, kOpCreate, kPriorityNormal, window),
        filter(std::move(filter)) {}
  SenderFilter filter;
};

// Has the same data as EventCreateFilter; the operation code and the class tell the two apart.
class EventUpdateFilter final : public IReportableEvent {
 public:
  EventUpdateFilter(SenderFilter filter, WindowHandle window = 0)
      : IReportableEvent(kCatFilter, kOpUpdate, kPriorityNormal, window),
        filter(std::move(filter)) {}
  SenderFilter filter;
};

class EventDeleteFilter final : public IReportableEvent {
 public:
  EventDeleteFilter(std::string identity, WindowHandle window = 0)
      : IReportableEvent(kCatFilter, kOpDelete, kPriorityNormal, window),
        identity(std::move(identity)) {}
  std::string identity;
};

// ---- sync settings (category 4) ----

class EventFetchSyncConfig final : public IReportableEvent {
 public:
  // Posted without a window for the tunnel keyword CONFIGURATION.
  explicit EventFetchSyncConfig(WindowHandle window = 0)
      : IReportableEvent(kCatSyncConfig, kOpFetch, kPriorityNormal, window) {}
};

// Carries a complete SyncConfig, so the poster must also fill in the fields that it does not want
// to change.
class EventUpdateSyncConfig final : public IReportableEvent {
 public:
  EventUpdateSyncConfig(SyncConfig sync, WindowHandle window = 0)
      : IReportableEvent(kCatSyncConfig, kOpUpdate, kPriorityNormal, window),
        sync(std::move(sync)) {}
  SyncConfig sync;
};

// ---- PIM (category 5) ----

class EventFetchPim final : public IReportableEvent {
 public:
  // The priority comes after the window, so a caller who wants another priority must pass the
  // window too, with 0 for none.
  EventFetchPim(std::int32_t kind, std::int32_t syncMode, WindowHandle window = 0,
                std::int32_t priority = kPriorityNormal)
      : IReportableEvent(kCatPim, kOpFetch, priority, window), kind(kind), syncMode(syncMode) {}
  // Not checked on construction; a value outside 0 to 2 is stored as it is.
  std::int32_t kind;  // 0 contacts, 1 calendar, 2 tasks
  std::int32_t syncMode;
};

// Always runs at kPriorityNormal, unlike EventFetchPim, which lets the caller choose. followUp
// sits before the window and has no default.
class EventUpdatePim final : public IReportableEvent {
 public:
  EventUpdatePim(std::int32_t kind, std::int32_t syncMode, bool followUp, WindowHandle window = 0)
      : IReportableEvent(kCatPim, kOpUpdate, kPriorityNormal, window),
        kind(kind),
        syncMode(syncMode),
        followUp(followUp) {}
  std::int32_t kind;
  std::int32_t syncMode;
  bool followUp;  // fetch the same kind from the service afterwards
};

// ---- password (category 6) ----

class EventUpdatePassWord final : public IReportableEvent {
 public:
  // Password changes have a category of their own, so tests for the session category, such as
  // IsLoginOrRegister, do not match this event.
  EventUpdatePassWord(std::string password, WindowHandle window = 0)
      : IReportableEvent(kCatPassword, kOpUpdate, kPriorityNormal, window),
        password(std::move(password)) {}
  std::string password;
};

// ---- mail server settings, account status (categories 7, 8) ----

class EventFetchMailConfig final : public IReportableEvent {
 public:
  // Holds the question only; there is no field for the settings that come back.
  EventFetchMailConfig(std::string address, WindowHandle window = 0)
      : IReportableEvent(kCatMailConfig, kOpFetch, kPriorityNormal, window),
        address(std::move(address)) {}
  std::string address;
};

// Unlike EventFetchAccount it derives from IEvent and cannot name a window, even when posted by
// hand. FetchEventFor creates it for ACCOUNTSTATUS.
class EventFetchAccountStatus final : public IEvent {
 public:
  EventFetchAccountStatus() : IEvent(kCatAccountStatus, kOpFetch, kPriorityNormal) {}
};

// ---- error report (category 11) ----

class EventErrorReport final : public IReportableEvent {
 public:
  // errorType has no default, so a report cannot be created without stating one.
  EventErrorReport(std::string description, std::int32_t errorType, WindowHandle window = 0)
      : IReportableEvent(kCatErrorReport, kOpCreate, kPriorityNormal, window),
        description(std::move(description)),
        errorType(errorType) {}
  std::string description;
  std::int32_t errorType;
};

// ---- RSS (category 12) ----

class EventFetchRss final : public IReportableEvent {
 public:
  // The tunnel keyword RSS leads here, with no window.
  explicit EventFetchRss(WindowHandle window = 0)
      : IReportableEvent(kCatRss, kOpFetch, kPriorityNormal, window) {}
};

class EventCreateRss final : public IReportableEvent {
 public:
  // Both texts are strings, so swapping name and address compiles; the name comes first.
  EventCreateRss(std::string name, std::string address, WindowHandle window = 0)
      : IReportableEvent(kCatRss, kOpCreate, kPriorityNormal, window),
        name(std::move(name)),
        address(std::move(address)) {}
  std::string name;
  std::string address;
};

class EventUpdateRss final : public IReportableEvent {
 public:
  // The identities of all feeds that shall be subscribed, in order.
  EventUpdateRss(std::vector<std::string> subscribed, WindowHandle window = 0)
      : IReportableEvent(kCatRss, kOpUpdate, kPriorityNormal, window),
        subscribed(std::move(subscribed)) {}
  // This is the full list and not a change to it: to drop one feed, pass the others. An empty
  // vector names no feed at all.
  std::vector<std::string> subscribed;
};

// ---- public mailboxes, SMS, news flash (categories 13, 14, 15) ----

class EventFetchMailBox final : public IReportableEvent {
 public:
  explicit EventFetchMailBox(WindowHandle window = 0)
      : IReportableEvent(kCatMailBox, kOpFetch, kPriorityNormal, window) {}
};

class EventFetchSMS final : public IReportableEvent {
 public:
  explicit EventFetchSMS(WindowHandle window = 0)
      : IReportableEvent(kCatSms, kOpFetch, kPriorityNormal, window) {}
};

// Carries no data beyond the window, so category and operation are all that set it apart from
// EventFetchSMS.
class EventUpdateSMS final : public IReportableEvent {
 public:
  explicit EventUpdateSMS(WindowHandle window = 0)
      : IReportableEvent(kCatSms, kOpUpdate, kPriorityNormal, window) {}
};

class EventFetchNewsFlash final : public IReportableEvent {
 public:
  // Created with window 0 for the tunnel keyword NEWSFLASH; a caller with a window passes its
  // handle instead.
  explicit EventFetchNewsFlash(WindowHandle window = 0)
      : IReportableEvent(kCatNewsFlash, kOpFetch, kPriorityNormal, window) {}
};

class EventUpdateNewsFlash final : public IReportableEvent {
 public:
  EventUpdateNewsFlash(NewsFlashSubscription newsFlash, WindowHandle window = 0)
      : IReportableEvent(kCatNewsFlash, kOpUpdate, kPriorityNormal, window),
        newsFlash(std::move(newsFlash)) {}
  // The event's own copy of the whole subscription, so the poster may change or discard its record
  // after posting.
  NewsFlashSubscription newsFlash;
};

}  // namespace orv

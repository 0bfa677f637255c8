// The mail family: the list, the three fetches chosen by the event's fetch
// kind (new mail, the rest of a body, an attachment piece), and the sending
// of a mail (category 1).
// Its operation classes and the table that gives them to the factory.
#pragma once

#include <span>

#include "events/Events.h"
#include "protocol/LogicBase.h"
#include "protocol/LogicTable.h"

namespace orv {

// The family's table, for the factory.
std::span<const LogicEntry> MailLogics();

// The list of mail the service holds for the client: one new-mail fetch per
// listed mail, each mail waiting from the list on.
class LogicListEmail final : public LogicBase<EventListEmail> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: every listed mail not yet waiting joins mailwait.xml (one
  // save), then an EventFetchNewEmail of priority 1 per `message` (RSS when
  // its `mtype` is 2), then the count to the waiting screen. When the save
  // fails the new mails are neither kept nor asked for (one log line): the
  // service lists them again. Failure: the code
  // to the waiting screen (the main window's "receive mail" command waits
  // for it); no log entry.
  Result Handle(const Response& response) override;
};

// Fetching a new mail: its head and as much of its body (and attachments)
// as the "download" setting asks for. The mail is the mail in progress
// (local.xml "email_id_fetching") from the request until it is stored, and
// it waits in mailwait.xml, with its kind, until then: a mail whose answer
// did not come or that the store refused (a full disk) is fetched again at
// a later login or keep-alive (SyncEngine). A mail the waiting list cannot
// take is not asked for (the request is refused with the save's code), as
// the service stops listing a mail once asked for it.
class LogicFetchNewEmail final : public LogicBase<EventFetchNewEmail> {
 public:
  using LogicBase::LogicBase;

  // The engine keeps the event and runs it again.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: the writer stores the mail; once it is stored the mail in
  // progress is cleared, the mail no longer waits and, unless it is RSS,
  // the received-mail counter grows. A mail that could not be stored stays
  // the mail in progress and waits with the store's code (one log line that
  // says how many wait). A failure code changes nothing. No screen message.
  Result Handle(const Response& response) override;
  void KeepWaiting(Result refused);
};

// Fetching the rest of a body that the user asked for.
class LogicFetchEmailBody final : public LogicBase<EventFetchEmailBody> {
 public:
  using LogicBase::LogicBase;

  // The download is recorded as cut, for the pass after the next login.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: the writer appends the text from the event's position. A
  // failure code, or a piece that could not be stored, records the
  // download as cut. No screen message.
  Result Handle(const Response& response) override;
  void Cut();
};

// Fetching an attachment one range of at most 51200 bytes at a time: each
// answer is appended and the next range posted as a new event, until the
// attachment is complete. With a progress total the download shows the
// progress display.
class LogicFetchEmailAttach final : public LogicBase<EventFetchEmailAttach> {
 public:
  using LogicBase::LogicBase;

  // Closes the progress display with the network-error message and records
  // the download as cut, for the pass after the next login.
  void OnTransportError(Result code) override;

 private:
  // Opens or refreshes the progress display with the total and the position.
  Result Build(Request& request) override;
  // Appends the piece; complete: the display closes with success. Otherwise
  // the next range (from the bytes held now, priority 5) is posted and the
  // display advanced. A piece that adds nothing (the mail was deleted, the
  // answer carries no data) ends the download with the failure form. A
  // failure code closes the display. A download that ends unfinished is
  // recorded as cut: its fetch mark goes, its back-off grows, and the pass
  // after a login asks for the rest.
  Result Handle(const Response& response) override;
  void Cut();

  // The event's progress total, kept between the request and the answer.
  std::uint32_t progressTotal_ = 0;
};

// Sending a mail the user put into the Outbox: the sending account is
// chosen (the default account, or the user's choice when "select_account"
// is on and there are several), the mail is read into the request, and
// after the answer it is marked sent or returned to Drafts.
class LogicSendEmail final : public LogicBase<EventSendEmail> {
 public:
  using LogicBase::LogicBase;

  // The mail waits in the Outbox for another attempt after its back-off;
  // no message to the main window.
  void OnTransportError(Result code) override;

 private:
  // Refused before sending (no usable account, the mail could not be
  // read): the mail goes back to Drafts and nothing is sent. Logged out,
  // it waits in the Outbox.
  Result Build(Request& request) override;
  // 0: "发邮件成功", the mail is marked sent, the sent counter grows.
  // Otherwise (the service refused it) "发送邮件失败" and back to Drafts.
  // Both post UM_MAIL_SENT.
  Result Handle(const Response& response) override;

  // The account chosen for sending, or a failure after which the mail went
  // back to Drafts.
  Result ChooseAccount();
  Result BackToDrafts(Result failure);
  // Tells the queue that this send ended; returns `result`.
  Result Ended(Result result);

  MailAccount account_;  // kept between the request and the answer
};

}  // namespace orv

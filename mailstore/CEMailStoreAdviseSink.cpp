/*
 * Turns change notifications of the mail store into events for the reporter. OnNotify passes
 * modified and moved objects to Handle, which opens the mail and picks one of two paths by its
 * flags. An unsent mail of the user's own that was moved into the Outbox is sent, or goes back to
 * Drafts; a received mail that was modified may have its body or one attachment fetched. Marks
 * written into the mail's and the attachment's status record what was already asked for, and they
 * are stored before the event is posted.
 */
#include "mailstore/CEMailStoreAdviseSink.h"

#include <string>

#include "base/Log.h"
#include "events/Events.h"
#include "mailstore/DownloadRequests.h"
#include "mailstore/MailProps.h"
#include "platform/Clock.h"

namespace orv {
namespace {

// The download setting at which attachments are fetched without progress; other values ask for it.
constexpr int kCompleteDownload = 3;

// The store's own IDs end in four zero bytes; an ID from a notification
// is used the same way.
EntryId WithZeroTail(EntryId id) {
  // An ID of 01 02 03 04 05 06 becomes 01 02 00 00 00 00. One shorter than four bytes is zeroed
  // from its start, which keeps the subtraction from wrapping around.
  for (std::size_t i = id.size() >= 4 ? id.size() - 4 : 0; i < id.size(); ++i) id[i] = 0;
  return id;
}

}  // namespace

// The first failure ends the pass, and the notifications after it in the list are not handled.
Result CEMailStoreAdviseSink::OnNotify(const std::vector<Notification>& notifications) {
  for (const Notification& notification : notifications) {
    if (notification.eventType != fnevObjectModified && notification.eventType != fnevObjectMoved) {
      continue;
    }
    const Result result = Handle(notification);
    if (result != S_OK) return result;
  }
  return S_OK;
}

// Missing flags read as 0, so such a mail counts as received. Changes to the user's own mail and
// moves of received mail end in S_OK without any action, as do objects that are not messages.
Result CEMailStoreAdviseSink::Handle(const Notification& notification) {
  if (notification.objectType != MAPI_MESSAGE) return S_OK;
  const EntryId id = WithZeroTail(notification.entryId);
  std::unique_ptr<IMessage> message;
  const Result opened = store_.OpenMessage(id, message);
  if (opened != S_OK) return opened;
  const std::int32_t flags = ReadLong(*message, PR_MESSAGE_FLAGS).value_or(0);
  const bool fromMe = (flags & MSGFLAG_FROMME) != 0;
  if (notification.eventType == fnevObjectModified && !fromMe) {
    return OnReceivedMailModified(notification, *message, id);
  }
  // A mail already sent has lost the unsent flag, so moving it between folders does not send it
  // again.
  const bool outgoing = fromMe && (flags & MSGFLAG_UNSENT) != 0;
  if (notification.eventType == fnevObjectMoved && outgoing) {
    return OnOutgoingMailMoved(notification, *message, id);
  }
  return S_OK;
}

Result CEMailStoreAdviseSink::OnOutgoingMailMoved(const Notification& notification,
                                                  IMessage& message, const EntryId& id) {
  bool acceptable = false;
  const Result result = HasAcceptableRecipients(message, acceptable);
  if (result != S_OK) return result;
  // The folder is read from the mail itself, so a mail that has left the Outbox since the
  // notification is neither sent nor moved to Drafts.
  if (outbox_.empty() || ReadBinary(message, PR_PARENT_ENTRYID) != outbox_) return S_OK;
  if (acceptable) return Send(notification, message, id);
  logText("A mail without a TO address to send it to went back to Drafts");
  return MoveMessageToRole(store_, message, id, PR_CE_IPM_DRAFTS_ENTRYID);
}

Result CEMailStoreAdviseSink::Send(const Notification& notification, IMessage& message,
                                   const EntryId& id) {
  // The notification must name the Outbox too: the mail lying there now is not enough if this
  // notification tells of a move to another folder.
  if (notification.parentId != outbox_) return S_OK;
  // Logged out, the queue of mail to send (the reporter in the program)
  // holds it until the next login.
  if (!settings_.Lock()->loggedIn) {
    logText("A mail was put into the Outbox while the client is logged out: it waits there");
  }
  // A mail already handed to the service is not posted a second time. The error goes back through
  // Handle and ends OnNotify's pass.
  if (ReadLong(message, PROP_HANDED_TO_SERVICE) == 1) return E_FAIL;
  return reporter_.PostEvent(std::make_unique<EventSendEmail>(EntryIdToText(id)));
}

// Compares the user's request for the body with the mark that it was already asked for. Request
// without mark sets the mark and fetches; mark without request clears the mark; both together
// change nothing; neither leads on to the attachments.
Result CEMailStoreAdviseSink::OnReceivedMailModified(const Notification& notification,
                                                     IMessage& message, const EntryId& id) {
  const std::int32_t status = ReadLong(message, PR_MSG_STATUS).value_or(0);
  const bool markedBefore = (status & MSGSTATUS_BODY_FETCH_REQUESTED) != 0;
  const bool wanted = (status & MSGSTATUS_REMOTE_DOWNLOAD) != 0;
  // A body download that ended unfinished waits for its retry time; the
  // listener's pass after a login asks for it then.
  if (wanted && !markedBefore && WaitsForRetry(message, Clock().UtcNow())) return S_OK;
  std::vector<PropValue> values;
  if (wanted && !markedBefore) {
    values.push_back(PropValue::Long(PR_MSG_STATUS, status | MSGSTATUS_BODY_FETCH_REQUESTED));
  } else if (markedBefore && !wanted) {
    values.push_back(PropValue::Long(PR_MSG_STATUS, status & ~MSGSTATUS_BODY_FETCH_REQUESTED));
  }
  // Without a request the record of earlier failed attempts is dropped, so a later request does
  // not wait for an old retry time.
  if (!wanted) {
    for (PropValue& value : ForgottenFailureValues(message)) values.push_back(std::move(value));
  }
  Result result = values.empty() ? S_OK : message.SetProps(values);
  // With the mark set before, the body was either asked for already or has just been withdrawn.
  // Both end here, and the attachments are not looked at in this pass.
  if (result != S_OK || markedBefore) return result;
  if (wanted) return FetchBody(notification, message, id);
  std::vector<std::int32_t> attachments;
  result = AttachmentNumbers(message, attachments);
  if (result != S_OK || attachments.empty()) return result;
  return FetchAttachment(message, id);
}

// Asked for once, when the user's request is the notification's only change.
Result CEMailStoreAdviseSink::FetchBody(const Notification& notification, IMessage& message,
                                        const EntryId& id) {
  if (notification.changedProperties.size() != 1) return S_OK;
  // The status is read again from the mail, after the caller has written its mark.
  if ((ReadLong(message, PR_MSG_STATUS).value_or(0) & MSGSTATUS_REMOTE_DOWNLOAD) == 0) return S_OK;
  return PostBodyFetch(message, id, reporter_);
}

// Marks the first attachment the user asks for and posts the first piece of
// its download; withdrawn requests lose their mark and their failures. One
// whose download ended unfinished waits for its retry time.
Result CEMailStoreAdviseSink::FetchAttachment(IMessage& message, const EntryId& id) {
  std::vector<std::int32_t> numbers;
  Result result = AttachmentNumbers(message, numbers);
  std::unique_ptr<IAttach> chosen;
  std::int32_t order = 0;
  const FileTime now = Clock().UtcNow();
  // The loop goes on after an attachment is chosen, because later ones may still have withdrawn
  // requests to clean up. A failure in one turn, also in storing the values, stops the next turn.
  for (const std::int32_t number : numbers) {
    std::unique_ptr<IAttach> attach;
    if (result == S_OK) result = message.OpenAttach(number, attach);
    if (result != S_OK) break;
    const std::int32_t status = ReadLong(*attach, PROP_ATTACH_STATUS).value_or(0);
    const bool wanted = (status & ATTACH_STATUS_DOWNLOAD_WANTED) != 0;
    const bool marked = (status & ATTACH_STATUS_FETCH_REQUESTED) != 0;
    const std::int32_t itsOrder = ReadLong(*attach, PROP_ATTACH_ORDER).value_or(0);
    // At most one attachment is chosen in a pass. With two wanted and unmarked, the first is
    // marked now; the second keeps its request and can be chosen in a later pass, when the first
    // carries its mark. An attachment without an order number reads as 0 and is not chosen.
    const bool choose =
        wanted && !marked && !chosen && itsOrder >= 1 && !WaitsForRetry(*attach, now);
    std::vector<PropValue> values;
    if (choose) {
      values.push_back(PropValue::Long(PROP_ATTACH_STATUS, status | ATTACH_STATUS_FETCH_REQUESTED));
    } else if (marked && !wanted) {
      values.push_back(
          PropValue::Long(PROP_ATTACH_STATUS, status & ~ATTACH_STATUS_FETCH_REQUESTED));
    }
    if (!wanted) {
      for (PropValue& value : ForgottenFailureValues(*attach)) values.push_back(std::move(value));
    }
    if (!values.empty()) result = attach->SetProps(values);
    if (choose) {
      order = itsOrder;
      // Keeps the attachment open beyond this turn for the post below.
      chosen = std::move(attach);
    }
  }
  // If the mark could not be stored, the error returns here and no download is posted for the
  // chosen attachment.
  if (result != S_OK || !chosen) return result;
  const bool progress = settings_.Lock()->sync.download != kCompleteDownload;
  return PostAttachmentFetch(message, *chosen, order, id, progress, reporter_);
}

}  // namespace orv

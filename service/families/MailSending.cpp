#include "service/families/MailSending.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "service/base/Credentials.h"
#include "service/base/ServiceCodes.h"
#include "service/base/ServiceTime.h"
#include "service/families/HandlerOutcome.h"
#include "service/families/Payload.h"
#include "service/mail/MailParser.h"
#include "service/mail/SentMessage.h"

namespace orv::service {
namespace {

using Element = tinyxml2::XMLElement;

// A Message-ID longer than this is no client's.
constexpr std::size_t kMaxMessageIdBytes = 250;

bool SameAddress(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Attribute(const Element* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr ? value : "";
}

// The bytes of the part that `element`'s `index` names; false when it
// names none or its data is short.
bool PartOf(const MxmlCall& call, const Element* element, std::string& bytes) {
  std::int64_t index = 0;
  if (ReadNumberAttribute(element, "index", 1, 65535, index) != AttributeRead::kRead) return false;
  const PartRecord* part = FindPart(call, index);
  return part != nullptr && ReadPart(*part, bytes);
}

// The attachments' data by their `email/attachment` elements, named by the
// `head/attachment` of the same order.
bool ReadAttachments(const MxmlCall& call, const Element* email, const Element* head,
                     std::vector<SentAttachment>& attachments) {
  for (const Element* element = email->FirstChildElement("attachment"); element != nullptr;
       element = element->NextSiblingElement("attachment")) {
    SentAttachment attachment;
    if (!PartOf(call, element, attachment.data)) return false;
    const std::string order = Attribute(element, "order");
    for (const Element* named = head->FirstChildElement("attachment"); named != nullptr;
         named = named->NextSiblingElement("attachment")) {
      if (Attribute(named, "order") == order) {
        attachment.fileName = Attribute(named, "filename");
        attachment.contentType = Attribute(named, "type");
        break;
      }
    }
    attachments.push_back(std::move(attachment));
  }
  return true;
}

// The sender is the account the service checked, whatever `from` says.
std::string FromOf(const MailboxAccount& account) {
  return ClientAddressList({{account.displayName, account.address}});
}

// Queues the mail for the recipients outside the service; with --sendmail
// the outgoing queue hands it to the mail system, off the request.
Result HandOn(ServiceContext& context, const MxmlCall& call, const MailboxAccount& account,
              const BuiltMessage& built, const std::vector<std::string>& outside) {
  if (outside.empty()) return S_OK;
  std::int64_t count = 0;
  std::int64_t bytes = 0;
  if (context.store.outbox().Usage(call.user, count, bytes) != S_OK) return E_FAIL;
  const ServiceOptions& options = context.options;
  if (static_cast<std::size_t>(count) >= options.maxQueuedMails ||
      static_cast<std::size_t>(bytes) + built.bytes.size() > options.maxQueuedBytes) {
    return Refuse(context, call, call.user,
                  "the outgoing queue is at the user's quota of " +
                      std::to_string(options.maxQueuedMails) + " mails and " +
                      std::to_string(options.maxQueuedBytes) + " bytes (" + std::to_string(count) +
                      " mails, " + std::to_string(bytes) + " bytes waiting)",
                  kErrorOverLimit);
  }
  QueuedMail queued;
  queued.user = call.user;
  queued.sender = account.address;
  queued.recipients = outside;
  queued.queuedMs = UtcNowMs();
  queued.message = built.bytes;
  return context.store.outbox().Add(queued) == S_OK ? S_OK : E_FAIL;
}

}  // namespace

Result HandleSendMail(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  const Element* email = call.payload->FirstChildElement("email");
  const Element* head = email != nullptr ? email->FirstChildElement("head") : nullptr;
  if (head == nullptr) return Breach(context, call, "email/head");
  const char* accountAddress = head->Attribute("account");
  if (accountAddress == nullptr) return Breach(context, call, "head/@account");

  std::vector<MailboxAccount> accounts;
  if (context.store.accounts().List(call.user, accounts) != S_OK) return E_FAIL;
  const auto account = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) {
    return SameAddress(a.address, accountAddress);
  });
  if (account == accounts.end()) {
    return Refuse(context, call, call.user, "the sending account is not the user's",
                  kErrorNoSuchEntry);
  }
  if (account->status != 0) {
    return Refuse(context, call, call.user, "the sending account may not send now",
                  E_ACCOUNT_STATE);
  }
  if (!account->owned) {
    return Refuse(context, call, call.user,
                  "the sending account's address is not proven the user's", E_ACCOUNT_STATE);
  }

  // A mail the user's client sent before, and the service took, is the
  // same mail: its first answer was lost. It is not delivered again.
  const std::string messageId = Attribute(head, "messageid");
  if (messageId.size() > kMaxMessageIdBytes || HasControlCharacter(messageId)) {
    return Breach(context, call, "head/@messageid");
  }
  if (!messageId.empty()) {
    bool known = false;
    if (context.store.takenMail().Known(call.user, messageId, known) != S_OK) return E_FAIL;
    if (known) {
      context.log.Info(CallName(call) + " " + call.user + ": " + messageId +
                       " was taken before, nothing delivered again");
      return S_OK;
    }
  }

  SentMail mail;
  mail.messageId = messageId;
  mail.time = Attribute(head, "time");
  mail.subject = Attribute(head, "subject");
  mail.from = FromOf(*account);
  mail.to = Attribute(head, "to");
  mail.cc = Attribute(head, "cc");
  mail.bcc = Attribute(head, "bcc");
  mail.inReplyTo = Attribute(head, "inreplyto");
  mail.references = Attribute(head, "references");
  mail.replyTo = Attribute(head, "replyto");
  const Element* body = email->FirstChildElement("body");
  if (body == nullptr || !PartOf(call, body, mail.body)) return Breach(context, call, "email/body");
  if (!ReadAttachments(call, email, head, mail.attachments)) {
    return Breach(context, call, "email/attachment");
  }
  BuiltMessage built;
  if (!BuildSentMessage(mail, built)) {
    return Refuse(context, call, call.user, "the mail has no recipient address", kErrorBadRequest);
  }

  // Recipients whose address a user here owns get the mail in that user's
  // mailbox; the others are queued first, so that a failure there leaves
  // nothing delivered twice when the user sends again.
  std::vector<std::string> localUsers;
  std::vector<std::string> outside;
  for (const std::string& recipient : built.recipients) {
    std::string user;
    const Result owner = context.store.accounts().OwnerOf(recipient, user);
    if (owner == kErrorNoSuchEntry) {
      outside.push_back(recipient);
    } else if (owner != S_OK) {
      return E_FAIL;
    } else if (std::find(localUsers.begin(), localUsers.end(), user) == localUsers.end()) {
      localUsers.push_back(user);
    }
  }
  const Result handed = HandOn(context, call, *account, built, outside);
  if (handed != S_OK) return handed;
  for (const std::string& user : localUsers) {
    Mail delivered;
    if (!ParseDeliveredMail(built.bytes, delivered)) return E_FAIL;
    if (context.store.mails().Add(user, delivered) != S_OK) return E_FAIL;
    Announce(context, user, "MESSAGE");
  }
  // Delivered: a failed record is logged, not answered, or the client
  // would keep a mail that has gone.
  if (!messageId.empty() && context.store.takenMail().Record(call.user, messageId) != S_OK) {
    context.log.Info(CallName(call) + " " + call.user + ": " + messageId +
                     " could not be recorded as taken");
  }
  context.log.Info(CallName(call) + " " + call.user + ": delivered to " +
                   std::to_string(localUsers.size()) + " user(s) here, " +
                   std::to_string(outside.size()) + " address(es) " +
                   (outside.empty()                        ? "outside"
                    : context.options.sendmailPath.empty() ? "queued"
                                                           : "queued for the mail system"));
  return S_OK;
}

}  // namespace orv::service

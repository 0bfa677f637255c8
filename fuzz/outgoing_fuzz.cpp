// fuzz_outgoing: arbitrary bytes as a mail that a mail program put into
// the Outbox of the Maildir (in a temporary directory), sent as the client
// sends it: read by the OutgoingMailReader, written into the send request's
// `email` element and parts, then taken by the service as its mail family
// takes a Create: rebuilt as the message it delivers, which its own reader
// must be able to read. The first byte chooses what becomes of the mail
// afterwards: sent and kept in Sent, sent and deleted, or back to Drafts
// (each rewrites or moves the file another program wrote). Each input
// starts from empty folders.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ReadAll.h"
#include "config/Settings.h"
#include "fuzz/FuzzMaildir.h"
#include "mailstore/OutgoingMailReader.h"
#include "platform/LogSink.h"
#include "protocol/MailElement.h"
#include "service/mail/MailParser.h"
#include "service/mail/SentMessage.h"
#include "store/EntryId.h"

namespace {

orv::fuzz::FuzzMaildir& Maildir() {
  static orv::fuzz::FuzzMaildir maildir("fuzz_outgoing");
  return maildir;
}

std::string Attribute(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  return value != nullptr ? value : "";
}

// The data of the part that `element`'s index names.
std::string PartData(std::vector<orv::PartRecord>& parts, const tinyxml2::XMLElement* element) {
  const int index = element != nullptr ? element->IntAttribute("index", -1) : -1;
  for (orv::PartRecord& part : parts) {
    if (part.index == index && part.data) return orv::ReadAll(*part.data);
  }
  __builtin_trap();  // the request names a part it does not carry
}

// The text's lines with LF ends, without the line ends after the last line
// (a CR at the very end counts as one).
std::string Lines(const std::string& text) {
  std::string lf;
  for (const char c : text) {
    // Every CR before a line end goes: "\r\r\n" becomes "\r\n" when
    // CRLF is made LF, and both are one line end.
    if (c == '\n') {
      while (!lf.empty() && lf.back() == '\r') lf.pop_back();
    }
    lf += c;
  }
  while (!lf.empty() && (lf.back() == '\n' || lf.back() == '\r')) lf.pop_back();
  return lf;
}

// The request as the service's mail family reads it.
void Send(const orv::OutgoingMail& mail) {
  orv::MailAccount account;
  account.displayName = "李雷";
  account.address = "lilei@163.com";
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* email = document.NewElement("email");
  document.InsertEndChild(email);
  std::vector<orv::PartRecord> parts;
  orv::ServiceExtensions offered;
  offered.messageIds = true;  // the head then also carries the mail's Message-ID
  if (orv::WriteOutgoingMail(email, parts, account, mail, offered) != orv::S_OK) return;
  const tinyxml2::XMLElement* head = email->FirstChildElement("head");
  if (head == nullptr) __builtin_trap();
  orv::service::SentMail sent;
  sent.time = Attribute(head, "time");
  sent.subject = Attribute(head, "subject");
  sent.from = orv::service::ClientAddressList({{account.displayName, account.address}});
  sent.to = Attribute(head, "to");
  sent.cc = Attribute(head, "cc");
  sent.bcc = Attribute(head, "bcc");
  sent.body = PartData(parts, email->FirstChildElement("body"));
  for (const tinyxml2::XMLElement* element = email->FirstChildElement("attachment");
       element != nullptr; element = element->NextSiblingElement("attachment")) {
    sent.attachments.push_back({"", "", PartData(parts, element)});
    for (const tinyxml2::XMLElement* named = head->FirstChildElement("attachment");
         named != nullptr; named = named->NextSiblingElement("attachment")) {
      if (Attribute(named, "order") == Attribute(element, "order")) {
        sent.attachments.back().fileName = Attribute(named, "filename");
      }
    }
  }
  orv::service::BuiltMessage built;
  if (!orv::service::BuildSentMessage(sent, built)) return;
  for (const std::string& recipient : built.recipients) {
    if (recipient.find('@') == std::string::npos || recipient.front() == '@') __builtin_trap();
  }
  orv::service::Mail delivered;
  if (!orv::service::ParseDeliveredMail(built.bytes, delivered)) __builtin_trap();
  // Every byte of the body arrives; its line ends may become LF, and its
  // last line may get one.
  if (Lines(delivered.body) != Lines(sent.body)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  Maildir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  orv::fuzz::FuzzMaildir& maildir = Maildir();
  if (orv::MaildirMessageService::DeliverMessage(maildir.MailRoot(), orv::kClientStoreName,
                                                 ".Outbox", file) != orv::S_OK) {
    return 0;
  }
  const std::vector<orv::EntryId> ids = maildir.Messages(orv::PR_IPM_OUTBOX_ENTRYID);
  orv::OutgoingMailReader reader(maildir.service());
  for (const orv::EntryId& id : ids) {
    const std::string text = orv::EntryIdToText(id);
    orv::OutgoingMail mail;
    if (reader.ReadMailToSend(text, mail) == orv::S_OK) Send(mail);
    orv::MailAccount account;
    account.displayName = "李雷";
    account.address = "lilei@163.com";
    // The run looks for crashes; a mail that cannot be settled stays.
    switch (data[0] % 3) {
      case 0:
        static_cast<void>(reader.MarkMailSent(text, account, true));
        break;
      case 1:
        static_cast<void>(reader.MarkMailSent(text, account, false));
        break;
      default:
        static_cast<void>(reader.ReturnMailToDrafts(text));
        break;
    }
  }
  for (const orv::PropTag role :
       {orv::PR_IPM_OUTBOX_ENTRYID, orv::PR_IPM_SENTMAIL_ENTRYID, orv::PR_CE_IPM_DRAFTS_ENTRYID}) {
    maildir.Empty(role);
  }
  return 0;
}

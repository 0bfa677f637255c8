#include "service/families/MailFamily.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "base/Decimal.h"
#include "base/Utf8.h"
#include "service/base/ServiceCodes.h"

namespace orv::service {
namespace {

using Element = tinyxml2::XMLElement;

// In complete-download mode the attachments travel with the mail while they
// fit in this many bytes together; the client fetches the others in ranges.
constexpr std::int64_t kMaxAttachmentBytesWithMail = 8 * 1024 * 1024;
// The largest range a request may ask for.
constexpr std::int64_t kMaxRangeBytes = 64 * 1024 * 1024;
// A character has at most four bytes.
constexpr std::int64_t kLongestCharacter = 4;

struct Range {
  std::int64_t position = 0;
  std::int64_t length = 0;
};

struct FetchParts {
  bool head = false;
  bool body = false;
  std::optional<Range> bodyRange;  // the whole body when absent
  struct Piece {
    std::int32_t order;
    Range range;
  };
  std::vector<Piece> attachments;
};

bool Number(const Element* element, const char* name, std::int64_t max, std::int64_t& value) {
  const char* text = element->Attribute(name);
  return text != nullptr && ParseWholeDecimal(std::string_view(text), value) && value >= 0 &&
         value <= max;
}

bool ReadRange(const Element* part, Range& range) {
  return Number(part, "position", kMaxRangeBytes * 16, range.position) &&
         Number(part, "length", kMaxRangeBytes, range.length);
}

// The parts a fetch asks for; false with `fault` for a part the protocol
// does not have or a range that is not one.
bool ReadParts(const Element* identity, FetchParts& parts, std::string& fault) {
  for (const Element* part = identity->FirstChildElement("part"); part != nullptr;
       part = part->NextSiblingElement("part")) {
    const std::string value = part->Attribute("value") != nullptr ? part->Attribute("value") : "";
    if (value == "Head") {
      parts.head = true;
    } else if (value == "Body") {
      parts.body = true;
      if (part->Attribute("position") != nullptr || part->Attribute("length") != nullptr) {
        Range range;
        if (!ReadRange(part, range)) {
          fault = "Fetch Email: invalid body range";
          return false;
        }
        parts.bodyRange = range;
      }
    } else if (value == "Attachment") {
      std::int64_t order = 0;
      Range range;
      if (!Number(part, "order", 1 << 20, order) || order < 1 || !ReadRange(part, range)) {
        fault = "Fetch Email: invalid attachment range";
        return false;
      }
      parts.attachments.push_back({static_cast<std::int32_t>(order), range});
    } else {
      fault = "Fetch Email: unknown part '" + Excerpt(value) + "'";
      return false;
    }
  }
  return true;
}

void SetIfAny(Element* element, const char* name, const std::string& value) {
  if (!value.empty()) element->SetAttribute(name, value.c_str());
}

// With the extension announced the head also carries the headers that
// threads and replies need and each attachment's type; without it the head
// is the basic protocol's.
void WriteHead(Element* email, const Mail& mail, bool extended) {
  Element* head = email->InsertNewChildElement("head");
  head->SetAttribute("time", mail.time.c_str());
  head->SetAttribute("subject", mail.subject.c_str());
  SetIfAny(head, "from", mail.from);
  SetIfAny(head, "to", mail.to);
  SetIfAny(head, "cc", mail.cc);
  SetIfAny(head, "bcc", mail.bcc);
  if (extended) {
    SetIfAny(head, "messageid", mail.headers.messageId);
    SetIfAny(head, "inreplyto", mail.headers.inReplyTo);
    SetIfAny(head, "references", mail.headers.references);
    SetIfAny(head, "replyto", mail.headers.replyTo);
    SetIfAny(head, "listid", mail.headers.listId);
    SetIfAny(head, "listpost", mail.headers.listPost);
  }
  head->InsertNewChildElement("body")->SetAttribute("length",
                                                    std::to_string(mail.bodyLength).c_str());
  for (const MailAttachment& attachment : mail.attachments) {
    Element* item = head->InsertNewChildElement("attachment");
    item->SetAttribute("filename", attachment.fileName.c_str());
    item->SetAttribute("order", attachment.order);
    item->SetAttribute("length", std::to_string(attachment.length).c_str());
    item->SetAttribute("summary", attachment.summary.c_str());
    if (extended) SetIfAny(item, "type", attachment.contentType);
  }
}

// The body bytes of the range, ending at a character boundary: a range that
// would end inside a character ends before it (or, when that would leave
// nothing, after it), so the client never stores a broken character.
Result BodyPiece(ServiceContext& context, const std::string& user, std::int64_t identity,
                 const Range& range, std::string& bytes) {
  const Result read = context.store.mails().BodyRange(user, identity, range.position,
                                                      range.length + kLongestCharacter, bytes);
  if (read != S_OK) return read;
  const std::size_t wanted = static_cast<std::size_t>(range.length);
  std::size_t end = Utf8CutBefore(bytes, wanted);
  if (end == 0 && wanted > 0 && !bytes.empty()) {
    end = std::min(bytes.size(), Utf8CutBefore(bytes, static_cast<std::size_t>(kLongestCharacter)));
    if (end == 0) end = CompleteUtf8Length(bytes.substr(0, kLongestCharacter));
  }
  bytes.resize(std::min(end, bytes.size()));
  return S_OK;
}

Result WriteBody(ServiceContext& context, const MxmlCall& call, const Mail& mail,
                 const FetchParts& parts, Element* email, MxmlReply& reply) {
  std::string bytes;
  const Range range = parts.bodyRange.value_or(Range{0, mail.bodyLength});
  const Result read = BodyPiece(context, call.user, mail.identity, range, bytes);
  if (read != S_OK) return read;
  Element* body = email->InsertNewChildElement("body");
  body->SetAttribute("index", reply.AddPart(std::move(bytes)));
  body->SetAttribute("charset", 1);
  return S_OK;
}

Result WriteAttachment(ServiceContext& context, const MxmlCall& call, std::int64_t identity,
                       std::int32_t order, const Range& range, Element* email, MxmlReply& reply) {
  std::string bytes;
  const Result read = context.store.mails().AttachmentRange(call.user, identity, order,
                                                            range.position, range.length, bytes);
  if (read != S_OK) return read;
  Element* attachment = email->InsertNewChildElement("attachment");
  attachment->SetAttribute("order", order);
  attachment->SetAttribute("index", reply.AddPart(std::move(bytes)));
  return S_OK;
}

// Head and whole body without a range is the complete download: the
// attachments come along while they fit.
Result WriteCompleteAttachments(ServiceContext& context, const MxmlCall& call, const Mail& mail,
                                Element* email, MxmlReply& reply) {
  std::int64_t budget = kMaxAttachmentBytesWithMail;
  for (const MailAttachment& attachment : mail.attachments) {
    if (attachment.length > budget) continue;
    budget -= attachment.length;
    const Result written = WriteAttachment(context, call, mail.identity, attachment.order,
                                           {0, attachment.length}, email, reply);
    if (written != S_OK) return written;
  }
  return S_OK;
}

Result Missing(ServiceContext& context, const MxmlCall& call, std::int64_t identity) {
  context.log.Info("Fetch Email " + call.user + ": no mail " + std::to_string(identity) +
                   " or no such attachment (" + std::to_string(kErrorNoSuchEntry) + ")");
  return kErrorNoSuchEntry;
}

}  // namespace

Result HandleListMail(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<ListedMail> mails;
  const Result listed = context.store.mails().Listed(call.user, mails);
  if (listed != S_OK) return listed;
  for (const ListedMail& mail : mails) {
    Element* message = reply.AddElement("message");
    message->SetAttribute("identity", std::to_string(mail.identity).c_str());
    message->SetAttribute("mtype", mail.rss ? 2 : 1);
  }
  return S_OK;
}

Result HandleFetchMail(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  const Element* identityElement =
      call.payload != nullptr ? call.payload->FirstChildElement("identity") : nullptr;
  std::int64_t identity = 0;
  if (identityElement == nullptr ||
      !Number(identityElement, "value", std::numeric_limits<std::int32_t>::max(), identity) ||
      identity < 1) {
    context.log.Fault(call.peer, "Fetch Email: request without a valid identity");
    return kErrorBadRequest;
  }
  FetchParts parts;
  std::string fault;
  if (!ReadParts(identityElement, parts, fault)) {
    context.log.Fault(call.peer, fault);
    return kErrorBadRequest;
  }
  Mail mail;
  const Result found = context.store.mails().Head(call.user, identity, mail);
  if (found == MAPI_E_NOT_FOUND) return Missing(context, call, identity);
  if (found != S_OK) return found;
  Element* email = reply.AddElement("email");
  email->SetAttribute("identity", std::to_string(identity).c_str());
  if (parts.head) WriteHead(email, mail, context.options.announceExtensions);
  Result result = S_OK;
  if (parts.body) result = WriteBody(context, call, mail, parts, email, reply);
  if (result == S_OK && parts.head && parts.body && !parts.bodyRange) {
    result = WriteCompleteAttachments(context, call, mail, email, reply);
  }
  for (const FetchParts::Piece& piece : parts.attachments) {
    if (result == S_OK) {
      result = WriteAttachment(context, call, identity, piece.order, piece.range, email, reply);
    }
  }
  if (result == MAPI_E_NOT_FOUND) return Missing(context, call, identity);
  if (result == S_OK && parts.head) result = context.store.mails().Unlist(call.user, identity);
  return result;
}

}  // namespace orv::service

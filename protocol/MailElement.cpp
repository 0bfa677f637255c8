#include "protocol/MailElement.h"

#include <limits>
#include <string_view>

#include "base/Decimal.h"
#include "base/Utf8.h"
#include "base/XmlElements.h"
#include "mailstore/MailTime.h"
#include "store/MimeType.h"
#include "transport/StreamBuffer.h"
#include "transport/StreamCopy.h"

namespace orv {
namespace {

using Element = tinyxml2::XMLElement;

// ---- reading ----

std::optional<std::int32_t> WholeNumber(const Element* element, const char* name,
                                        std::int32_t min) {
  const char* text = element != nullptr ? element->Attribute(name) : nullptr;
  std::int32_t value = 0;
  if (text == nullptr || !ParseWholeDecimal(std::string_view(text), value) || value < min) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> OptionalText(const Element* element, const char* name) {
  const char* text = element->Attribute(name);
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

std::string Bounded(std::string text, std::size_t maxBytes) {
  text.resize(Utf8CutBefore(text, maxBytes));
  return text;
}

// The last part of a name that the service may have sent as a path.
std::string FileNameOnly(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last == "." || last == "..") last.clear();
  return Bounded(std::move(last), kMaxFileNameBytes);
}

// The bytes of a part (its reader is consumed).
Result ReadPartBytes(const PartRecord& part, std::string& bytes) {
  if (part.length > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return E_FAIL;
  try {
    bytes.assign(part.length, '\0');
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (bytes.empty()) return S_OK;
  return readExact(*part.data, bytes.data(), static_cast<int>(bytes.size()));
}

// The bytes of the part that the `index` of `element` names; they stay
// empty when there is no such part.
Result ReadIndexedPart(const Response& response, const Element* element,
                       std::optional<std::string>& bytes) {
  const auto index = WholeNumber(element, "index", 1);
  if (!index) return S_OK;
  for (const PartRecord& part : response.parts) {
    if (part.index == *index && part.data) {
      bytes.emplace();
      return ReadPartBytes(part, *bytes);
    }
  }
  return S_OK;
}

const PartRecord* FirstBinaryPart(const Response& response) {
  for (const PartRecord& part : response.parts) {
    if (part.type == kPartTypeBinary && part.data) return &part;
  }
  return nullptr;
}

const Element* EmailOf(const Response& response) {
  const Element* root = response.document.FirstChildElement();
  const Element* payload = root != nullptr ? root->FirstChildElement("response") : nullptr;
  return payload != nullptr ? payload->FirstChildElement("email") : nullptr;
}

bool IsUtf8(const Element* body) { return ParseDecimal(AttributeText(body, "charset")) == 1; }

// A header text the service gave: one line, within the bound.
std::string HeaderText(const Element* element, const char* name) {
  std::string text = AttributeText(element, name);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return Bounded(std::move(text), kMaxHeaderTextBytes);
}

void ReadThreading(const Element* head, IncomingMail& mail) {
  mail.messageId = HeaderText(head, "messageid");
  mail.inReplyTo = HeaderText(head, "inreplyto");
  mail.references = HeaderText(head, "references");
  mail.replyTo = HeaderText(head, "replyto");
  mail.listId = HeaderText(head, "listid");
  mail.listPost = HeaderText(head, "listpost");
}

void ReadHead(const Element* head, IncomingMail& mail) {
  mail.hasHead = true;
  mail.time = AttributeText(head, "time");
  mail.subject = Bounded(AttributeText(head, "subject"), kMaxSubjectBytes);
  mail.from = OptionalText(head, "from");
  mail.to = OptionalText(head, "to");
  mail.cc = OptionalText(head, "cc");
  mail.bcc = OptionalText(head, "bcc");
  const Element* body = head->FirstChildElement("body");
  mail.bodyAnnounced = body != nullptr;
  if (body != nullptr) mail.bodyLength = WholeNumber(body, "length", 0);
}

Result ReadAttachments(const Response& response, const Element* email, bool typed,
                       IncomingMail& mail) {
  const Element* head = email->FirstChildElement("head");
  for (const Element* item = head->FirstChildElement("attachment"); item != nullptr;
       item = item->NextSiblingElement("attachment")) {
    const auto order = WholeNumber(item, "order", 1);
    const auto length = WholeNumber(item, "length", 0);
    if (!order || !length || mail.attachments.size() >= kMaxAttachments) {
      ++mail.attachmentsLeftOut;
      continue;
    }
    IncomingAttachment attachment;
    attachment.fileName = FileNameOnly(AttributeText(item, "filename"));
    attachment.summary = Bounded(AttributeText(item, "summary"), kMaxSummaryBytes);
    attachment.order = *order;
    attachment.length = *length;
    if (typed && mime::IsMimeType(AttributeText(item, "type"))) {
      attachment.contentType = AttributeText(item, "type");
    }
    const std::string orderText = AttributeText(item, "order");
    for (const Element* data = email->FirstChildElement("attachment"); data != nullptr;
         data = data->NextSiblingElement("attachment")) {
      if (AttributeText(data, "order") == orderText) {
        const Result read = ReadIndexedPart(response, data, attachment.data);
        if (read != S_OK) return read;
        break;
      }
    }
    mail.attachments.push_back(std::move(attachment));
  }
  return S_OK;
}

// ---- writing ----

constexpr int kPartBlockBytes = 2048;
constexpr std::size_t kWritePieceBytes = 4096;

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string CutAt(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, Utf8CutBefore(text, maxBytes)));
}

// A name goes between double quotes: a quote inside it would end them
// early and split the list there, so it becomes an apostrophe.
std::string QuotableName(std::string_view name) {
  std::string quotable(name);
  for (char& c : quotable) {
    if (c == '"') c = '\'';
  }
  return quotable;
}

// Appends the entry "\"NAME\" <ADDRESS>" (no name: just "<ADDRESS>") to a
// recipient list, after a ",".
void AppendRecipient(std::string& list, std::string_view name, std::string_view address) {
  if (!list.empty()) list += ',';
  if (!name.empty()) {
    list += '"';
    list += QuotableName(name);
    list += "\" ";
  }
  list += '<';
  list += address;
  list += '>';
}

Result AppendPart(std::vector<PartRecord>& parts, const std::string& bytes, std::uint16_t index) {
  if (bytes.size() > static_cast<std::size_t>(UINT32_MAX)) return MAPI_E_TOO_BIG;
  auto data = std::make_unique<StreamBuffer>(kPartBlockBytes);
  if (data->Status() != S_OK) return E_OUTOFMEMORY;
  for (std::size_t done = 0; done < bytes.size(); done += kWritePieceBytes) {
    const int piece = static_cast<int>(std::min(kWritePieceBytes, bytes.size() - done));
    if (data->Write(bytes.data() + done, piece) != piece) return E_OUTOFMEMORY;
  }
  PartRecord part;
  part.type = kPartTypeBinary;
  part.index = index;
  part.length = static_cast<std::uint32_t>(bytes.size());
  part.data = std::move(data);
  parts.push_back(std::move(part));
  return S_OK;
}

}  // namespace

Result ReadIncomingMail(const Response& response, const ServiceExtensions& offered,
                        IncomingMail& mail) {
  mail = {};
  const Element* email = EmailOf(response);
  if (email == nullptr) return S_OK;
  mail.identity = WholeNumber(email, "identity", 1);
  const Element* head = email->FirstChildElement("head");
  if (head == nullptr) return S_OK;
  ReadHead(head, mail);
  if (offered.headers) {
    ReadThreading(head, mail);
    mail.timeZoneKept = true;
  }
  const Element* body = email->FirstChildElement("body");
  if (body != nullptr) {
    const Result read = ReadIndexedPart(response, body, mail.body);
    if (read != S_OK) return read;
    mail.bodyUtf8 = IsUtf8(body);
  }
  return ReadAttachments(response, email, offered.headers, mail);
}

Result ReadBodyPiece(const Response& response, BodyPiece& piece) {
  const PartRecord* part = FirstBinaryPart(response);
  if (part == nullptr) return MAPI_E_NOT_FOUND;
  const Element* email = EmailOf(response);
  piece.utf8 = IsUtf8(email != nullptr ? email->FirstChildElement("body") : nullptr);
  return ReadPartBytes(*part, piece.bytes);
}

Result ReadAttachmentPiece(const Response& response, std::string& bytes) {
  const PartRecord* part = FirstBinaryPart(response);
  if (part == nullptr) return MAPI_E_NOT_FOUND;
  return ReadPartBytes(*part, bytes);
}

Result WriteOutgoingMail(tinyxml2::XMLElement* email, std::vector<PartRecord>& parts,
                         const MailAccount& account, const OutgoingMail& mail,
                         const ServiceExtensions& offered) {
  std::string to, cc, bcc;
  for (const OutgoingRecipient& recipient : mail.recipients) {
    std::string& list = recipient.kind == RecipientKind::kTo   ? to
                        : recipient.kind == RecipientKind::kCc ? cc
                                                               : bcc;
    AppendRecipient(list, CutAt(Trimmed(recipient.name), kSendAddressBytes),
                    CutAt(Trimmed(recipient.address), kSendAddressBytes));
  }
  const std::string subject = CutAt(mail.subject, kSendSubjectBytes);
  const std::string from =
      "\"" + QuotableName(account.displayName) + "\" <" + account.address + ">";

  Element* head = AppendElement(email, "head");
  head->SetAttribute("account", account.address.c_str());
  head->SetAttribute("time", FormatMailTime().c_str());
  head->SetAttribute("subject", subject.c_str());
  head->SetAttribute("from", from.c_str());
  head->SetAttribute("to", to.c_str());
  if (!cc.empty()) head->SetAttribute("cc", cc.c_str());
  if (!bcc.empty()) head->SetAttribute("bcc", bcc.c_str());
  // Only a service that knows the Message-ID gets it: for any other the
  // request stays as it has always been.
  if (offered.messageIds && !mail.messageId.empty()) {
    head->SetAttribute("messageid", mail.messageId.c_str());
  }
  if (offered.headers) {
    const std::pair<const char*, const std::string*> threading[] = {
        {"inreplyto", &mail.inReplyTo},
        {"references", &mail.references},
        {"replyto", &mail.replyTo}};
    for (const auto& [name, value] : threading) {
      if (!value->empty()) head->SetAttribute(name, value->c_str());
    }
  }

  Result result = AppendPart(parts, mail.body, 1);
  if (result != S_OK) return result;
  AppendElement(head, "body")->SetAttribute("length", static_cast<std::int64_t>(mail.body.size()));
  AppendElement(email, "body")->SetAttribute("index", 1);

  std::uint16_t index = 2;
  for (const OutgoingAttachment& attachment : mail.attachments) {
    result = AppendPart(parts, attachment.data, index);
    if (result != S_OK) return result;
    Element* element = AppendElement(email, "attachment");
    element->SetAttribute("order", attachment.number);
    element->SetAttribute("index", index);
    Element* described = AppendElement(head, "attachment");
    described->SetAttribute("order", attachment.number);
    described->SetAttribute("filename", attachment.fileName.c_str());
    described->SetAttribute("length", static_cast<std::int64_t>(attachment.data.size()));
    if (offered.headers && !attachment.contentType.empty()) {
      described->SetAttribute("type", attachment.contentType.c_str());
    }
    ++index;
  }
  return S_OK;
}

}  // namespace orv

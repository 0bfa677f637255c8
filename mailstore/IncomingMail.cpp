/*
 * Reads one response into an IncomingMail in a single pass over its email element, then hands out
 * part bytes on request. Head texts and numbers are checked first; body and attachment elements
 * are then tied to binary parts through their index attribute. A missing email or head ends the
 * pass early with hasHead false, which the writer tests before it creates a message. The part
 * pointers in the result point into response.parts, so the response must outlive the mail.
 */
#include "mailstore/IncomingMail.h"

#include <limits>

#include "base/Decimal.h"
#include "base/Utf8.h"
#include "base/XmlElements.h"
#include "transport/StreamCopy.h"

namespace orv {
namespace {

using Element = tinyxml2::XMLElement;

// A null element, an absent attribute, unparsable text and a value below `min` all give nullopt,
// so callers have one case to test. With min 1, "7" gives 7 and "0" gives nothing.
std::optional<std::int32_t> WholeNumber(const Element* element, const char* name,
                                        std::int32_t min) {
  const char* text = element != nullptr ? element->Attribute(name) : nullptr;
  std::int32_t value = 0;
  if (text == nullptr || !ParseWholeDecimal(std::string_view(text), value) || value < min) {
    return std::nullopt;
  }
  return value;
}

// Keeps an absent attribute apart from an empty one, which gives an engaged optional holding "".
// Unlike in WholeNumber, `element` must not be null.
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
  // These name directories, not files. The name becomes empty, and WriteAttachment then sets no
  // file name property.
  if (last == "." || last == "..") last.clear();
  return Bounded(std::move(last), kMaxFileNameBytes);
}

const PartRecord* PartWithIndex(const Response& response, const Element* element) {
  const auto index = WholeNumber(element, "index", 1);
  if (!index) return nullptr;
  for (const PartRecord& part : response.parts) {
    if (part.index == *index && part.data) return &part;
  }
  return nullptr;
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

// Attachments are described under head and delivered under email, and this joins the two by their
// order attribute. The caller must have checked that head exists.
void ReadAttachments(const Response& response, const Element* email, IncomingMail& mail) {
  const Element* head = email->FirstChildElement("head");
  for (const Element* item = head->FirstChildElement("attachment"); item != nullptr;
       item = item->NextSiblingElement("attachment")) {
    const auto order = WholeNumber(item, "order", 1);
    const auto length = WholeNumber(item, "length", 0);
    // A rejected entry is counted and the loop goes on, so one bad description does not cost the
    // later ones.
    if (!order || !length || mail.attachments.size() >= kMaxAttachments) {
      ++mail.attachmentsLeftOut;
      continue;
    }
    IncomingAttachment attachment;
    attachment.fileName = FileNameOnly(AttributeText(item, "filename"));
    attachment.summary = Bounded(AttributeText(item, "summary"), kMaxSummaryBytes);
    attachment.order = *order;
    attachment.length = *length;
    const std::string orderText = AttributeText(item, "order");
    for (const Element* data = email->FirstChildElement("attachment"); data != nullptr;
         data = data->NextSiblingElement("attachment")) {
      // The order is compared as text, so both elements must spell it alike. The first match ends
      // the search, even when its part has no data.
      if (AttributeText(data, "order") == orderText) {
        attachment.data = PartWithIndex(response, data);
        break;
      }
    }
    mail.attachments.push_back(std::move(attachment));
  }
}

}  // namespace

IncomingMail ReadIncomingMail(const Response& response) {
  IncomingMail mail;
  const Element* root = response.document.FirstChildElement();
  const Element* payload = root != nullptr ? root->FirstChildElement("response") : nullptr;
  const Element* email = payload != nullptr ? payload->FirstChildElement("email") : nullptr;
  if (email == nullptr) return mail;
  mail.identity = WholeNumber(email, "identity", 1);
  const Element* head = email->FirstChildElement("head");
  if (head == nullptr) return mail;
  ReadHead(head, mail);
  const Element* body = email->FirstChildElement("body");
  if (body != nullptr) {
    mail.bodyPart = PartWithIndex(response, body);
    mail.bodyUtf8 = ParseDecimal(AttributeText(body, "charset")) == 1;
  }
  ReadAttachments(response, email, mail);
  return mail;
}

const PartRecord* FirstBinaryPart(const Response& response) {
  for (const PartRecord& part : response.parts) {
    if (part.type == kPartTypeBinary && part.data) return &part;
  }
  return nullptr;
}

Result ReadPartBytes(const PartRecord& part, std::string& bytes) {
  // readExact takes an int, and a greater length would not survive the cast below.
  if (part.length > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) return E_FAIL;
  try {
    // The length comes from the response, so a failed allocation becomes a result code instead of
    // an exception. After a failed read `bytes` still has its full length; only the result tells.
    bytes.assign(part.length, '\0');
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (bytes.empty()) return S_OK;
  return readExact(*part.data, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace orv

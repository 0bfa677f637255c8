// The `email` element both ways: read from the responses of the mail
// fetches into the records the mail writer stores, and written into the
// send request from the record the mail reader gives, with the binary parts
// that carry the body and attachment data.
#pragma once

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "config/Settings.h"
#include "events/PartRecord.h"
#include "events/Response.h"
#include "mailstore/IncomingMail.h"
#include "mailstore/OutgoingMail.h"
#include "platform/ResultCodes.h"

namespace orv {

// Byte bounds of the texts a send request carries; each is cut at a
// character boundary.
constexpr std::size_t kSendSubjectBytes = 511;
constexpr std::size_t kSendAddressBytes = 255;  // names and addresses

// Reads mxml/response/email of `response` with the data of the parts it
// names; the threading headers, the attachment types and the zone of the
// time as the one to show only when the service offers them (`offered`). A response without `email`
// gives a mail without head; a part that cannot be read fails the reading with its code.
Result ReadIncomingMail(const Response& response, const ServiceExtensions& offered,
                        IncomingMail& mail);

// The first binary part of a body answer as a body piece (the charset of
// email/body says how it is encoded). MAPI_E_NOT_FOUND without one.
Result ReadBodyPiece(const Response& response, BodyPiece& piece);

// The data of the first binary part of an attachment answer.
// MAPI_E_NOT_FOUND without one.
Result ReadAttachmentPiece(const Response& response, std::string& bytes);

// Fills `email` with `head` (account, time, subject, from, to, cc and bcc
// when not empty, messageid when the service takes it (`offered`),
// inreplyto, references and replyto when not empty and the service takes
// headers; its `body` and `attachment` elements, these with the type when
// the service takes headers), `body` and one
// `attachment` per attachment of `mail`, sent from `account`; `parts` gets
// the body (index 1) and the attachment data (2, 3, ...), each with its
// real length. The recipients' names and addresses are trimmed of blanks.
Result WriteOutgoingMail(tinyxml2::XMLElement* email, std::vector<PartRecord>& parts,
                         const MailAccount& account, const OutgoingMail& mail,
                         const ServiceExtensions& offered);

}  // namespace orv

// The requests for the rest of a received mail, as the listener posts them
// for the user's asking and for the downloads it resumes: the body from the
// bytes it holds, an attachment's next piece from the bytes it holds. And
// the back-off of a download that ended before it was complete: it is not
// asked for again until its retry time, which grows with each such end.
#pragma once

#include <cstdint>
#include <vector>

#include "events/IEventReporter.h"
#include "platform/ResultCodes.h"
#include "platform/Time.h"
#include "store/EntryId.h"
#include "store/IMessage.h"

namespace orv {

// Posts the body fetch of a received mail from the UTF-8 length of the body
// it holds to the announced length, and takes the download mark off its
// attachments (the rest of a mail does not bring its attachments). Nothing
// is posted (0, with a log line) when there is nothing more to fetch.
[[nodiscard]] Result PostBodyFetch(IMessage& message, const EntryId& id, IEventReporter& reporter);

// Posts the first piece of attachment `attach` (order `order`) of message
// `id` from the bytes it holds; `progress` shows the download's progress.
// Nothing is posted (0) when the mail has no service number or the
// attachment is complete.
[[nodiscard]] Result PostAttachmentFetch(IMessage& message, IAttach& attach, std::int32_t order,
                                         const EntryId& id, bool progress,
                                         IEventReporter& reporter);

// Whether the download of `object` (the message for its body, else the
// attachment) ended unfinished and its retry time has not come at `now`.
bool WaitsForRetry(IMapiProp& object, FileTime now);

// The values that record one more unfinished end of the download of
// `object` at `now`: the count and the retry time 1, 2, 5, 10 and 30
// minutes after it, then an hour.
std::vector<PropValue> UnfinishedDownloadValues(IMapiProp& object, FileTime now);

// The values that forget the unfinished ends of `object`, or none when it
// has none: a request the user withdraws, and makes again, is asked for at
// once.
std::vector<PropValue> ForgottenFailureValues(IMapiProp& object);

}  // namespace orv

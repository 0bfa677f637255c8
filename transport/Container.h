// The SM container: the binary body of every request and response.
//
//   "SM", reserved u32 (0), part count N u32, total u32 (10 x N + data bytes)
//   then N parts: type u16, compressed u16, reserved u16, length u32, data
//
// All integers are big-endian. Part 0 is the `mxml` document (type 1);
// further parts are binary data (type 3), optionally a zlib stream.
#pragma once

#include <tinyxml2.h>

#include <memory>
#include <vector>

#include "base/IReader.h"
#include "base/IWriter.h"
#include "events/PartRecord.h"
#include "events/Request.h"
#include "events/Response.h"
#include "transport/StreamBuffer.h"

namespace orv {

// No limit on the size of a container that is written.
constexpr std::int64_t kUnlimitedBody = -1;

// Prints `document` compactly into a new part 0 (type 1), adds it in front
// of `parts` and writes the container for all parts into a new `body`
// (2048-byte blocks). The parts' readers are consumed. 0 on success;
// otherwise `body` is null and the code of writeContainer (or E_OUTOFMEMORY)
// is returned. With a `maxBodyBytes` of 0 or more, a container that would
// be larger is refused with E_FAIL and a log line, before a part's data is
// read.
Result serialiseContainer(tinyxml2::XMLDocument& document, std::vector<PartRecord>& parts,
                          std::unique_ptr<StreamBuffer>& body,
                          std::int64_t maxBodyBytes = kUnlimitedBody);

// serialiseContainer for a request: its document and its binary parts.
Result serialiseRequest(Request& request, std::unique_ptr<StreamBuffer>& body,
                        std::int64_t maxBodyBytes = kUnlimitedBody);

// The size serialiseRequest would give `request` from the recorded lengths
// (a compressed part counts as its plain length), without reading a part.
std::int64_t plannedRequestSize(const Request& request);

// Writes the container for `parts`, in index order. The indices must be
// 0 .. N-1, each once, and every type 1, 2 or 3. A plain part copies exactly
// `length` bytes of its data; a compressed one deflates exactly `length`
// bytes and records the compressed size; data beyond `length` is not read.
// 0, or E_FAIL (with a log line) when the parts are inconsistent, a reader
// ends early or fails, or the writer fails.
Result writeContainer(IWriter& writer, std::vector<PartRecord>& parts);

// Parses a container into `response`: the document from the type-1 part,
// every type-3 part (inflated and checked when compressed) as a record with
// a StreamBuffer, other types skipped. Sets `response.result` to the
// `errorcode` of <mxml><response>, or 0. Unreadable input (no "SM", short
// data, a size beyond the limits of Limits.h, a part that does not inflate,
// no `mxml`) gives E_FAIL, a log line naming the fault, `response.result` =
// E_WRONG_RESPONSE and no document or parts.
Result readContainer(IReader& reader, Response& response);

}  // namespace orv

// The reading half of Container.h. Every size read from the input is
// checked against the limits before anything is allocated, and data is read
// in pieces, so a claimed length never becomes an allocation of that size:
// a length larger than the bytes present ends in a short read.
#include <new>
#include <string>

#include "base/Decimal.h"
#include "base/Log.h"
#include "transport/BigEndian.h"
#include "transport/Compression.h"
#include "transport/Container.h"
#include "transport/DocumentBudget.h"
#include "transport/Limits.h"
#include "transport/StreamCopy.h"

namespace orv {
namespace {

// Block size of the StreamBuffer that holds a binary part.
constexpr int kPartBlock = 2048;
// Largest step by which the document text grows while it is read.
constexpr std::uint32_t kReadPiece = 64 * 1024;

// One part header in wire order, 2 + 2 + 2 + 4 = 10 bytes. It is read field by field, so padding
// in the struct does not matter.
struct PartHeader {
  std::uint16_t type = 0;
  std::uint16_t compressed = 0;
  std::uint16_t reserved = 0;
  std::uint32_t length = 0;
};

// The two bytes that are not "SM", shown as text; control bytes as '.'.
std::string Printable(const char* bytes, int count) {
  std::string text(bytes, static_cast<std::size_t>(count));
  for (char& c : text) {
    // The cast keeps bytes from 0x80 up unchanged; as signed chars they would be negative and turn
    // into dots. The bytes 0x01 'A' become ".A".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  }
  return text;
}

// Parses one container from front to back. Run calls ReadAll, which reads the header and then the
// parts in order; a part has to consume exactly its own bytes, because the next header starts
// right behind them. Make a new object for each container, since `decoded_` is not reset.
class ContainerReader {
 public:
  ContainerReader(IReader& reader, Response& response) : reader_(reader), response_(response) {}

  Result Run() {
    const Result result = ReadAll();
    if (result != S_OK) {
      // Cleanup sits here alone, so the steps below can return at the first fault and leave
      // half-filled parts behind.
      response_.parts.clear();
      response_.document.Clear();
      response_.result = result == E_OUTOFMEMORY ? E_OUTOFMEMORY : E_WRONG_RESPONSE;
    }
    return result;
  }

 private:
  Result Fault(const char* what) {
    logText(what);
    return E_FAIL;
  }
  Result PartFault(const char* what, std::uint32_t part) {
    logNumber(what, part);
    return E_FAIL;
  }

  Result ReadAll() {
    std::uint32_t count = 0;
    if (ReadHeader(count) != S_OK) return E_FAIL;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (ReadPart(i) != S_OK) return E_FAIL;
    }
    // Still empty when no part had type 1, for instance with a part count of 0.
    const tinyxml2::XMLElement* mxml = response_.document.FirstChildElement("mxml");
    if (mxml == nullptr) return Fault("SM container: response without an mxml document");
    response_.result = S_OK;
    const tinyxml2::XMLElement* answer = mxml->FirstChildElement("response");
    const char* code = answer != nullptr ? answer->Attribute("errorcode") : nullptr;
    // A non-zero errorcode is the answer of a readable response, so it goes into `result` while
    // this method still returns S_OK.
    if (code != nullptr) response_.result = ParseDecimal(code);
    return S_OK;
  }

  Result ReadHeader(std::uint32_t& count) {
    char magic[2] = {0, 0};
    int have = 0;
    // A reader may deliver one byte at a time. `have` also tells the log how many bytes there are
    // to show, 0 to 2.
    while (have < 2) {
      const int got = reader_.Read(magic + have, 2 - have);
      if (got <= 0) break;
      have += got;
    }
    if (have < 2 || magic[0] != 'S' || magic[1] != 'M') {
      logPair("错误的response", Printable(magic, have));
      return E_FAIL;
    }
    std::uint32_t reserved = 0;
    std::uint32_t total = 0;
    // `reserved` and `total` are read to get past them; the part count and the part lengths steer
    // the parsing.
    if (readU32(reader_, reserved) != S_OK || readU32(reader_, count) != S_OK ||
        readU32(reader_, total) != S_OK) {
      return Fault("SM container: header truncated");
    }
    // Checked before the first part is read, so a huge count does not start the loop.
    if (count > kMaxPartCount) return PartFault("SM container: too many parts: ", count);
    return S_OK;
  }

  Result ReadPart(std::uint32_t index) {
    PartHeader header;
    if (readU16(reader_, header.type) != S_OK || readU16(reader_, header.compressed) != S_OK ||
        readU16(reader_, header.reserved) != S_OK || readU32(reader_, header.length) != S_OK) {
      return PartFault("SM container: part header truncated, part ", index);
    }
    // A second part of type 1 would be parsed into the same document and replace the first.
    if (header.type == kPartTypeXml) return ReadDocument(header, index);
    if (header.type == kPartTypeBinary) return ReadBinary(header, index);
    logNumber("SM container: skipped a part of unknown type ", header.type);
    return Skip(header.length, index);
  }

  // Room left in the decoded-data budget; a part larger than it is refused
  // before anything is read or allocated.
  bool Fits(std::int64_t length) const { return length <= kMaxDecodedBytes - decoded_; }

  Result ReadDocument(const PartHeader& header, std::uint32_t index) {
    if (!Fits(header.length) || header.length > kMaxDocumentBytes)
      return PartFault("SM container: part exceeds the size limit, part ", index);
    std::string text;
    std::uint32_t left = header.length;
    while (left > 0) {
      // A length of 150000 is read as 65536, 65536 and 18928 bytes.
      const std::uint32_t piece = left < kReadPiece ? left : kReadPiece;
      const std::size_t at = text.size();
      text.resize(at + piece);
      if (readExact(reader_, text.data() + at, static_cast<int>(piece)) != S_OK) {
        return PartFault("SM container: part shorter than its length, part ", index);
      }
      left -= piece;
    }
    // The document draws on the same budget as the binary parts that follow it.
    decoded_ += header.length;
    std::string fault;
    // Has to come before Parse, so that a text over the budget is refused before tinyxml2 builds
    // its tree.
    if (!WithinDocumentBudget(text, ResponseDocumentBudget(), fault)) {
      logPair("SM container: ", fault);
      return E_FAIL;
    }
    response_.document.Parse(text.data(), text.size());
    if (response_.document.Error() || response_.document.FirstChildElement("mxml") == nullptr) {
      return Fault("SM container: response without an mxml document");
    }
    return S_OK;
  }

  Result ReadBinary(const PartHeader& header, std::uint32_t index) {
    PartRecord record;
    record.type = kPartTypeBinary;
    record.index = static_cast<std::uint16_t>(index);
    auto data = std::make_unique<StreamBuffer>(kPartBlock);
    // Exactly 1 means a zlib stream; other values are copied as they stand.
    const Result result = header.compressed == 1 ? Inflate(header, index, *data, record)
                                                 : CopyPlain(header, index, *data, record);
    if (result != S_OK) return result;
    // Checked before the record joins the response, so a buffer that reports a failure is not
    // handed on.
    if (data->Status() != S_OK) return E_OUTOFMEMORY;
    record.data = std::move(data);
    response_.parts.push_back(std::move(record));
    return S_OK;
  }

  Result CopyPlain(const PartHeader& header, std::uint32_t index, StreamBuffer& data,
                   PartRecord& record) {
    if (!Fits(header.length))
      return PartFault("SM container: part exceeds the size limit, part ", index);
    // Reads exactly `length` bytes, which leaves the reader at the next part header.
    if (copyCount(data, reader_, header.length) != S_OK) {
      return PartFault("SM container: part shorter than its length, part ", index);
    }
    decoded_ += header.length;
    record.length = header.length;
    return S_OK;
  }

  Result Inflate(const PartHeader& header, std::uint32_t index, StreamBuffer& data,
                 PartRecord& record) {
    std::int64_t inflated = 0;
    // The header's length counts packed bytes and says nothing about the output, so the remaining
    // budget is passed as the limit. With 60 bytes decoded and a maximum of 100, the part may
    // inflate to 40.
    switch (inflatePart(reader_, header.length, data, kMaxDecodedBytes - decoded_, inflated)) {
      case InflateOutcome::kOk:
        break;
      case InflateOutcome::kShortInput:
        return PartFault("SM container: part shorter than its length, part ", index);
      case InflateOutcome::kTooLarge:
        return PartFault("SM container: compressed part inflates beyond the limit, part ", index);
      case InflateOutcome::kNoMemory:
      case InflateOutcome::kWriteFailed:
        return E_OUTOFMEMORY;
      case InflateOutcome::kCorrupt:
      case InflateOutcome::kIncomplete:
        return PartFault("SM container: compressed part does not inflate, part ", index);
    }
    decoded_ += inflated;
    // The record carries the inflated size, which is what `data` holds, not the length from the
    // header.
    record.length = static_cast<std::uint32_t>(inflated);
    return S_OK;
  }

  // Consumes the data of a part that is not kept.
  Result Skip(std::uint32_t length, std::uint32_t index) {
    char piece[512];
    std::uint32_t left = length;
    while (left > 0) {
      // A length of 1300 is consumed as 512, 512 and 276 bytes. Skipped data does not count
      // towards `decoded_`.
      const int want =
          left < sizeof(piece) ? static_cast<int>(left) : static_cast<int>(sizeof(piece));
      if (readExact(reader_, piece, want) != S_OK) {
        return PartFault("SM container: part shorter than its length, part ", index);
      }
      left -= static_cast<std::uint32_t>(want);
    }
    return S_OK;
  }

  IReader& reader_;
  Response& response_;
  // Bytes kept so far: document, plain and inflated data. Each addition follows a check against
  // the rest of the budget, so it stays within kMaxDecodedBytes and the subtraction in Fits does
  // not go negative.
  std::int64_t decoded_ = 0;
};

}  // namespace

Result readContainer(IReader& reader, Response& response) {
  try {
    return ContainerReader(reader, response).Run();
  } catch (const std::bad_alloc&) {
    // The exception bypassed the cleanup in Run, so the parts and document read so far are dropped
    // here.
    response.parts.clear();
    response.document.Clear();
    response.result = E_OUTOFMEMORY;
    return E_OUTOFMEMORY;
  }
}

}  // namespace orv

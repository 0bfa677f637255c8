// The writing half of Container.h.
#include <algorithm>
#include <new>

#include "base/Log.h"
#include "transport/BigEndian.h"
#include "transport/Compression.h"
#include "transport/Container.h"
#include "transport/StreamCopy.h"

namespace orv {
namespace {

// Turns part records into one SM container, and a document plus its parts into a request body.
// serialiseContainer prints the document as part 0, checks the planned size and passes all parts
// to writeContainer, which checks indices and types before WriteOrdered writes anything. Because
// sizes precede data in the format, compressed parts are first deflated into memory, while plain
// parts are copied straight from their readers.
constexpr int kDocumentBlock = 1024;
constexpr int kBodyBlock = 2048;
// 2 for "SM" plus three u32 fields, 2 + 3 x 4 = 14; must match what WriteContainerHeader writes.
constexpr std::uint32_t kContainerHeaderBytes = 14;
// Three u16 fields and one u32, 3 x 2 + 4 = 10, as written by WriteHeaderFields.
constexpr std::uint32_t kPartHeaderBytes = 10;

Result Fault(const char* what) {
  logText(what);
  return E_FAIL;
}

// Part records in index order, or empty when the indices are not 0 .. N-1.
std::vector<PartRecord*> InIndexOrder(std::vector<PartRecord>& parts) {
  std::vector<PartRecord*> ordered(parts.size(), nullptr);
  for (PartRecord& part : parts) {
    // N records with distinct indices below N must fill every slot, so no null remains in the
    // result. With three parts indexed 0, 2, 2 the second 2 finds its slot taken.
    if (part.index >= ordered.size() || ordered[part.index] != nullptr) return {};
    ordered[part.index] = &part;
  }
  return ordered;
}

bool HasKnownType(const PartRecord& part) { return part.type >= 1 && part.type <= 3; }

Result CompressPart(PartRecord& part, std::unique_ptr<StreamBuffer>& packed) {
  packed = std::make_unique<StreamBuffer>(kBodyBlock);
  if (part.data == nullptr)
    return part.length == 0 ? S_OK : Fault("SM container: part without data");
  if (deflatePart(*part.data, part.length, *packed) != S_OK || packed->Status() != S_OK) {
    return Fault("SM container: a compressed part could not be written");
  }
  return S_OK;
}

Result WritePlainData(IWriter& writer, PartRecord& part) {
  // A missing reader is accepted only for a part of length 0, which has nothing to copy.
  if (part.length == 0 && part.data == nullptr) return S_OK;
  if (part.data == nullptr) return Fault("SM container: part without data");
  return copyCount(writer, *part.data, part.length) == S_OK
             ? S_OK
             : Fault("SM container: part data shorter than its length or not written");
}

Result WriteHeaderFields(IWriter& writer, std::uint16_t type, std::uint16_t compressed,
                         std::uint32_t length) {
  if (writeU16(writer, type) != S_OK || writeU16(writer, compressed) != S_OK ||
      writeU16(writer, 0) != S_OK || writeU32(writer, length) != S_OK) {
    return Fault("SM container: writer failed");
  }
  return S_OK;
}

Result WritePart(IWriter& writer, PartRecord& part, StreamBuffer* packed) {
  if (packed != nullptr) {
    // The cast cannot cut the size: WriteContainerHeader has already refused a total above 32
    // bits, and this size is part of that total.
    const auto size = static_cast<std::uint32_t>(packed->size());
    if (WriteHeaderFields(writer, part.type, 1, size) != S_OK) return E_FAIL;
    return copyAll(writer, *packed) == static_cast<std::int64_t>(size)
               ? S_OK
               : Fault("SM container: writer failed");
  }
  if (WriteHeaderFields(writer, part.type, 0, part.length) != S_OK) return E_FAIL;
  return WritePlainData(writer, part);
}

Result WriteContainerHeader(IWriter& writer, std::uint32_t count, std::uint64_t total) {
  // The sum is kept in 64 bits so that an overflow of the u32 field is seen here instead of
  // wrapping.
  if (total > 0xFFFFFFFFu) return Fault("SM container: larger than 4 GB");
  if (writer.Write("SM", 2) != 2 || writeU32(writer, 0) != S_OK ||
      writeU32(writer, count) != S_OK ||
      writeU32(writer, static_cast<std::uint32_t>(total)) != S_OK) {
    return Fault("SM container: writer failed");
  }
  return S_OK;
}

Result WriteOrdered(IWriter& writer, const std::vector<PartRecord*>& ordered) {
  // Compressed parts are packed first: the total counts their packed size.
  std::vector<std::unique_ptr<StreamBuffer>> packed(ordered.size());
  // Covers part headers and data but not the 14-byte container header: two plain parts of 100 and
  // 50 bytes give 20 + 150 = 170 in a container of 184 bytes.
  std::uint64_t total = kPartHeaderBytes * ordered.size();
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (ordered[i]->compressed != 0) {
      if (CompressPart(*ordered[i], packed[i]) != S_OK) return E_FAIL;
      total += static_cast<std::uint64_t>(packed[i]->size());
    } else {
      total += ordered[i]->length;
    }
  }
  const auto count = static_cast<std::uint32_t>(ordered.size());
  if (WriteContainerHeader(writer, count, total) != S_OK) return E_FAIL;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (WritePart(writer, *ordered[i], packed[i].get()) != S_OK) return E_FAIL;
    // Frees each packed copy once written, so memory shrinks as the output grows.
    packed[i].reset();
  }
  return S_OK;
}

}  // namespace

Result writeContainer(IWriter& writer, std::vector<PartRecord>& parts) {
  try {
    const std::vector<PartRecord*> ordered = InIndexOrder(parts);
    // InIndexOrder reports bad indices as an empty result, so a size mismatch means failure; an
    // empty part list passes.
    if (ordered.size() != parts.size()) return Fault("SM container: part indices are not 0..N-1");
    if (!std::all_of(parts.begin(), parts.end(), HasKnownType)) {
      return Fault("SM container: part type is not 1, 2 or 3");
    }
    return WriteOrdered(writer, ordered);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

namespace {

Result PrintDocumentPart(tinyxml2::XMLDocument& document, PartRecord& part) {
  tinyxml2::XMLPrinter printer(nullptr, /*compact=*/true);
  document.Print(&printer);
  const int length = printer.CStrSize() - 1;  // without the terminating zero
  auto text = std::make_unique<StreamBuffer>(kDocumentBlock);
  if (text->Write(printer.CStr(), length) != length) return E_OUTOFMEMORY;
  part.type = kPartTypeXml;
  part.compressed = 0;
  part.reserved = 0;
  part.length = static_cast<std::uint32_t>(length);
  part.index = 0;
  part.data = std::move(text);
  return S_OK;
}

// The container's size from the recorded lengths, before any data is read
// (a compressed part counts as its plain length; its packed size is checked
// once it is known).
std::int64_t PlannedSize(const std::vector<PartRecord>& parts) {
  // A 200-byte document and a 1000-byte part give 14 + 210 + 1010 = 1234.
  std::int64_t size = kContainerHeaderBytes;
  for (const PartRecord& part : parts) size += kPartHeaderBytes + std::int64_t{part.length};
  return size;
}

bool WithinLimit(std::int64_t size, std::int64_t maxBodyBytes) {
  // A negative limit means none, and a size equal to the limit still passes.
  if (maxBodyBytes < 0 || size <= maxBodyBytes) return true;
  logNumber("SM container: larger than the request limit, bytes ", size);
  return false;
}

}  // namespace

std::int64_t plannedRequestSize(const Request& request) {
  tinyxml2::XMLPrinter printer(nullptr, /*compact=*/true);
  request.document.Print(&printer);
  // The document is not yet among the parts, so its header and text are added here. After
  // serialiseContainer has inserted it, this sum would count it twice.
  return PlannedSize(request.parts) + kPartHeaderBytes + (printer.CStrSize() - 1);
}

Result serialiseContainer(tinyxml2::XMLDocument& document, std::vector<PartRecord>& parts,
                          std::unique_ptr<StreamBuffer>& body, std::int64_t maxBodyBytes) {
  body.reset();
  try {
    PartRecord documentPart;
    if (PrintDocumentPart(document, documentPart) != S_OK) return E_OUTOFMEMORY;
    // The record stays in the caller's vector, even on failure. The caller's own parts must
    // therefore be indexed from 1, and a second call with the same vector is refused for a
    // duplicate index 0.
    parts.insert(parts.begin(), std::move(documentPart));
    if (!WithinLimit(PlannedSize(parts), maxBodyBytes)) return E_FAIL;
    auto written = std::make_unique<StreamBuffer>(kBodyBlock);
    const Result result = writeContainer(*written, parts);
    if (result != S_OK) return result;
    if (written->Status() != S_OK) return E_OUTOFMEMORY;
    // Checked again because deflate can make incompressible data slightly larger than the plain
    // length used in the plan.
    if (!WithinLimit(written->size(), maxBodyBytes)) return E_FAIL;
    // Handed over only after every check, so body stays null on each failure path.
    body = std::move(written);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

Result serialiseRequest(Request& request, std::unique_ptr<StreamBuffer>& body,
                        std::int64_t maxBodyBytes) {
  return serialiseContainer(request.document, request.parts, body, maxBodyBytes);
}

}  // namespace orv

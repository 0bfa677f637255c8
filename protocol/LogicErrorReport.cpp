#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SettingsLogics.h"
#include "transport/FileReader.h"
#include "transport/StreamBuffer.h"

namespace orv {

namespace {

constexpr OutcomeTexts kTexts{"提交错误报告成功", "提交错误报告失败"};
constexpr int kCopyPiece = 512;
constexpr int kCopyBlock = 2048;
// The log's own sink keeps it near 100 KiB; a file far beyond that is not
// ours to send, and would not fit the container's counts.
constexpr std::int64_t kMaxLogBytes = 8 * 1024 * 1024;

// The log as far as it was written when the copy began: other threads go
// on appending while it is read, and what they add later is not part of
// this report. A missing or unreadable log gives an empty copy.
Result CopyLog(const std::string& path, StreamBuffer& copy) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return S_OK;
  if (info.st_size > kMaxLogBytes) return E_FAIL;
  FileReader file(path);
  if (file.Status() != S_OK) return S_OK;
  std::int64_t left = info.st_size;
  char piece[kCopyPiece];
  while (left > 0) {
    const int read = file.Read(piece, static_cast<int>(std::min<std::int64_t>(left, kCopyPiece)));
    if (read <= 0) break;  // emptied or failed meanwhile: what was read stays
    if (copy.Write(piece, read) != read) return E_OUTOFMEMORY;
    left -= read;
  }
  return S_OK;
}

}  // namespace

Result LogicErrorReport::Build(Request& request) {
  const std::string path = context_.programDirectory + "log.txt";
  auto copy = std::make_unique<StreamBuffer>(kCopyBlock);
  if (copy->Status() != S_OK) return E_OUTOFMEMORY;
  const Result copied = CopyLog(path, *copy);
  if (copied != S_OK) return copied;
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  PartRecord part;
  part.type = kPartTypeBinary;
  part.index = 1;
  part.length = static_cast<std::uint32_t>(copy->size());
  part.data = std::move(copy);
  tinyxml2::XMLElement* report = AppendElement(type, "errorreport");
  report->SetAttribute("filename", path.c_str());
  report->SetAttribute("describe", event_.description.c_str());
  report->SetAttribute("errortype", event_.errorType);
  report->SetAttribute("index", part.index);
  report->SetAttribute("length", part.length);
  request.parts.push_back(std::move(part));
  return S_OK;
}

Result LogicErrorReport::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  return SucceedWith(event_, kTexts);
}

}  // namespace orv

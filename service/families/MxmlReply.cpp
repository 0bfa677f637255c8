#include "service/families/MxmlReply.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "transport/Container.h"

namespace orv::service {
namespace {

// A part's data, read once by the container writer.
class StringReader final : public IReader {
 public:
  explicit StringReader(std::string data) : data_(std::move(data)) {}
  int Read(void* buffer, int length) override {
    const std::size_t count = std::min(static_cast<std::size_t>(length), data_.size() - at_);
    std::memcpy(buffer, data_.data() + at_, count);
    at_ += count;
    return static_cast<int>(count);
  }
  Result Status() override { return S_OK; }

 private:
  std::string data_;
  std::size_t at_ = 0;
};

}  // namespace

MxmlReply::MxmlReply() {
  tinyxml2::XMLDocument& document = message_.document;
  tinyxml2::XMLElement* root = document.NewElement("mxml");
  root->SetAttribute("version", "2.0");
  document.InsertEndChild(root);
  response_ = document.NewElement("response");
  root->InsertEndChild(response_);
  SetErrorCode(S_OK);
}

tinyxml2::XMLElement* MxmlReply::AddText(const char* name, std::string_view text) {
  tinyxml2::XMLElement* element = AddElement(name);
  element->SetText(std::string(text).c_str());
  return element;
}

tinyxml2::XMLElement* MxmlReply::AddElement(const char* name) {
  tinyxml2::XMLElement* element = message_.document.NewElement(name);
  response_->InsertEndChild(element);
  return element;
}

std::uint16_t MxmlReply::AddPart(std::string data) {
  PartRecord part;
  part.type = kPartTypeBinary;
  part.length = static_cast<std::uint32_t>(data.size());
  part.index = static_cast<std::uint16_t>(message_.parts.size() + 1);
  part.data = std::make_unique<StringReader>(std::move(data));
  message_.parts.push_back(std::move(part));
  return message_.parts.back().index;
}

void MxmlReply::SetErrorCode(Result code) { response_->SetAttribute("errorcode", code); }

Result MxmlReply::Serialise(std::string& body) {
  std::unique_ptr<StreamBuffer> buffer;
  const Result written = serialiseRequest(message_, buffer);
  if (written != S_OK) return written;
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(buffer->size()));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!bytes.empty() && buffer->Read(bytes.data(), static_cast<int>(bytes.size())) !=
                            static_cast<int>(bytes.size())) {
    return E_FAIL;
  }
  body = std::move(bytes);
  return S_OK;
}

}  // namespace orv::service

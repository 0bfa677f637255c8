#include "store/MimeParts.h"

#include <algorithm>
#include <string_view>

#include "store/GObjectPtr.h"

namespace orv::mime {
namespace {

std::string ContentOf(GMimeStream* memory) {
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  return std::string(reinterpret_cast<const char*>(array->data), array->len);
}

}  // namespace

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
  GMimeContentType* contentType = g_mime_object_get_content_type(object);
  return contentType != nullptr && g_mime_content_type_is_type(contentType, type, subtype);
}

bool IsAttachment(GMimeObject* object) {
  const char* disposition = g_mime_object_get_disposition(object);
  return disposition != nullptr && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

std::string MimeTypeOf(GMimeObject* object) {
  gchar* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
  std::string text = type != nullptr ? type : "application/octet-stream";
  g_free(type);
  return text;
}

GMimeObject* ForwardedMailPart(GMimeStream* data, const std::string& fileName) {
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(data));
  GPtr<GMimeMessage> inner(g_mime_parser_construct_message(parser.get(), nullptr));
  if (!inner) return nullptr;
  GMimeMessagePart* part = g_mime_message_part_new_with_message("rfc822", inner.get());
  g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
  if (!fileName.empty()) {
    g_mime_object_set_content_disposition_parameter(GMIME_OBJECT(part), "filename",
                                                    fileName.c_str());
  }
  return GMIME_OBJECT(part);
}

void LabelUtf8Text(GMimePart* part, std::string_view data) {
  GMimeObject* object = GMIME_OBJECT(part);
  if (!IsType(object, "text", "*")) return;
  const bool ascii = std::all_of(data.begin(), data.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || !g_utf8_validate(data.data(), static_cast<gssize>(data.size()), nullptr)) return;
  g_mime_object_set_content_type_parameter(object, "charset", "utf-8");
}

std::string Decoded(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  GPtr<GMimeStream> memory(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, memory.get());
  return ContentOf(memory.get());
}

std::optional<std::string> Written(GMimeObject* object) {
  GPtr<GMimeStream> memory(g_mime_stream_mem_new());
  if (g_mime_object_write_to_stream(object, nullptr, memory.get()) < 0) return std::nullopt;
  return ContentOf(memory.get());
}

}  // namespace orv::mime

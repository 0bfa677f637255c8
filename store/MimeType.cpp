#include "store/MimeType.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>

namespace orv::mime {

bool IsMimeType(std::string_view type) {
  constexpr std::string_view kTokenMarks = "!#$&^_.+-";
  constexpr std::size_t kMaxTypeBytes = 127;
  const std::size_t slash = type.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == type.size() ||
      type.size() > kMaxTypeBytes || type.find('/', slash + 1) != std::string_view::npos) {
    return false;
  }
  return std::all_of(type.begin(), type.end(), [&](char c) {
    return c == '/' || std::isalnum(static_cast<unsigned char>(c)) ||
           kTokenMarks.find(c) != std::string_view::npos;
  });
}

std::string TypeOfFileName(const std::string& fileName) {
  // Without data to look at GLib calls every guess uncertain that data
  // could refine (an .html name among them); the name's type is still the
  // best there is.
  gchar* guessed = g_content_type_guess(fileName.c_str(), nullptr, 0, nullptr);
  std::string type = "application/octet-stream";
  if (guessed != nullptr) {
    gchar* mimeType = g_content_type_get_mime_type(guessed);
    if (mimeType != nullptr && std::string_view(mimeType).find('/') != std::string_view::npos) {
      type = mimeType;
    }
    g_free(mimeType);
  }
  g_free(guessed);
  return type;
}

}  // namespace orv::mime

/*
 * Joins the caller's values into one of two fixed sentences, Chinese for language 0 and otherwise
 * English; both functions get their size text from Kilobytes.
 */
#include "mailstore/MailTexts.h"

namespace orv {
namespace {

constexpr std::int32_t kChinese = 0;

std::string Kilobytes(std::int64_t bytes) {
  // Adding 1023 before the division rounds up: 1 byte and 1024 bytes both give 1 KB, 1025 give 2
  // KB. Zero or a negative count gives 0 KB.
  return std::to_string(bytes <= 0 ? 0 : (bytes + 1023) / 1024) + " KB";
}

}  // namespace

std::string IncompleteBodyMarker(std::int32_t language, std::int64_t missingBytes) {
  const std::string size = Kilobytes(missingBytes);
  if (language == kChinese)
    return "\n[… 还有 " + size + " 未下载 — 给此邮件加旗标即可下载其余部分]\n";
  return "\n[… " + size + " more — flag this mail to download the rest]\n";
}

std::string PendingAttachmentNote(std::int32_t language, const std::string& fileName,
                                  const std::string& contentType, std::int64_t size) {
  const std::string about = contentType + ", " + Kilobytes(size);
  if (language == kChinese) {
    return "附件“" + fileName + "”（" + about + "）尚未下载：给此邮件加旗标即可下载。\n";
  }
  return "The attachment \"" + fileName + "\" (" + about +
         ") has not been downloaded yet: flag this mail to download it.\n";
}

}  // namespace orv

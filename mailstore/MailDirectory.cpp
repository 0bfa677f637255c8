#include "mailstore/MailDirectory.h"

namespace orv {

std::string MailDirectory(const std::string& programDirectory, const SiteSettings& site) {
  return SiteDirectory(programDirectory, site.maildir);
}

}  // namespace orv

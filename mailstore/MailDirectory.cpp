/*
 * Resolves the configured mail directory to a path ending in "/", trying the home directory first,
 * then the program directory.
 */
#include "mailstore/MailDirectory.h"

#include <cstdlib>

namespace orv {

std::string MailDirectory(const std::string& programDirectory, const SiteSettings& site) {
  std::string directory = site.maildir;
  const char* home = std::getenv("HOME");
  if (directory.rfind("~/", 0) == 0 && home != nullptr && *home == '/') {
    // With HOME "/home/u", "~/mail" becomes "/home/u/mail".
    directory = std::string(home) + directory.substr(1);
  } else if (directory.empty() || directory.front() != '/') {
    directory = programDirectory + directory;
  }
  if (directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace orv

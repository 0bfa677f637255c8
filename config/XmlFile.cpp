#include "config/XmlFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "base/Log.h"
#include "platform/AtomicFile.h"

namespace orv {
namespace {

// Moves a file we could not use out of the way, so that the fresh file
// written in its place does not destroy what the user had.
void SetAside(const std::string& dir, const char* name) {
  const std::string keptName = std::string(name) + ".broken";
  if (std::rename((dir + name).c_str(), (dir + keptName).c_str()) == 0) {
    logPair("Settings file could not be read, kept as ", keptName);
  } else {
    logPair("Settings file could not be read and could not be set aside: ", name);
  }
}

}  // namespace

bool FileMissing(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

bool ReadSettingsDocument(const std::string& dir, const char* name,
                          tinyxml2::XMLDocument& document) {
  const std::string path = dir + name;
  if (FileMissing(path)) return false;
  std::string text;
  const bool parsed = ReadWholeFile(path, text, kSettingsFileLimit) &&
                      document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS &&
                      document.RootElement() != nullptr;
  if (!parsed) {
    document.Clear();
    SetAside(dir, name);
  }
  return parsed;
}

std::string PrintDocument(const tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

}  // namespace orv

/*
 * Finds the machine's battery among the entries of a directory and reads its charge from small
 * text attributes. An attribute that cannot be read counts as empty text, and the checks below
 * build on that.
 */
#include "platform/Battery.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/AtomicFile.h"

namespace orv {
namespace {

// The attribute files of the power-supply class are one short line each.
constexpr std::size_t kAttributeLimit = 64;

// The attribute's text without its line end; empty when it cannot be read.
std::string Attribute(const std::string& entry, const char* name) {
  std::string text;
  if (!ReadWholeFile(entry + "/" + name, text, kAttributeLimit)) return "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool PowersTheMachine(const std::string& entry) {
  // An entry without a scope or present attribute passes, since empty text differs from both
  // values; a missing type does not.
  return Attribute(entry, "type") == "Battery" && Attribute(entry, "scope") != "Device" &&
         Attribute(entry, "present") != "0";
}

bool ReadCapacity(const std::string& entry, int& percent) {
  const std::string text = Attribute(entry, "capacity");
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "87" is taken, "87%" stops before the end and is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  if (value < 0 || value > 100) return false;
  percent = value;
  return true;
}

}  // namespace

bool ReadBatteryPercent(const std::string& directory, int& percent) {
  std::vector<std::string> entries;
  std::error_code error;
  std::filesystem::directory_iterator entry(directory, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    entries.push_back(entry->path().string());
  }
  // Directory iteration has no defined order; sorting makes the choice repeatable.
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    // The first match decides: if its capacity is unreadable, later batteries are not tried.
    if (PowersTheMachine(entry)) return ReadCapacity(entry, percent);
  }
  return false;
}

}  // namespace orv

/*
 * Turns card text into parsed lines and builds lines fit for a file. On reading, folded lines are
 * joined first, then each is cut into group, name, parameters and value, and those inside the
 * first card are handed out. Values stay escaped there, so a caller decodes them with
 * UnescapeVCardText, or with SplitVCardValue where a separator has structure. On writing, a value
 * is escaped before the line is put together and folding comes last, because it counts the bytes
 * that reach the file.
 */
#include "pim/VCardLines.h"

#include <algorithm>
#include <cctype>

#include "base/Utf8.h"

namespace orv {

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// A line ends at CR LF, a lone LF or a lone CR. "NOTE:ab", a line end and " cd" come out as the
// single line "NOTE:abcd".
std::vector<std::string> Unfold(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      current += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
      ++i;  // a folded line goes on without its first blank
      continue;
    }
    lines.push_back(std::move(current));
    // A moved-from string has no specified content, so it is emptied before the next line is
    // gathered.
    current.clear();
  }
  // A last line without a line end still counts, while text that ends in one adds no empty line.
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

// Fails on a line without an unquoted colon, which ReadVCardLines then skips. For example,
// item1.TEL;TYPE="work,voice":123 gives group "item1", name "TEL", the parameter TYPE with
// "work,voice" and value "123".
bool ParseLine(const std::string& text, VCardLine& line) {
  // The value starts at the first colon outside a quoted parameter value.
  bool quoted = false;
  std::size_t colon = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string::npos) return false;
  line.raw = text;
  line.value = text.substr(colon + 1);
  const std::string head = text.substr(0, colon);
  std::vector<std::string> parts;
  std::string part;
  quoted = false;
  for (const char c : head) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(std::move(part));
  const std::size_t dot = parts[0].find('.');
  if (dot != std::string::npos) {
    line.group = parts[0].substr(0, dot);
    parts[0] = parts[0].substr(dot + 1);
  }
  line.name = Upper(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t equals = parts[i].find('=');
    if (equals == std::string::npos) {
      // A bare parameter, as in TEL;HOME:123, is stored as TYPE so that HasType finds it like
      // TYPE=HOME.
      line.params.emplace_back("TYPE", parts[i]);
    } else {
      std::string value = parts[i].substr(equals + 1);
      value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
      line.params.emplace_back(Upper(parts[i].substr(0, equals)), value);
    }
  }
  return true;
}

}  // namespace

bool VCardLine::HasType(std::string_view type) const {
  for (const auto& [name, value] : params) {
    if (name != "TYPE") continue;
    for (const std::string& one : SplitVCardValue(value, ',')) {
      if (Upper(one) == type) return true;
    }
  }
  return false;
}

bool ReadVCardLines(std::string_view text, std::vector<VCardLine>& lines) {
  lines.clear();
  bool open = false;
  for (const std::string& unfolded : Unfold(text)) {
    VCardLine line;
    if (!ParseLine(unfolded, line)) continue;
    const std::string value = Upper(line.value);
    if (!open) {
      open = line.name == "BEGIN" && value == "VCARD";
      continue;
    }
    if (line.name == "END" && value == "VCARD") return true;
    lines.push_back(std::move(line));
  }
  // A card that breaks off before its END still succeeds with the lines read so far.
  return open;
}

std::string UnescapeVCardText(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' || next == 'N' ? '\n' : next;
  }
  return out;
}

std::string EscapeVCardText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The CR of a CR LF is dropped, so the pair is written as one \n escape and not as two.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      out += "\\n";
    } else if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> SplitVCardValue(std::string_view value, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // With ';' as separator, "a\;b;c" gives "a;b" and "c", and an empty value gives one empty part,
  // so empty positions keep their place.
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '\\') {
      ++i;
      continue;
    }
    if (i == value.size() || value[i] == separator) {
      parts.push_back(UnescapeVCardText(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

std::string FoldVCardLine(std::string_view line) {
  std::string out;
  std::size_t limit = 75;
  while (line.size() > limit) {
    // At least one byte is taken, so the loop moves on even when no cut is found. An ASCII line of
    // 160 bytes is cut into 75, 74 and 11.
    const std::size_t cut = std::max<std::size_t>(1, Utf8CutBefore(line, limit));
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    limit = 74;  // the blank counts on the folded lines
  }
  out.append(line);
  out += "\r\n";
  return out;
}

}  // namespace orv

#include "protocol/pim/CardWriter.h"

#include <cctype>
#include <cstdio>

#include "platform/AtomicFile.h"

namespace orv {

namespace {

constexpr std::size_t kQuotedLineLimit = 76;
constexpr std::size_t kBase64GroupsPerLine = 16;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool WrittenAsItIs(unsigned char c) {
  return std::isalnum(c) != 0 || c == ' ' || c == '!' || c == '\'' || c == ',' || c == '-' ||
         c == '.' || c == '?';
}

void AppendQuoted(std::string& out, const std::string& text, std::size_t& column) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (column + 3 > kQuotedLineLimit) {
      out += "=\r\n";
      column = 0;
    }
    if (WrittenAsItIs(c)) {
      out += ch;
      column += 1;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", c);
      out += hex;
      column += 3;
    }
    if (c == '\r') {
      out += "=\r\n";
      column = 0;
    }
  }
}

void AppendBase64(std::string& out, const std::string& bytes) {
  std::size_t groups = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3, ++groups) {
    if (groups % kBase64GroupsPerLine == 0) out += "\r\n    ";
    const std::size_t left = bytes.size() - i;
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  if (groups > 0) out += "\r\n";
}

void AppendObject(std::string& out, const CardObject& object);

void AppendProperty(std::string& out, const CardProperty& property) {
  const std::size_t start = out.size();
  if (!property.group.empty()) out += property.group + ".";
  bool first = true;
  for (const std::string& word : property.words) {
    if (word.empty()) continue;
    if (!first) out += ';';
    out += word;
    first = false;
  }
  out += ':';
  std::size_t column = out.size() - start;
  switch (property.encoding) {
    case CardEncoding::kObject:
      if (property.nested) AppendObject(out, *property.nested);
      return;
    case CardEncoding::kBase64:
      AppendBase64(out, ValueText(property, 0));
      break;
    case CardEncoding::kQuotedPrintable:
    case CardEncoding::kPlain:
    case CardEncoding::kEightBit:
      for (std::size_t i = 0; i < property.values.size(); ++i) {
        if (i > 0) {
          out += ';';
          ++column;
        }
        if (property.encoding == CardEncoding::kQuotedPrintable) {
          AppendQuoted(out, ValueText(property, i), column);
        } else {
          out += ValueText(property, i);
        }
      }
      break;
  }
  out += "\r\n";
}

void AppendObject(std::string& out, const CardObject& object) {
  out += "BEGIN:" + object.name + "\r\n";
  for (const CardProperty& property : object.properties) AppendProperty(out, property);
  out += "END:" + object.name + "\r\n";
}

}  // namespace

std::string WriteCardText(const CardObject& object) {
  std::string out;
  AppendObject(out, object);
  return out;
}

std::string WriteCardText(const std::vector<CardObject>& chain) {
  std::string out;
  for (const CardObject& object : chain) AppendObject(out, object);
  return out;
}

bool WriteCardFile(const std::string& path, const CardObject& object) {
  return ReplaceFileAtomically(path, WriteCardText(object));
}

}  // namespace orv

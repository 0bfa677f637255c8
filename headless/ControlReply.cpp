#include "headless/ControlReply.h"

#include <cstdio>

namespace orv::control {
namespace {

std::string JsonValue(const Reply::Value& value) {
  return value.quoted ? JsonString(value.text) : value.text;
}

std::string JsonMembers(const std::vector<Reply::Value>& values) {
  std::string out;
  for (const Reply::Value& value : values) {
    out += ", " + JsonString(value.key) + ": " + JsonValue(value);
  }
  return out;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

Reply Reply::Done(std::string message) {
  Reply reply;
  reply.message_ = std::move(message);
  return reply;
}

Reply Reply::Failed(int exitCode, std::string message) {
  Reply reply;
  reply.exitCode_ = exitCode;
  reply.message_ = std::move(message);
  return reply;
}

Reply::Value Reply::TextValue(std::string key, std::string text) {
  return Value{std::move(key), std::move(text), true, ""};
}

Reply::Value Reply::NumberValue(std::string key, std::int64_t number) {
  return Value{std::move(key), std::to_string(number), false, ""};
}

Reply& Reply::Text(std::string key, std::string text, std::string meaning) {
  values_.push_back(Value{std::move(key), std::move(text), true, std::move(meaning)});
  return *this;
}

Reply& Reply::Number(std::string key, std::int64_t number, std::string meaning) {
  values_.push_back(Value{std::move(key), std::to_string(number), false, std::move(meaning)});
  return *this;
}

Reply& Reply::Flag(std::string key, bool on) {
  values_.push_back(Value{std::move(key), on ? "true" : "false", false, ""});
  return *this;
}

Reply& Reply::AddRow(Row row) {
  rows_.push_back(std::move(row));
  return *this;
}

std::string Reply::Render(bool json) const {
  if (json) {
    std::string out = "{\"ok\": " + std::string(exitCode_ == 0 ? "true" : "false") +
                      ", \"code\": " + std::to_string(exitCode_) +
                      ", \"message\": " + JsonString(message_) + JsonMembers(values_);
    if (!rows_.empty()) {
      out += ", \"items\": [";
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::string members = JsonMembers(rows_[i]);
        out += (i == 0 ? "{" : ", {") + members.substr(members.empty() ? 0 : 2) + "}";
      }
      out += "]";
    }
    return out + "}\n";
  }
  std::string out = message_.empty() ? "" : message_ + "\n";
  for (const Value& value : values_) {
    out += value.key + ": " + value.text +
           (value.meaning.empty() ? "" : " (" + value.meaning + ")") + "\n";
  }
  for (const Row& row : rows_) {
    for (std::size_t i = 0; i < row.size(); ++i) out += (i == 0 ? "" : "\t") + row[i].text;
    out += "\n";
  }
  return out;
}

}  // namespace orv::control

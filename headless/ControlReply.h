// The answer of one control command: its exit code, a sentence for people,
// named values and a list of rows, printed as lines or as one JSON object
// for scripts.
//
// Text: the sentence, then "key: value" per value (with its meaning in
// parentheses where it has one), then one line per row with the row's
// values separated by tabs. JSON: {"ok": true|false, "code": N,
// "message": "...", each value under its key, "items": [{...}, ...]}.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::control {

class Reply {
 public:
  struct Value {
    std::string key;
    std::string text;  // the JSON form when `quoted` is false (a number, true or false)
    bool quoted = true;
    std::string meaning;  // shown in text only
  };
  using Row = std::vector<Value>;

  static Reply Done(std::string message = "");
  static Reply Failed(int exitCode, std::string message);

  Reply& Text(std::string key, std::string text, std::string meaning = "");
  Reply& Number(std::string key, std::int64_t number, std::string meaning = "");
  Reply& Flag(std::string key, bool on);
  Reply& AddRow(Row row);

  static Value TextValue(std::string key, std::string text);
  static Value NumberValue(std::string key, std::int64_t number);

  int exitCode() const { return exitCode_; }
  const std::string& message() const { return message_; }
  std::string Render(bool json) const;

 private:
  int exitCode_ = 0;
  std::string message_;
  std::vector<Value> values_;
  std::vector<Row> rows_;
};

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace orv::control

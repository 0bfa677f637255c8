#include "protocol/pim/CardReader.h"

#include <new>

#include "platform/AtomicFile.h"

namespace orv {

namespace {

enum class State {
  kName,
  kNameEscape,
  kPlain,
  kPlainLineEnd,
  kQuoted,
  kQuotedEquals,
  kQuotedHex,
  kQuotedSkip,
  kBase64,
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// One pass over the text, character by character.
class CardParser {
 public:
  bool Feed(std::string_view text) {
    for (const char c : text) {
      if (!Step(c)) return false;
    }
    return true;
  }

  // Completes what is pending; the objects read, or none.
  std::optional<std::vector<CardObject>> Finish() {
    if (state_ == State::kBase64) DecodeBase64Line();
    if (InValue()) CompleteProperty();
    if (objects_.empty()) return std::nullopt;
    return std::move(objects_);
  }

 private:
  bool InValue() const { return state_ != State::kName && state_ != State::kNameEscape; }

  bool Step(char c) {
    switch (state_) {
      case State::kName:
        return StepName(c);
      case State::kNameEscape:
        if (c != ';') return false;
        word_ += c;
        state_ = State::kName;
        return true;
      case State::kPlain:
        StepPlain(c);
        return true;
      case State::kPlainLineEnd:
        // The LF of a CR LF pair belongs to the same line end.
        if (c == '\n' && lineEndWasCr_) {
          lineEndWasCr_ = false;
          return true;
        }
        if (c == ' ') {
          Current() += c;
          state_ = State::kPlain;
          return true;
        }
        CompleteProperty();
        return StepName(c);
      case State::kQuoted:
        StepQuoted(c);
        return true;
      case State::kQuotedEquals:
        if (IsLineEnd(c)) {
          state_ = State::kQuotedSkip;
          return true;
        }
        if (HexDigit(c) < 0) return false;
        high_ = HexDigit(c);
        state_ = State::kQuotedHex;
        return true;
      case State::kQuotedHex:
        if (HexDigit(c) < 0) return false;
        Current() += static_cast<char>(high_ * 16 + HexDigit(c));
        state_ = State::kQuoted;
        return true;
      case State::kQuotedSkip:
        state_ = State::kQuoted;
        return true;
      case State::kBase64:
        return StepBase64(c);
    }
    return false;
  }

  bool StepName(char c) {
    switch (c) {
      case ';':
        words_.push_back(std::move(word_));
        word_.clear();
        return true;
      case '.':
        words_.push_back(std::move(word_));
        word_.clear();
        for (const std::string& word : words_) {
          if (!group_.empty()) group_ += '.';
          group_ += word;
        }
        words_.clear();
        return true;
      case '\\':
        state_ = State::kNameEscape;
        return true;
      case '\r':
      case '\n':
        words_.clear();
        word_.clear();
        group_.clear();
        return true;
      case ':':
        return EndHead();
      default:
        word_ += c;
        return true;
    }
  }

  bool EndHead() {
    words_.push_back(std::move(word_));
    word_.clear();
    property_ = CardProperty{};
    property_.group = std::move(group_);
    group_.clear();
    property_.words = std::move(words_);
    words_.clear();
    property_.values.emplace_back(std::string());
    const auto has = [&](std::string_view needle) {
      for (const std::string& word : property_.words) {
        if (word.find(needle) != std::string::npos) return true;
      }
      return false;
    };
    if (has("ENCODING=QUOTED-PRINTABLE")) {
      property_.encoding = CardEncoding::kQuotedPrintable;
      state_ = State::kQuoted;
    } else if (has("BASE64")) {
      property_.encoding = CardEncoding::kBase64;
      state_ = State::kBase64;
      line_.clear();
    } else if (has("8BIT")) {
      return false;
    } else {
      state_ = State::kPlain;
    }
    return true;
  }

  void StepPlain(char c) {
    if (c == ';') {
      property_.values.emplace_back(std::string());
    } else if (IsLineEnd(c)) {
      state_ = State::kPlainLineEnd;
      lineEndWasCr_ = c == '\r';
    } else {
      Current() += c;
    }
  }

  void StepQuoted(char c) {
    if (c == ';') {
      property_.values.emplace_back(std::string());
    } else if (IsLineEnd(c)) {
      CompleteProperty();
    } else if (c == '=') {
      state_ = State::kQuotedEquals;
    } else {
      Current() += c;
    }
  }

  bool StepBase64(char c) {
    if (IsLineEnd(c)) {
      DecodeBase64Line();
      return true;
    }
    line_ += c;
    if (c != ':' && c != ';') return true;
    // The line is the head of the next property.
    CompleteProperty();
    const std::string again = std::move(line_);
    line_.clear();
    for (const char r : again) {
      if (!Step(r)) return false;
    }
    return true;
  }

  void DecodeBase64Line() {
    std::size_t i = line_.find_first_not_of(' ');
    std::string& bytes = Current();
    for (; i != std::string::npos && i + 4 <= line_.size(); i += 4) {
      std::uint32_t group = 0;
      int padding = 0;
      for (std::size_t k = 0; k < 4; ++k) {
        const char c = line_[i + k];
        if (c == '=') ++padding;
        group = (group << 6) | static_cast<std::uint32_t>(Base64Digit(c));
      }
      const char decoded[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                               static_cast<char>(group)};
      bytes.append(decoded, static_cast<std::size_t>(3 - std::min(padding, 3)));
    }
    line_.clear();
  }

  std::string& Current() { return *property_.values.back(); }

  void CompleteProperty() {
    state_ = State::kName;
    CardProperty property = std::move(property_);
    property_ = CardProperty{};
    const std::string name = property.words.empty() ? std::string() : property.words[0];
    if (!open_) {
      if (!EqualsIgnoringCase(name, "BEGIN")) return;
      objects_.push_back(CardObject{ValueText(property, 0), {}});
      open_ = true;
      return;
    }
    if (EqualsIgnoringCase(name, "END")) {
      open_ = false;
      return;
    }
    objects_.back().properties.push_back(std::move(property));
  }

  State state_ = State::kName;
  std::string group_;
  std::vector<std::string> words_;
  std::string word_;
  CardProperty property_;
  std::string line_;
  int high_ = 0;
  bool lineEndWasCr_ = false;
  bool open_ = false;
  std::vector<CardObject> objects_;
};

}  // namespace

std::optional<std::vector<CardObject>> ReadCardText(std::string_view text) {
  try {
    CardParser parser;
    if (!parser.Feed(text)) return std::nullopt;
    return parser.Finish();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::vector<CardObject>> ReadCardFile(const std::string& path, std::size_t maxBytes) {
  std::string content;
  if (!ReadWholeFile(path, content, maxBytes)) return std::nullopt;
  return ReadCardText(content);
}

}  // namespace orv

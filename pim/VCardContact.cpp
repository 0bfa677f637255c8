/*
 * Turns vCard text into a PimContact and a PimContact back into vCard 3.0 text, keeping the lines
 * the contact has no place for. Take goes through the lines in order, fills the fields and marks
 * each line it used. Reading needs the fields and ignores the marks; writing runs Take over the
 * previous text just for the marks, copies the unmarked lines and has OwnLines write the fields
 * afresh. Both directions share the tables of phones, addresses, emails and single fields, so a
 * change to a table affects reading and writing alike.
 */
#include "pim/VCardContact.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "base/Decimal.h"
#include "pim/VCardLines.h"

namespace orv {

namespace {

// Puts a carriage return before each line feed that lacks one: "a\nb" becomes "a\r\nb", while an
// existing pair is not doubled.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Trailing components may be left out of a value, so an index past the end reads as empty.
std::string Part(const std::vector<std::string>& parts, std::size_t i) {
  return i < parts.size() ? parts[i] : std::string();
}

// Takes both the basic and the extended form and drops a time: "1985-04-12T00:00:00" and
// "19850412" both give the digits 19850412, hence 1985, 4 and 12. A date without a year, such as
// "--0412", has only four digits and gives none.
std::optional<PimDateTime> ParseDate(const std::string& value) {
  std::string digits;
  for (const char c : value) {
    if (c == 'T') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.size() != 8) return std::nullopt;
  PimDateTime d{ParseDecimal(digits.substr(0, 4)),
                ParseDecimal(digits.substr(4, 2)),
                ParseDecimal(digits.substr(6, 2)),
                0,
                0,
                0};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

std::string FormatDate(const PimDateTime& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The telephone kinds: a line's types pick its field; the numbered fields
// take the first and the second line of their kind.
struct Phone {
  // A line fits when it has all of `types` and none of `without`.
  std::vector<const char*> types;
  std::vector<const char*> without;
  std::vector<std::string PimContact::*> fields;
  const char* written;  // the TYPE value of the lines written
};

// The order matters, as Take stops at the first kind that fits: a line typed HOME and CELL is a
// mobile number because CELL stands before HOME.
const std::vector<Phone>& Phones() {
  static const std::vector<Phone> phones{
      {{"CELL"}, {}, {&PimContact::mobileTelephoneNumber}, "CELL"},
      {{"HOME", "FAX"}, {}, {&PimContact::homeFaxNumber}, "HOME,FAX"},
      {{"WORK", "FAX"}, {}, {&PimContact::businessFaxNumber}, "WORK,FAX"},
      {{"CAR"}, {}, {&PimContact::carTelephoneNumber}, "CAR"},
      {{"PAGER"}, {}, {&PimContact::pagerNumber}, "PAGER"},
      {{"X-RADIO"}, {}, {&PimContact::radioTelephoneNumber}, "X-RADIO"},
      {{"HOME"},
       {"FAX"},
       {&PimContact::homeTelephoneNumber, &PimContact::home2TelephoneNumber},
       "HOME,VOICE"},
      {{"WORK"},
       {"FAX"},
       {&PimContact::businessTelephoneNumber, &PimContact::business2TelephoneNumber},
       "WORK,VOICE"},
  };
  return phones;
}

bool Fits(const VCardLine& line, const Phone& phone) {
  for (const char* type : phone.types) {
    if (!line.HasType(type)) return false;
  }
  for (const char* type : phone.without) {
    if (line.HasType(type)) return false;
  }
  return true;
}

struct Single {
  const char* name;
  std::string PimContact::*field;
};
const Single kSingles[] = {
    {"FN", &PimContact::fileAs},
    {"TITLE", &PimContact::jobTitle},
    {"URL", &PimContact::webPage},
    {"NOTE", &PimContact::body},
    {"X-SPOUSE", &PimContact::spouse},
    {"X-CHILDREN", &PimContact::children},
    {"X-OFFICE", &PimContact::officeLocation},
    {"X-ASSISTANT", &PimContact::assistantName},
    {"X-ASSISTANT-TEL", &PimContact::assistantTelephoneNumber},
};

struct Address {
  const char* type;  // null: the other address
  PimAddress PimContact::*field;
};
// The null type matches any line, so it has to stay last, here and in kEmails; placed earlier it
// would take the HOME and WORK lines too.
const Address kAddresses[] = {{"HOME", &PimContact::homeAddress},
                              {"WORK", &PimContact::businessAddress},
                              {nullptr, &PimContact::otherAddress}};

struct Email {
  const char* type;
  std::string PimContact::*field;
};
const Email kEmails[] = {{"WORK", &PimContact::email2Address},
                         {"HOME", &PimContact::email3Address},
                         {nullptr, &PimContact::email1Address}};

// Reads the lines into the contact and marks each line a field took.
void Take(const std::vector<VCardLine>& lines, PimContact& c, std::vector<bool>& taken) {
  taken.assign(lines.size(), false);
  std::vector<std::size_t> phoneCount(Phones().size(), 0);
  bool seen[3] = {false, false, false};
  bool seenEmail[3] = {false, false, false};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const VCardLine& line = lines[i];
    // Every field is set through this, so that a line is marked exactly when its value went into
    // the contact. A line that was read but not marked would be written twice, and one marked but
    // not read would be lost.
    const auto take = [&](const std::function<void()>& apply) {
      apply();
      taken[i] = true;
    };
    if (line.name == "N") {
      const auto parts = SplitVCardValue(line.value, ';');
      // Component 3, the honorific prefix, has no field; PimContactToVCard carries it over
      // separately.
      take([&] {
        c.lastName = Part(parts, 0);
        c.firstName = Part(parts, 1);
        c.middleName = Part(parts, 2);
        c.suffix = Part(parts, 4);
      });
    } else if (line.name == "ORG") {
      const auto parts = SplitVCardValue(line.value, ';');
      // The contact has room for a company and one department. A line with more units is left
      // unmarked, so that the deeper ones are not lost.
      if (parts.size() <= 2)
        take([&] {
          c.companyName = Part(parts, 0);
          c.department = Part(parts, 1);
        });
    } else if (line.name == "CATEGORIES") {
      // Once categories are filled, a further line is not merged in; it stays unmarked and is kept
      // as it is.
      if (!c.categories.empty()) continue;
      take([&] {
        std::string joined;
        for (const std::string& one : SplitVCardValue(line.value, ',')) {
          joined += (joined.empty() ? "" : ",") + one;
        }
        c.categories = joined;
      });
    } else if (line.name == "BDAY" || line.name == "X-ANNIVERSARY" || line.name == "ANNIVERSARY") {
      auto& field = line.name == "BDAY" ? c.birthday : c.anniversary;
      const auto date = ParseDate(line.value);
      // The first readable date wins. A date that does not parse, or a second one, leaves its line
      // unmarked.
      if (date && !field) take([&] { field = date; });
    } else if (line.name == "TEL") {
      for (std::size_t k = 0; k < Phones().size(); ++k) {
        const Phone& phone = Phones()[k];
        if (!Fits(line, phone)) continue;
        // With the kind's fields full, the line stays unmarked: a third HOME number is neither
        // stored nor moved to another kind, since the search ends at the first fit.
        if (phoneCount[k] < phone.fields.size()) {
          take([&] { c.*phone.fields[phoneCount[k]++] = UnescapeVCardText(line.value); });
        }
        break;
      }
    } else if (line.name == "EMAIL") {
      for (std::size_t k = 0; k < 3; ++k) {
        if (kEmails[k].type != nullptr && !line.HasType(kEmails[k].type)) continue;
        // A second WORK address does not fall through to the untyped slot; the search ends here
        // and the line stays unmarked.
        if (!seenEmail[k]) {
          seenEmail[k] = true;
          take([&] { c.*kEmails[k].field = UnescapeVCardText(line.value); });
        }
        break;
      }
    } else if (line.name == "ADR") {
      for (std::size_t k = 0; k < 3; ++k) {
        if (kAddresses[k].type != nullptr && !line.HasType(kAddresses[k].type)) continue;
        const auto parts = SplitVCardValue(line.value, ';');
        // Components 0 and 1 are the post office box and the extended address, which PimAddress
        // cannot hold. A line that uses them is left unmarked rather than cut down, and the slot
        // stays open for a later line of the same type.
        if (!seen[k] && Part(parts, 0).empty() && Part(parts, 1).empty() && parts.size() <= 7) {
          seen[k] = true;
          take([&] {
            c.*kAddresses[k].field = {WithCrLf(Part(parts, 2)), Part(parts, 3), Part(parts, 4),
                                      Part(parts, 5), Part(parts, 6)};
          });
        }
        break;
      }
    } else {
      for (const Single& single : kSingles) {
        if (line.name != single.name) continue;
        // An empty value marks its line but leaves the field open, so a later line of the same
        // name can still fill it.
        if ((c.*single.field).empty()) {
          take([&] { c.*single.field = WithCrLf(UnescapeVCardText(line.value)); });
        }
        break;
      }
    }
  }
}

std::string Line(const std::string& head, const std::string& value) {
  return FoldVCardLine(head + ":" + value);
}

std::string Structured(std::initializer_list<std::string> parts) {
  std::string out;
  bool first = true;
  for (const std::string& part : parts) {
    if (!first) out += ';';
    // Each part is escaped by itself before the separators go in, so that a semicolon inside a
    // part cannot be taken for a separator.
    out += EscapeVCardText(part);
    first = false;
  }
  return out;
}

// `prefix` is the honorific of the name the file had, which no field holds.
std::string OwnLines(const PimContact& c, const std::string& prefix) {
  std::string out;
  std::string fn = c.fileAs;
  // vCard 3.0 requires FN, so without a fileAs it is put together from the name parts that are not
  // empty: "Ann", "" and "Lee" give "Ann Lee". The company name is the last resort.
  if (fn.empty()) {
    for (const std::string* part : {&c.firstName, &c.middleName, &c.lastName}) {
      if (!part->empty()) fn += (fn.empty() ? "" : " ") + *part;
    }
  }
  if (fn.empty()) fn = c.companyName;
  out += Line("FN", EscapeVCardText(fn));
  // Written even when all parts are empty, because vCard 3.0 requires N as well.
  out += Line("N", Structured({c.lastName, c.firstName, c.middleName, prefix, c.suffix}));
  if (!c.companyName.empty() || !c.department.empty()) {
    out += Line("ORG", Structured({c.companyName, c.department}));
  }
  for (const Single& single : kSingles) {
    // FN is in the table for reading; it was written above with its fallbacks and must not appear
    // twice.
    if (std::string_view(single.name) == "FN" || (c.*single.field).empty()) continue;
    out += Line(single.name, EscapeVCardText(c.*single.field));
  }
  if (!c.categories.empty()) {
    std::string value;
    // Split first and escaped one by one, so that the commas between categories remain separators.
    for (const std::string& one : SplitVCardValue(c.categories, ',')) {
      value += (value.empty() ? "" : ",") + EscapeVCardText(one);
    }
    out += Line("CATEGORIES", value);
  }
  if (c.birthday) out += Line("BDAY", FormatDate(*c.birthday));
  if (c.anniversary) out += Line("X-ANNIVERSARY", FormatDate(*c.anniversary));
  for (const Phone& phone : Phones()) {
    // Two home numbers give two lines of the same TYPE; their order is what leads them back to the
    // first and the second field.
    for (const auto field : phone.fields) {
      if (!(c.*field).empty())
        out += Line(std::string("TEL;TYPE=") + phone.written, EscapeVCardText(c.*field));
    }
  }
  for (const Email& email : kEmails) {
    if ((c.*email.field).empty()) continue;
    // email1Address has no type of its own and gets "TYPE=INTERNET", email2Address gets
    // "TYPE=INTERNET,WORK".
    out +=
        Line(std::string("EMAIL;TYPE=INTERNET") + (email.type ? std::string(",") + email.type : ""),
             EscapeVCardText(c.*email.field));
  }
  for (const Address& address : kAddresses) {
    const PimAddress& a = c.*address.field;
    if (a == PimAddress{}) continue;
    // The two empty parts hold the places of the post office box and the extended address, so that
    // the street comes third, where Take looks for it.
    out += Line(std::string("ADR") + (address.type ? std::string(";TYPE=") + address.type : ""),
                Structured({"", "", a.street, a.city, a.state, a.postalCode, a.country}));
  }
  return out;
}

}  // namespace

bool VCardToPimContact(std::string_view text, PimContact& contact) {
  std::vector<VCardLine> lines;
  if (!ReadVCardLines(text, lines)) return false;
  // Filled apart from the caller's object, so `contact` is unchanged when the text cannot be read,
  // and no old field shows through when it can.
  PimContact read;
  std::vector<bool> taken;
  Take(lines, read, taken);
  contact = std::move(read);
  return true;
}

std::string PimContactToVCard(const PimContact& contact, std::string_view previous,
                              const std::string& uid) {
  std::vector<VCardLine> lines;
  // A previous text that cannot be read counts as none, and the card is built from the contact
  // alone.
  if (!ReadVCardLines(previous, lines)) lines.clear();
  PimContact old;
  std::vector<bool> taken;
  // Only the marks matter here; `old` is thrown away. A field cleared in `contact` therefore
  // disappears from the card, because its old line is marked and not copied.
  Take(lines, old, taken);
  std::string out = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  bool hasUid = false;
  for (const VCardLine& line : lines) hasUid = hasUid || line.name == "UID";
  // An existing UID line is never marked by Take, so the loop below copies it; `uid` serves only a
  // card that has none.
  if (!hasUid) out += Line("UID", EscapeVCardText(uid));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The version is already in the header above, and a marked line is replaced by what OwnLines
    // writes.
    if (taken[i] || lines[i].name == "VERSION") continue;
    out += FoldVCardLine(lines[i].raw);
  }
  std::string prefix;
  for (const VCardLine& line : lines) {
    // Take lets the last N line win, and so does this, which keeps the prefix and the names from
    // the same line.
    if (line.name == "N") prefix = Part(SplitVCardValue(line.value, ';'), 3);
  }
  out += OwnLines(contact, prefix);
  out += "END:VCARD\r\n";
  return out;
}

}  // namespace orv

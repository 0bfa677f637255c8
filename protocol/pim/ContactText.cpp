#include "protocol/pim/ContactText.h"

#include <array>
#include <initializer_list>

#include "protocol/pim/CardObject.h"
#include "protocol/pim/CardReader.h"
#include "protocol/pim/CardValues.h"
#include "protocol/pim/CardWriter.h"

namespace orv {

namespace {

using Field = std::string PimContact::*;

// One property per call, in front of those already there; the components
// start at `first`, quoted-printable when `quoted`.
void Add(CardObject& card, std::initializer_list<std::string_view> words,
         std::initializer_list<std::string> values, std::size_t first = 0, bool quoted = false) {
  CardProperty& property = AddProperty(card, words);
  std::size_t index = first;
  for (const std::string& value : values) {
    const bool set = quoted
                         ? SetEncodedValue(property, value, index, CardEncoding::kQuotedPrintable)
                         : SetValue(property, index, value);
    static_cast<void>(set);  // indexes stay within reach: at most six components
    ++index;
  }
}

void AddAddress(CardObject& card, std::initializer_list<std::string_view> words,
                const PimAddress& a) {
  Add(card, words, {a.street, a.city, a.state, a.postalCode, a.country}, 2, true);
}

void ReadAddress(const CardProperty& property, PimAddress& a) {
  a = {ValueText(property, 2), ValueText(property, 3), ValueText(property, 4),
       ValueText(property, 5), ValueText(property, 6)};
}

// The properties that carry one field in component 0.
struct SingleField {
  const char* name;
  Field field;
};
constexpr std::array<SingleField, 11> kSingleFields{{
    {"NOTE", &PimContact::body},
    {"URL", &PimContact::webPage},
    {"TITLE", &PimContact::jobTitle},
    {"X-OFFICE", &PimContact::officeLocation},
    {"X-SPOUSE", &PimContact::spouse},
    {"CATEGORIES", &PimContact::categories},
    {"X-CHILDREN", &PimContact::children},
    {"X-CARPHONE", &PimContact::carTelephoneNumber},
    {"X-RadioPhone", &PimContact::radioTelephoneNumber},
    {"X-PAGER", &PimContact::pagerNumber},
    {"X-SUFFIX", &PimContact::suffix},
}};

void ReadPhones(const CardObject& card, PimContact& c) {
  bool mobile = false;
  int home = 0;
  int work = 0;
  for (const CardProperty* tel : FindProperties(card, {"TEL"})) {
    const std::string number = ValueText(*tel, 0);
    const bool cell = HasQualifier(*tel, "CELL");
    const bool fax = HasQualifier(*tel, "FAX");
    if (cell && !mobile) {
      c.mobileTelephoneNumber = number;
      mobile = true;
    } else if (HasQualifier(*tel, "HOME")) {
      if (fax) {
        c.homeFaxNumber = number;
      } else if (!cell && home < 2) {
        (home++ == 0 ? c.homeTelephoneNumber : c.home2TelephoneNumber) = number;
      }
    } else if (HasQualifier(*tel, "WORK")) {
      if (fax) {
        c.businessFaxNumber = number;
      } else if (!cell && work < 2) {
        (work++ == 0 ? c.businessTelephoneNumber : c.business2TelephoneNumber) = number;
      }
    }
  }
}

void ReadCard(const CardObject& card, PimContact& c) {
  if (const CardProperty* p = FindProperty(card, {"BDAY"}))
    c.birthday = ParseCardDate(ValueText(*p, 0));
  if (const CardProperty* p = FindProperty(card, {"X-ANNIVERSARY"})) {
    c.anniversary = ParseCardDate(ValueText(*p, 0));
  }
  for (const SingleField& single : kSingleFields) {
    if (const CardProperty* p = FindProperty(card, {single.name}))
      c.*single.field = ValueText(*p, 0);
  }
  if (const CardProperty* p = FindProperty(card, {"X-ASSISTANT"})) {
    c.assistantName = ValueText(*p, 0);
    c.assistantTelephoneNumber = ValueText(*p, 1);
  }
  if (const CardProperty* p = FindProperty(card, {"ORG"})) {
    c.companyName = ValueText(*p, 0);
    c.department = ValueText(*p, 1);
  }
  if (const CardProperty* n = FindProperty(card, {"N"})) {
    c.lastName = ValueText(*n, 0);
    c.middleName = ValueText(*n, 2);
    c.firstName = ValueText(*n, 1);
    c.fileAs = c.lastName + c.middleName + c.firstName;
  }
  for (const CardProperty* email : FindProperties(card, {"EMAIL"})) {
    (HasQualifier(*email, "HOME")   ? c.email3Address
     : HasQualifier(*email, "WORK") ? c.email2Address
                                    : c.email1Address) = ValueText(*email, 0);
  }
  for (const CardProperty* adr : FindProperties(card, {"ADR"})) {
    ReadAddress(*adr, HasQualifier(*adr, "HOME")   ? c.homeAddress
                      : HasQualifier(*adr, "WORK") ? c.businessAddress
                                                   : c.otherAddress);
  }
  ReadPhones(card, c);
}

// The fields the change test compares as read (the dates apart).
PimContact WithoutDates(PimContact c) {
  c.birthday.reset();
  c.anniversary.reset();
  c.fileAs.clear();
  return c;
}

bool DateChanged(const CardObject& backup, const char* name,
                 const std::optional<PimDateTime>& current) {
  const CardProperty* p = FindProperty(backup, {name});
  return p != nullptr && ValueText(*p, 0) != FormatCardDate(current);
}

}  // namespace

std::string ContactToCardText(const PimContact& c) {
  CardObject card{"VCARD", {}};
  Add(card, {"TEL", "WORK", "FAX"}, {c.businessFaxNumber});
  Add(card, {"ORG"}, {c.companyName, c.department});
  Add(card, {"EMAIL"}, {c.email1Address});
  Add(card, {"EMAIL", "WORK"}, {c.email2Address});
  Add(card, {"EMAIL", "HOME"}, {c.email3Address});
  Add(card, {"TEL", "HOME", "CELL"}, {c.mobileTelephoneNumber});
  Add(card, {"X-OFFICE"}, {c.officeLocation});
  Add(card, {"X-PAGER"}, {c.pagerNumber});
  Add(card, {"TEL", "WORK"}, {c.business2TelephoneNumber});
  Add(card, {"TEL", "WORK"}, {c.businessTelephoneNumber});
  Add(card, {"TEL", "HOME"}, {c.home2TelephoneNumber});
  Add(card, {"TEL", "HOME"}, {c.homeTelephoneNumber});
  Add(card, {"X-SPOUSE"}, {c.spouse});
  Add(card, {"TEL", "HOME", "FAX"}, {c.homeFaxNumber});
  Add(card, {"X-CARPHONE"}, {c.carTelephoneNumber});
  Add(card, {"X-ASSISTANT"}, {c.assistantName, c.assistantTelephoneNumber});
  Add(card, {"X-CHILDREN"}, {c.children});
  Add(card, {"CATEGORIES"}, {c.categories});
  Add(card, {"URL"}, {c.webPage});
  Add(card, {"TITLE"}, {c.jobTitle});
  Add(card, {"N"}, {c.lastName, c.firstName, c.middleName});
  AddAddress(card, {"ADR", "HOME"}, c.homeAddress);
  AddAddress(card, {"ADR"}, c.otherAddress);
  AddAddress(card, {"ADR", "WORK"}, c.businessAddress);
  Add(card, {"X-RadioPhone"}, {c.radioTelephoneNumber});
  Add(card, {"NOTE"}, {c.body}, 0, true);
  Add(card, {"X-SUFFIX"}, {c.suffix});
  Add(card, {"BDAY"}, {FormatCardDate(c.birthday)});
  Add(card, {"X-ANNIVERSARY"}, {FormatCardDate(c.anniversary)});
  return WriteCardText(card);
}

bool CardTextToContact(std::string_view text, PimContact& contact) {
  const auto cards = ReadCardText(text);
  if (!cards) return false;
  ReadCard(cards->front(), contact);
  return true;
}

bool ContactChangedSince(const PimContact& contact, std::string_view backup) {
  const auto cards = ReadCardText(backup);
  const CardObject empty;
  const CardObject& card = cards ? cards->front() : empty;
  if (DateChanged(card, "BDAY", contact.birthday)) return true;
  if (DateChanged(card, "X-ANNIVERSARY", contact.anniversary)) return true;
  PimContact agreed;
  ReadCard(card, agreed);
  return WithoutDates(agreed) != WithoutDates(contact);
}

}  // namespace orv

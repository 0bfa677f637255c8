/*
 * Converts appointments and tasks to and from iCalendar text with libical. Reading parses the
 * text, takes the first VEVENT or VTODO and fills a fresh item that replaces the caller's only on
 * success. Writing starts from the previous text when there is one, removes the properties the
 * item owns, adds them again from its fields and prints the calendar, so that properties the item
 * has no field for survive. Recurrence goes through an RRULE where one fits, otherwise through a
 * private X- property. Component owns the whole tree; the plain pointers to its parts are borrowed
 * from it.
 */
#include "pim/ICalendarItem.h"

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Clock.h"

namespace orv {

namespace {

constexpr const char* kPatternProperty = "X-ORVANTIDE-RECURRENCE";
// Carries four busy states, where TRANSP can tell only free from not free.
constexpr const char* kBusyProperty = "X-MICROSOFT-CDO-BUSYSTATUS";

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Puts a CR before each LF that lacks one: "a\nb" gets one, "a\r\nb" stays as it is. p == text is
// tested first so that p[-1] is not read before the string starts. Null gives an empty string.
std::string WithCrLf(const char* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
    out += *p;
  }
  return out;
}

std::string WithoutCr(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// A time of the file as the local time it names.
PimDateTime Local(icaltimetype t) {
  // Only a UTC or zoned time is shifted; a floating time or a plain date already names local
  // values. The shift is UTC minus the bias: with a bias of -60, 12:00 UTC becomes 13:00.
  if (!t.is_date && (icaltime_is_utc(t) || t.zone != nullptr)) {
    const time_t utc = icaltime_as_timet_with_zone(
        t, t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone());
    t = icaltime_from_timet_with_zone(utc - Clock().BiasMinutes() * 60, 0, nullptr);
  }
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// No zone is set, so the value is written without a Z or TZID and stands for local time. With
// `date` only the day is kept.
icaltimetype Floating(const PimDateTime& d, bool date) {
  icaltimetype t = icaltime_null_time();
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  if (date) {
    t.is_date = 1;
  } else {
    t.hour = d.hour;
    t.minute = d.minute;
    t.second = d.second;
  }
  return t;
}

// The reverse of Local: the local digits are first counted as if they were UTC, then the bias is
// added. With a bias of -60, 13:00 local gives 12:00 UTC.
icaltimetype Utc(const PimDateTime& local) {
  icaltimetype t = Floating(local, false);
  const time_t asUtc = icaltime_as_timet_with_zone(t, icaltimezone_get_utc_timezone());
  return icaltime_from_timet_with_zone(asUtc + Clock().BiasMinutes() * 60, 0,
                                       icaltimezone_get_utc_timezone());
}

// Packs a weekday (1 is Sunday) and its position the way libical's by_day holds them: the second
// Tuesday is 2 * 8 + 3 = 19, the last Friday -(1 * 8 + 6) = -14. Position 0 means the weekday
// without a position.
short EncodeDay(int dayOfWeek, int position) {
  const int value = (position < 0 ? -position : position) * 8 + dayOfWeek;
  return static_cast<short>(position < 0 ? -value : value);
}

// RRULE of a pattern, when RRULE can say it.
bool ToRule(const PimRecurrence& r, icalrecurrencetype& rule) {
  // Clearing fills the by-arrays with the end marker, so setting element 0 below is enough for a
  // list of one.
  icalrecurrencetype_clear(&rule);
  rule.interval = static_cast<short>(r.interval > 0 ? r.interval : 1);
  if (r.occurrences > 0) rule.count = r.occurrences;
  if (r.patternEnd) rule.until = Floating(*r.patternEnd, false);
  // Bit 0 of the mask is Sunday: mask 62 gives Monday to Friday. An empty mask returns false, and
  // the pattern then does not become an RRULE.
  const auto days = [&](int position) {
    int n = 0;
    for (int dow = 1; dow <= 7; ++dow) {
      if (r.dayOfWeekMask & (1 << (dow - 1))) rule.by_day[n++] = EncodeDay(dow, position);
    }
    rule.by_day[n] = ICAL_RECURRENCE_ARRAY_MAX;
    return n > 0;
  };
  const bool dayOk = r.dayOfMonth >= 1 && r.dayOfMonth <= 31;
  const bool monthOk = r.monthOfYear >= 1 && r.monthOfYear <= 12;
  const bool instanceOk = r.instance >= 1 && r.instance <= 5;
  // Instance 5 stands for the last one in the month, which a rule writes as -1.
  const int position = r.instance == 5 ? -1 : r.instance;
  switch (r.type) {
    case kRecursDaily:
      rule.freq = ICAL_DAILY_RECURRENCE;
      return true;
    case kRecursWeekly:
      rule.freq = ICAL_WEEKLY_RECURRENCE;
      return days(0);
    case kRecursMonthly:
      rule.freq = ICAL_MONTHLY_RECURRENCE;
      rule.by_month_day[0] = static_cast<short>(r.dayOfMonth);
      return dayOk;
    case kRecursMonthNth:
      rule.freq = ICAL_MONTHLY_RECURRENCE;
      return instanceOk && days(position);
    case kRecursYearly:
      rule.freq = ICAL_YEARLY_RECURRENCE;
      rule.by_month[0] = static_cast<short>(r.monthOfYear);
      rule.by_month_day[0] = static_cast<short>(r.dayOfMonth);
      return dayOk && monthOk;
    case kRecursYearNth:
      rule.freq = ICAL_YEARLY_RECURRENCE;
      rule.by_month[0] = static_cast<short>(r.monthOfYear);
      return monthOk && instanceOk && days(position);
    default:
      return false;
  }
}

int Count(const short* values) {
  int n = 0;
  while (n < 400 && values[n] != ICAL_RECURRENCE_ARRAY_MAX) ++n;
  return n;
}

// The pattern of an RRULE; false for rules the item store cannot hold.
bool FromRule(const icalrecurrencetype& rule, const PimDateTime& start, PimRecurrence& r) {
  // r is overwritten from here on, even if the rule is refused later, so callers reset or discard
  // it on false.
  r = PimRecurrence{};
  r.interval = rule.interval > 0 ? rule.interval : 1;
  r.occurrences = rule.count > 0 ? rule.count : 0;
  if (!icaltime_is_null_time(rule.until)) r.patternEnd = Local(rule.until);
  const int nDays = Count(rule.by_day);
  const int nMonthDays = Count(rule.by_month_day);
  const int nMonths = Count(rule.by_month);
  const int nPositions = Count(rule.by_set_pos);
  // The pattern has no field for these parts, so a rule that uses one is refused rather than
  // shortened.
  if (Count(rule.by_second) + Count(rule.by_minute) + Count(rule.by_hour) +
          Count(rule.by_year_day) + Count(rule.by_week_no) >
      0) {
    return false;
  }
  // The position may stand in BYSETPOS or in the BYDAY entries. BYDAY=2TU gives position 2 and
  // mask 4; BYDAY=MO,TU,WE,TH,FR with BYSETPOS=-1 gives mask 62 and position -1. Two different
  // positions cannot share the one instance field and are refused.
  int position = nPositions == 1 ? rule.by_set_pos[0] : 0;
  for (int i = 0; i < nDays; ++i) {
    const int own = icalrecurrencetype_day_position(rule.by_day[i]);
    if (own != 0 && position != 0 && own != position) return false;
    if (own != 0) position = own;
    r.dayOfWeekMask |= 1 << (icalrecurrencetype_day_day_of_week(rule.by_day[i]) - 1);
  }
  // Of the positions counted from the end only the last, -1, has an instance value; -2 is refused.
  if (nPositions > 1 || position < -1 || position > 5) return false;
  r.instance = position == -1 ? 5 : position;
  // A rule without BYMONTHDAY or BYMONTH repeats on the start's day and month, so these fill the
  // gaps. A negative BYMONTHDAY, counted from the month's end, is refused below.
  r.dayOfMonth = nMonthDays == 1 ? rule.by_month_day[0] : start.day;
  r.monthOfYear = nMonths == 1 ? rule.by_month[0] : start.month;
  if (nMonthDays > 1 || nMonths > 1 || r.dayOfMonth < 1) return false;
  bool fits = false;
  switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
      r.type = nDays > 0 ? kRecursWeekly : kRecursDaily;
      fits = position == 0 && nMonthDays == 0 && nMonths == 0;
      break;
    case ICAL_WEEKLY_RECURRENCE:
      r.type = kRecursWeekly;
      // Without BYDAY a weekly rule falls on the start's weekday: Wednesday is 4, so the mask is 1
      // << 3 = 8.
      if (nDays == 0) r.dayOfWeekMask = 1 << (icaltime_day_of_week(Floating(start, true)) - 1);
      fits = position == 0 && nMonthDays == 0 && nMonths == 0;
      break;
    case ICAL_MONTHLY_RECURRENCE:
      r.type = nDays > 0 ? kRecursMonthNth : kRecursMonthly;
      // Weekdays need a position here, since the nth type holds an instance; a plain BYDAY=MO,
      // every Monday of the month, does not fit.
      fits = nMonths == 0 && (nDays == 0 ? position == 0 : position != 0 && nMonthDays == 0);
      break;
    case ICAL_YEARLY_RECURRENCE:
      r.type = nDays > 0 ? kRecursYearNth : kRecursYearly;
      fits = nDays == 0 ? position == 0 : position != 0 && nMonthDays == 0;
      break;
    default:
      return false;
  }
  // Each type keeps only the parts it uses.
  const bool days =
      r.type == kRecursWeekly || r.type == kRecursMonthNth || r.type == kRecursYearNth;
  const bool nth = r.type == kRecursMonthNth || r.type == kRecursYearNth;
  if (!days) r.dayOfWeekMask = 0;
  if (!nth) r.instance = 0;
  // The start's day and month were filled in above whatever the type, so they are cleared where
  // the type has no use for them.
  if (r.type != kRecursMonthly && r.type != kRecursYearly) r.dayOfMonth = 0;
  if (r.type != kRecursYearly && r.type != kRecursYearNth) r.monthOfYear = 0;
  return fits;
}

// The order of the six numbers must match PatternFromText. Six ints of at most 11 characters, five
// semicolons and the terminator take 72 bytes, which fit in the 96.
std::string PatternText(const PimRecurrence& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%d;%d;%d;%d;%d;%d", r.type, r.dayOfWeekMask, r.dayOfMonth,
                r.monthOfYear, r.instance, r.interval);
  return text;
}

// Takes the text only when all six numbers are read; otherwise r is left as it was and
// ReadRecurrence turns to the RRULE.
bool PatternFromText(const char* text, PimRecurrence& r) {
  PimRecurrence read;
  if (text == nullptr ||
      std::sscanf(text, "%d;%d;%d;%d;%d;%d", &read.type, &read.dayOfWeekMask, &read.dayOfMonth,
                  &read.monthOfYear, &read.instance, &read.interval) != 6) {
    return false;
  }
  r = read;
  return true;
}

icalproperty* XProperty(icalcomponent* c, const char* name) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    const char* own = icalproperty_get_x_name(p);
    if (own != nullptr && std::string_view(own) == name) return p;
  }
  return nullptr;
}

// The parser can return a lone VEVENT or VTODO as the root itself, so the root is tested before
// its direct children. Null in gives null out, which covers text that did not parse.
icalcomponent* FirstOf(icalcomponent* root, icalcomponent_kind kind) {
  if (root == nullptr) return nullptr;
  if (icalcomponent_isa(root) == kind) return root;
  return icalcomponent_get_first_component(root, kind);
}

std::string PlainText(icalcomponent* c, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(c, kind);
  if (p == nullptr) return {};
  icalvalue* v = icalproperty_get_value(p);
  return v != nullptr && icalvalue_isa(v) == ICAL_TEXT_VALUE ? WithCrLf(icalvalue_get_text(v))
                                                             : std::string();
}

// Gathers repeated CATEGORIES properties into one list: Work and Home become "Work,Home", which
// AddCategories splits again.
std::string Categories(icalcomponent* c) {
  std::string joined;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY)) {
    const char* one = icalproperty_get_categories(p);
    if (one != nullptr) joined += (joined.empty() ? "" : ",") + std::string(one);
  }
  return joined;
}

// No CLASS, PUBLIC and unknown values read as 0. ClassProperty is the reverse and must keep the
// same numbers.
int Sensitivity(icalcomponent* c) {
  icalproperty* p = icalcomponent_get_first_property(c, ICAL_CLASS_PROPERTY);
  if (p == nullptr) return 0;
  switch (icalproperty_get_class(p)) {
    case ICAL_CLASS_PRIVATE:
      return 2;
    case ICAL_CLASS_CONFIDENTIAL:
      return 3;
    case ICAL_CLASS_X:
      return std::string_view(icalproperty_get_value_as_string(p)) == "X-PERSONAL" ? 1 : 0;
    default:
      return 0;
  }
}

icalproperty* ClassProperty(int sensitivity) {
  switch (sensitivity) {
    case 1: {
      icalproperty* p = icalproperty_new_class(ICAL_CLASS_X);
      icalproperty_set_value_from_string(p, "X-PERSONAL", "TEXT");
      return p;
    }
    case 2:
      return icalproperty_new_class(ICAL_CLASS_PRIVATE);
    case 3:
      return icalproperty_new_class(ICAL_CLASS_CONFIDENTIAL);
    default:
      return icalproperty_new_class(ICAL_CLASS_PUBLIC);
  }
}

void ReadRecurrence(icalcomponent* c, const PimDateTime& start, PimRecurrence& r) {
  r = PimRecurrence{};
  // The private pattern wins over an RRULE, because AddRecurrence writes it for what a rule could
  // not say.
  if (icalproperty* x = XProperty(c, kPatternProperty)) {
    if (PatternFromText(icalproperty_get_value_as_string(x), r)) return;
  }
  icalproperty* rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
  // FromRule may have filled part of r before refusing, so r is reset.
  if (rule != nullptr && !FromRule(icalproperty_get_rrule(rule), start, r)) r = PimRecurrence{};
}

icalcomponent* FirstAlarm(icalcomponent* c) {
  return icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT);
}

// The trigger of the first alarm, if it has one.
std::optional<icaltriggertype> FirstTrigger(icalcomponent* c) {
  icalcomponent* alarm = FirstAlarm(c);
  icalproperty* p =
      alarm != nullptr ? icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY) : nullptr;
  if (p == nullptr) return std::nullopt;
  return icalproperty_get_trigger(p);
}

// A display alarm named by the item's subject.
void AddAlarm(icalcomponent* c, const icaltriggertype& trigger, const std::string& subject) {
  icalcomponent* alarm = icalcomponent_new_valarm();
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  icalcomponent_add_property(
      alarm, icalproperty_new_description(subject.empty() ? "Reminder" : subject.c_str()));
  icalcomponent_add_component(c, alarm);
}

// Removes the properties an item writes, and its first alarm; the rest of
// the component stays. An RRULE the pattern did not take stays too, unless
// the item now has a pattern of its own.
void RemoveOwn(icalcomponent* c, const std::vector<icalproperty_kind>& kinds, bool ruleTaken,
               bool recurring) {
  // Collected first and removed afterwards, because removing a property during the walk would
  // disturb the iterator that libical keeps in the component.
  std::vector<icalproperty*> doomed;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
    const icalproperty_kind kind = icalproperty_isa(p);
    bool own = false;
    for (const icalproperty_kind k : kinds) own = own || k == kind;
    if (kind == ICAL_RRULE_PROPERTY) own = ruleTaken || recurring;
    if (kind == ICAL_X_PROPERTY) {
      const std::string_view name = icalproperty_get_x_name(p) ? icalproperty_get_x_name(p) : "";
      own = name == kPatternProperty || name == kBusyProperty;
    }
    if (own) doomed.push_back(p);
  }
  for (icalproperty* p : doomed) {
    icalcomponent_remove_property(c, p);
    icalproperty_free(p);
  }
  // FirstTrigger reads only the first alarm, so only that one is replaced; further alarms stay.
  if (icalcomponent* alarm = FirstAlarm(c)) {
    icalcomponent_remove_component(c, alarm);
    icalcomponent_free(alarm);
  }
}

// Empty text adds nothing: RemoveOwn has already taken the old property out, so an emptied field
// disappears from the file.
void AddText(icalcomponent* c, icalproperty* (*make)(const char*), const std::string& text) {
  if (!text.empty()) icalcomponent_add_property(c, make(WithoutCr(text).c_str()));
}

void AddCategories(icalcomponent* c, const std::string& categories) {
  std::size_t start = 0;
  while (start <= categories.size() && !categories.empty()) {
    const std::size_t comma = categories.find(',', start);
    // Without a further comma the count runs far past the end, and substr stops at the end of the
    // text. Empty parts are skipped: "a,,b" gives a and b.
    const std::string one = categories.substr(start, comma - start);
    if (!one.empty()) icalcomponent_add_property(c, icalproperty_new_categories(one.c_str()));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void AddRecurrence(icalcomponent* c, const PimRecurrence& r) {
  if (r.type == kRecursOnce) return;
  icalrecurrencetype rule;
  if (ToRule(r, rule)) {
    icalcomponent_add_property(c, icalproperty_new_rrule(rule));
    return;
  }
  // ToRule refused the pattern, for example a weekly one with no weekday, so its numbers are kept
  // in the private property.
  icalproperty* x = icalproperty_new_x(PatternText(r).c_str());
  icalproperty_set_x_name(x, kPatternProperty);
  icalcomponent_add_property(c, x);
}

// The calendar to write into: `previous`'s, or a new one with one component
// of `kind` carrying `uid`.
Component Start(std::string_view previous, icalcomponent_kind kind, const std::string& uid,
                icalcomponent*& item) {
  Component root;
  if (!previous.empty()) {
    const std::string text(previous);
    root.reset(icalparser_parse_string(text.c_str()));
  }
  // A lone component is put under a new calendar; release hands it over, so that it has a single
  // owner.
  if (root && icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
    icalcomponent* calendar = icalcomponent_new_vcalendar();
    icalcomponent_add_component(calendar, root.release());
    root.reset(calendar);
  }
  // item is borrowed from root and is valid only while the returned Component lives. An existing
  // item keeps its own UID; `uid` is used only when a component is made here.
  item = root ? FirstOf(root.get(), kind) : nullptr;
  if (!root) {
    root.reset(icalcomponent_new_vcalendar());
    icalcomponent_add_property(root.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(root.get(), icalproperty_new_prodid("-//Orvantide//PIM//EN"));
  }
  if (item == nullptr) {
    item = icalcomponent_new(kind);
    icalcomponent_add_property(item, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_component(root.get(), item);
  }
  return root;
}

void Stamp(icalcomponent* item, std::int64_t stampUnix) {
  if (icalproperty* old = icalcomponent_get_first_property(item, ICAL_DTSTAMP_PROPERTY)) {
    icalcomponent_remove_property(item, old);
    icalproperty_free(old);
  }
  icalcomponent_add_property(
      item, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                static_cast<time_t>(stampUnix), 0, icaltimezone_get_utc_timezone())));
}

std::string Print(icalcomponent* root) {
  // The _r call returns memory that the caller must free.
  char* text = icalcomponent_as_ical_string_r(root);
  std::string out = text != nullptr ? text : "";
  std::free(text);
  return out;
}

Component Parse(std::string_view text) {
  const std::string copy(text);
  return Component(icalparser_parse_string(copy.c_str()));
}

// Tells RemoveOwn whether the RRULE is one that reading turns into a pattern. If so, the item's
// own pattern replaces it; a rule that reading refused is kept for an item without a pattern. It
// has to be asked before the RRULE is removed.
bool RuleTaken(icalcomponent* c, const PimDateTime& start) {
  icalproperty* rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
  PimRecurrence r;
  return rule != nullptr && FromRule(icalproperty_get_rrule(rule), start, r);
}

}  // namespace

bool ICalendarToPimAppointment(std::string_view text, PimAppointment& a) {
  Component root = Parse(text);
  icalcomponent* c = FirstOf(root.get(), ICAL_VEVENT_COMPONENT);
  if (c == nullptr) return false;
  PimAppointment read;
  read.subject = PlainText(c, ICAL_SUMMARY_PROPERTY);
  read.location = PlainText(c, ICAL_LOCATION_PROPERTY);
  read.body = PlainText(c, ICAL_DESCRIPTION_PROPERTY);
  read.categories = Categories(c);
  const icaltimetype start = icalcomponent_get_dtstart(c);
  read.allDayEvent = start.is_date != 0;
  if (!icaltime_is_null_time(start)) read.start = Local(start);
  const icaltimetype end = icalcomponent_get_dtend(c);
  // libical works the end out from DURATION when there is no DTEND; with neither, the appointment
  // ends at its start.
  read.end = icaltime_is_null_time(end) ? read.start : Local(end);
  ReadRecurrence(c, read.start, read.recurrence);
  read.sensitivity = Sensitivity(c);
  // The order matters: 2 is the default, a transparent TRANSP changes it to 0, and the X-
  // property, which knows all four states, has the last word.
  read.busyStatus = 2;
  if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_TRANSP_PROPERTY)) {
    if (icalproperty_get_transp(p) == ICAL_TRANSP_TRANSPARENT) read.busyStatus = 0;
  }
  if (icalproperty* x = XProperty(c, kBusyProperty)) {
    const std::string_view v = icalproperty_get_value_as_string(x);
    read.busyStatus = v == "FREE" ? 0 : v == "TENTATIVE" ? 1 : v == "OOF" ? 3 : 2;
  }
  if (const auto trigger = FirstTrigger(c)) {
    read.reminderSet = true;
    // The duration is an offset from the start, negative before it: -PT15M is -900 seconds and
    // gives 15.
    read.reminderMinutesBeforeStart = -icaldurationtype_as_int(trigger->duration) / 60;
  }
  a = std::move(read);
  return true;
}

bool ICalendarToPimTask(std::string_view text, PimTask& t) {
  Component root = Parse(text);
  icalcomponent* c = FirstOf(root.get(), ICAL_VTODO_COMPONENT);
  if (c == nullptr) return false;
  PimTask read;
  read.subject = PlainText(c, ICAL_SUMMARY_PROPERTY);
  read.body = PlainText(c, ICAL_DESCRIPTION_PROPERTY);
  read.categories = Categories(c);
  if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY)) {
    const int priority = icalproperty_get_priority(p);
    // Priorities 1 to 4 give 2, 6 and above give 0, and 5 or 0 gives 1. Writing keeps only these
    // three steps: a priority of 3 is read as 2 and written back as 1.
    read.importance = priority >= 1 && priority <= 4 ? 2 : priority >= 6 ? 0 : 1;
  }
  read.complete = icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED;
  const icaltimetype start = icalcomponent_get_dtstart(c);
  if (!icaltime_is_null_time(start)) read.startDate = Local(start);
  const icaltimetype due = icalcomponent_get_due(c);
  if (!icaltime_is_null_time(due)) read.dueDate = Local(due);
  // The start date anchors the recurrence, or the due date when there is none; PimTaskToICalendar
  // picks its anchor the same way.
  ReadRecurrence(c, read.startDate.value_or(read.dueDate.value_or(PimDateTime{})), read.recurrence);
  read.sensitivity = Sensitivity(c);
  // A task's reminder is a point in time, so only a trigger with an absolute time is taken.
  if (const auto trigger = FirstTrigger(c); trigger && !icaltime_is_null_time(trigger->time)) {
    read.reminderSet = true;
    read.reminderTime = Local(trigger->time);
  }
  t = std::move(read);
  return true;
}

std::string PimAppointmentToICalendar(const PimAppointment& a, std::string_view previous,
                                      const std::string& uid, std::int64_t stampUnix) {
  icalcomponent* c = nullptr;
  Component root = Start(previous, ICAL_VEVENT_COMPONENT, uid, c);
  // The old properties must go before the new ones are added, or the component would carry both.
  // DURATION goes as well, since an event may not have it together with the DTEND written below.
  RemoveOwn(c,
            {ICAL_SUMMARY_PROPERTY, ICAL_LOCATION_PROPERTY, ICAL_DESCRIPTION_PROPERTY,
             ICAL_CATEGORIES_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
             ICAL_DURATION_PROPERTY, ICAL_CLASS_PROPERTY, ICAL_TRANSP_PROPERTY},
            RuleTaken(c, a.start), a.recurrence.type != kRecursOnce);
  Stamp(c, stampUnix);
  AddText(c, icalproperty_new_summary, a.subject);
  AddText(c, icalproperty_new_location, a.location);
  AddText(c, icalproperty_new_description, a.body);
  AddCategories(c, a.categories);
  icalcomponent_add_property(c, icalproperty_new_dtstart(Floating(a.start, a.allDayEvent)));
  icalcomponent_add_property(c, icalproperty_new_dtend(Floating(a.end, a.allDayEvent)));
  AddRecurrence(c, a.recurrence);
  icalcomponent_add_property(c, ClassProperty(a.sensitivity));
  icalcomponent_add_property(
      c, icalproperty_new_transp(a.busyStatus == 0 ? ICAL_TRANSP_TRANSPARENT : ICAL_TRANSP_OPAQUE));
  static const char* const kBusy[] = {"FREE", "TENTATIVE", "BUSY", "OOF"};
  // A status outside 0 to 3 is written as BUSY, which keeps the index inside the table.
  icalproperty* busy =
      icalproperty_new_x(kBusy[a.busyStatus >= 0 && a.busyStatus <= 3 ? a.busyStatus : 2]);
  icalproperty_set_x_name(busy, kBusyProperty);
  icalcomponent_add_property(c, busy);
  if (a.reminderSet) {
    // A reminder of 15 minutes becomes -900 seconds. The null time makes libical write the
    // duration.
    AddAlarm(c,
             {icaltime_null_time(), icaldurationtype_from_int(-a.reminderMinutesBeforeStart * 60)},
             a.subject);
  }
  return Print(root.get());
}

std::string PimTaskToICalendar(const PimTask& t, std::string_view previous, const std::string& uid,
                               std::int64_t stampUnix) {
  icalcomponent* c = nullptr;
  Component root = Start(previous, ICAL_VTODO_COMPONENT, uid, c);
  const PimDateTime anchor = t.startDate.value_or(t.dueDate.value_or(PimDateTime{}));
  RemoveOwn(c,
            {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_CATEGORIES_PROPERTY,
             ICAL_PRIORITY_PROPERTY, ICAL_STATUS_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY,
             ICAL_DURATION_PROPERTY, ICAL_CLASS_PROPERTY, ICAL_COMPLETED_PROPERTY},
            RuleTaken(c, anchor), t.recurrence.type != kRecursOnce);
  Stamp(c, stampUnix);
  AddText(c, icalproperty_new_summary, t.subject);
  AddText(c, icalproperty_new_description, t.body);
  AddCategories(c, t.categories);
  icalcomponent_add_property(c, icalproperty_new_priority(t.importance == 2   ? 1
                                                          : t.importance == 0 ? 9
                                                                              : 5));
  icalcomponent_add_property(
      c, icalproperty_new_status(t.complete ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
  // A date that is not set writes nothing, and RemoveOwn has taken out the old DTSTART and DUE, so
  // clearing a date in the item clears it in the file.
  if (t.startDate)
    icalcomponent_add_property(c, icalproperty_new_dtstart(Floating(*t.startDate, false)));
  if (t.dueDate) icalcomponent_add_property(c, icalproperty_new_due(Floating(*t.dueDate, false)));
  AddRecurrence(c, t.recurrence);
  icalcomponent_add_property(c, ClassProperty(t.sensitivity));
  if (t.reminderSet && t.reminderTime) {
    // iCalendar wants an absolute trigger in UTC, hence Utc here while the dates above stay local;
    // ICalendarToPimTask brings it back with Local.
    AddAlarm(c, {Utc(*t.reminderTime), icaldurationtype_null_duration()}, t.subject);
  }
  return Print(root.get());
}

}  // namespace orv

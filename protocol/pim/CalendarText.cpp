#include "protocol/pim/CalendarText.h"

#include <functional>
#include <vector>

#include "base/Decimal.h"
#include "protocol/pim/CardObject.h"
#include "protocol/pim/CardReader.h"
#include "protocol/pim/CardValues.h"
#include "protocol/pim/CardWriter.h"

namespace orv {

namespace {

// One row of a kind's table: the property, how the writer writes the field,
// and how a read text sets it.
template <class Item>
struct Row {
  const char* name;
  std::function<std::string(const Item&)> text;
  std::function<void(const CardProperty&, Item&)> read;
  bool quoted = false;
};

std::vector<std::string> RecurrenceComponents(const PimRecurrence& r) {
  std::vector<std::string> parts{std::to_string(r.type)};
  if (r.type == kRecursWeekly) parts.push_back(std::to_string(r.dayOfWeekMask));
  if (r.type == kRecursMonthly) parts.push_back(std::to_string(r.dayOfMonth));
  if (r.type == kRecursYearly) {
    parts.push_back(std::to_string(r.monthOfYear));
    parts.push_back(std::to_string(r.dayOfMonth));
  }
  return parts;
}

void ReadRecurrence(const CardProperty& p, PimRecurrence& r) {
  r.type = ParseDecimal(ValueText(p, 0));
  if (r.type == kRecursWeekly) r.dayOfWeekMask = ParseDecimal(ValueText(p, 1));
  if (r.type == kRecursMonthly) r.dayOfMonth = ParseDecimal(ValueText(p, 1));
  if (r.type == kRecursYearly) {
    r.monthOfYear = ParseDecimal(ValueText(p, 1));
    r.dayOfMonth = ParseDecimal(ValueText(p, 2));
  }
}

template <class Item>
Row<Item> TextRow(const char* name, std::string Item::*field, bool quoted = false) {
  return {name, [field](const Item& i) { return i.*field; },
          [field](const CardProperty& p, Item& i) { i.*field = ValueText(p, 0); }, quoted};
}

template <class Item>
Row<Item> FlagRow(const char* name, bool Item::*field) {
  return {name, [field](const Item& i) { return std::string(CardFlag(i.*field)); },
          [field](const CardProperty& p, Item& i) { i.*field = ValueText(p, 0) == "YES"; }};
}

template <class Item>
Row<Item> NumberRow(const char* name, int Item::*field) {
  return {name, [field](const Item& i) { return std::to_string(i.*field); },
          [field](const CardProperty& p, Item& i) { i.*field = ParseDecimal(ValueText(p, 0)); }};
}

template <class Item>
Row<Item> TimeRow(const char* name, PimDateTime Item::*field) {
  return {name, [field](const Item& i) { return FormatCardDateTime(i.*field); },
          [field](const CardProperty& p, Item& i) {
            if (auto time = ParseCardDateTime(ValueText(p, 0))) i.*field = *time;
          }};
}

template <class Item>
Row<Item> OptionalTimeRow(const char* name, std::optional<PimDateTime> Item::*field) {
  return {
      name, [field](const Item& i) { return FormatCardDateTime(i.*field); },
      [field](const CardProperty& p, Item& i) { i.*field = ParseCardDateTime(ValueText(p, 0)); }};
}

template <class Item>
Row<Item> RecurrenceRow() {
  return {"X-RECURRENCE", [](const Item& i) { return std::to_string(i.recurrence.type); },
          [](const CardProperty& p, Item& i) { ReadRecurrence(p, i.recurrence); }};
}

const std::vector<Row<PimAppointment>>& AppointmentRows() {
  using A = PimAppointment;
  static const std::vector<Row<A>> rows{
      TextRow<A>("SUMMARY", &A::subject),
      TextRow<A>("LOCATION", &A::location),
      TimeRow<A>("DTSTART", &A::start),
      TimeRow<A>("DTEND", &A::end),
      FlagRow<A>("X-ALLDAY", &A::allDayEvent),
      RecurrenceRow<A>(),
      FlagRow<A>("X-REMINDER", &A::reminderSet),
      NumberRow<A>("X-REMINDMIN", &A::reminderMinutesBeforeStart),
      TextRow<A>("CATEGORIES", &A::categories),
      NumberRow<A>("X-BUSY", &A::busyStatus),
      NumberRow<A>("X-SENSITIVITY", &A::sensitivity),
      TextRow<A>("DESCRIPTION", &A::body, true),
  };
  return rows;
}

const std::vector<Row<PimTask>>& TaskRows() {
  using T = PimTask;
  static const std::vector<Row<T>> rows{
      TextRow<T>("SUMMARY", &T::subject),
      NumberRow<T>("PRIORITY", &T::importance),
      {"STATUS", [](const T& t) { return std::string(t.complete ? "COMPLETED" : "NOT COMPLETED"); },
       [](const CardProperty& p, T& t) { t.complete = ValueText(p, 0) == "COMPLETED"; }},
      OptionalTimeRow<T>("DTSTART", &T::startDate),
      OptionalTimeRow<T>("DUE", &T::dueDate),
      RecurrenceRow<T>(),
      FlagRow<T>("X-REMINDER", &T::reminderSet),
      OptionalTimeRow<T>("X-REMINDTIME", &T::reminderTime),
      TextRow<T>("CATEGORIES", &T::categories),
      NumberRow<T>("X-SENSITIVITY", &T::sensitivity),
      TextRow<T>("DESCRIPTION", &T::body, true),
  };
  return rows;
}

void SetText(CardProperty& property, const std::string& text, bool quoted) {
  const bool set = quoted ? SetEncodedValue(property, text, 0, CardEncoding::kQuotedPrintable)
                          : SetValue(property, 0, text);
  static_cast<void>(set);  // component 0 is always within reach
}

template <class Item>
std::string Write(const Item& item, const std::vector<Row<Item>>& rows, const char* inner,
                  const PimRecurrence& recurrence) {
  CardObject calendar{"VCALENDAR", {}};
  SetText(AddProperty(calendar, {"END"}), inner, false);
  for (const Row<Item>& row : rows) {
    CardProperty& property = AddProperty(calendar, {row.name});
    if (std::string_view(row.name) == "X-RECURRENCE") {
      std::size_t index = 0;
      for (const std::string& part : RecurrenceComponents(recurrence)) {
        const bool set = SetValue(property, index++, part);
        static_cast<void>(set);  // at most three components
      }
    } else {
      SetText(property, row.text(item), row.quoted);
    }
  }
  SetText(AddProperty(calendar, {"BEGIN"}), inner, false);
  return WriteCardText(calendar);
}

template <class Item>
bool Read(std::string_view text, Item& item, const std::vector<Row<Item>>& rows) {
  const auto objects = ReadCardText(text);
  if (!objects) return false;
  for (const Row<Item>& row : rows) {
    if (const CardProperty* p = FindProperty(objects->front(), {row.name})) row.read(*p, item);
  }
  return true;
}

template <class Item>
bool Changed(const Item& item, std::string_view backup, const std::vector<Row<Item>>& rows) {
  const auto objects = ReadCardText(backup);
  const CardObject empty;
  const CardObject& calendar = objects ? objects->front() : empty;
  for (const Row<Item>& row : rows) {
    const CardProperty* p = FindProperty(calendar, {row.name});
    if ((p != nullptr ? ValueText(*p, 0) : std::string()) != row.text(item)) return true;
  }
  return false;
}

}  // namespace

std::string AppointmentToCalendarText(const PimAppointment& appointment) {
  return Write(appointment, AppointmentRows(), "VEVENT", appointment.recurrence);
}

std::string TaskToCalendarText(const PimTask& task) {
  return Write(task, TaskRows(), "VTODO", task.recurrence);
}

bool CalendarTextToAppointment(std::string_view text, PimAppointment& appointment) {
  return Read(text, appointment, AppointmentRows());
}

bool CalendarTextToTask(std::string_view text, PimTask& task) {
  return Read(text, task, TaskRows());
}

bool AppointmentChangedSince(const PimAppointment& appointment, std::string_view backup) {
  return Changed(appointment, backup, AppointmentRows());
}

bool TaskChangedSince(const PimTask& task, std::string_view backup) {
  return Changed(task, backup, TaskRows());
}

}  // namespace orv

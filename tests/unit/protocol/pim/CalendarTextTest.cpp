#include <gtest/gtest.h>

#include <functional>

#include "protocol/pim/CalendarText.h"
#include "tests/unit/pim/PimSamples.h"

namespace orv {
namespace {

// The shared sample, with a semicolon in its subject and an "=" in its body.
PimAppointment Meeting() {
  PimAppointment a = test::FullAppointment();
  a.subject = "Meeting; all";
  a.body = "Bring=notes";
  return a;
}

TEST(CalendarTextTest, AppointmentGoldenText) {
  EXPECT_EQ(AppointmentToCalendarText(Meeting()),
            "BEGIN:VCALENDAR\r\n"
            "BEGIN:VEVENT\r\n"
            "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Bring=3Dnotes\r\n"
            "X-SENSITIVITY:2\r\n"
            "X-BUSY:1\r\n"
            "CATEGORIES:Work\r\n"
            "X-REMINDMIN:10\r\n"
            "X-REMINDER:YES\r\n"
            "X-RECURRENCE:5;3;5\r\n"
            "X-ALLDAY:NO\r\n"
            "DTEND:20270305T103000\r\n"
            "DTSTART:20270305T090000\r\n"
            "LOCATION:Room 1\r\n"
            "SUMMARY:Meeting; all\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n");
}

TEST(CalendarTextTest, TaskGoldenText) {
  PimTask t;
  t.subject = "Pay";
  t.importance = 2;
  t.complete = true;
  t.dueDate = PimDateTime{2027, 1, 31, 0, 0, 0};
  t.recurrence.type = kRecursWeekly;
  t.recurrence.dayOfWeekMask = 2;
  EXPECT_EQ(TaskToCalendarText(t),
            "BEGIN:VCALENDAR\r\n"
            "BEGIN:VTODO\r\n"
            "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:\r\n"
            "X-SENSITIVITY:0\r\n"
            "CATEGORIES:\r\n"
            "X-REMINDTIME:00-1-1-1T-1-1-1\r\n"
            "X-REMINDER:NO\r\n"
            "X-RECURRENCE:1;2\r\n"
            "DUE:20270131T000000\r\n"
            "DTSTART:00-1-1-1T-1-1-1\r\n"
            "STATUS:COMPLETED\r\n"
            "PRIORITY:2\r\n"
            "SUMMARY:Pay\r\n"
            "END:VTODO\r\n"
            "END:VCALENDAR\r\n");
  PimTask read;
  ASSERT_TRUE(CalendarTextToTask(TaskToCalendarText(t), read));
  EXPECT_EQ(read, t);
  EXPECT_FALSE(TaskChangedSince(t, TaskToCalendarText(t)));
}

TEST(CalendarTextTest, AppointmentReadsBackUnchanged) {
  const PimAppointment meeting = Meeting();
  const std::string text = AppointmentToCalendarText(meeting);
  PimAppointment read;
  ASSERT_TRUE(CalendarTextToAppointment(text, read));
  // Semicolons split a plain value: the subject keeps its first component.
  PimAppointment expected = meeting;
  expected.subject = "Meeting";
  EXPECT_EQ(read, expected);
  EXPECT_FALSE(AppointmentChangedSince(expected, text));
}

struct FlagCase {
  const char* value;
  bool allDay;
};

TEST(CalendarTextTest, FlagsAndStatusAreTrueOnlyForTheirExactWord) {
  for (const FlagCase c : {FlagCase{"YES", true}, FlagCase{"yes", false}, FlagCase{"", false},
                           FlagCase{"NO", false}}) {
    PimAppointment a;
    a.allDayEvent = !c.allDay;
    ASSERT_TRUE(CalendarTextToAppointment(
        std::string("BEGIN:VCALENDAR\r\nX-ALLDAY:") + c.value + "\r\nEND:VCALENDAR\r\n", a));
    EXPECT_EQ(a.allDayEvent, c.allDay) << c.value;
  }
  for (const FlagCase c : {FlagCase{"COMPLETED", true}, FlagCase{"completed", false},
                           FlagCase{"NOT COMPLETED", false}, FlagCase{"DONE", false}}) {
    PimTask t;
    ASSERT_TRUE(CalendarTextToTask(std::string("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nSTATUS:") +
                                       c.value + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
                                   t));
    EXPECT_EQ(t.complete, c.allDay) << c.value;
  }
}

TEST(CalendarTextTest, AbsentPropertiesKeepTheItemsValues) {
  PimAppointment a;
  a.end = {2030, 1, 2, 3, 4, 5};
  ASSERT_TRUE(CalendarTextToAppointment(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270101T080910\r\nX-RECURRENCE:2;15\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n",
      a));
  EXPECT_EQ(a.start, (PimDateTime{2027, 1, 1, 8, 9, 10}));
  EXPECT_EQ(a.end, (PimDateTime{2030, 1, 2, 3, 4, 5}));
  EXPECT_EQ(a.recurrence.type, kRecursMonthly);
  EXPECT_EQ(a.recurrence.dayOfMonth, 15);
  EXPECT_FALSE(CalendarTextToAppointment("", a));
  PimTask t;
  EXPECT_FALSE(CalendarTextToTask("garbage", t));
}

TEST(CalendarTextTest, ChangesAreSeenInEveryRowAndRecurrenceByTypeOnly) {
  const std::string backup = AppointmentToCalendarText(Meeting());
  const std::function<void(PimAppointment&)> changes[] = {
      [](PimAppointment& a) { a.location = "x"; },
      [](PimAppointment& a) { a.end.minute = 31; },
      [](PimAppointment& a) { a.allDayEvent = true; },
      [](PimAppointment& a) { a.recurrence.type = kRecursDaily; },
      [](PimAppointment& a) { a.reminderMinutesBeforeStart = 5; },
      [](PimAppointment& a) { a.body = ""; },
  };
  for (const auto& change : changes) {
    PimAppointment a = Meeting();
    a.subject = "Meeting";
    change(a);
    EXPECT_TRUE(AppointmentChangedSince(a, backup));
  }
  PimAppointment sameType = Meeting();
  sameType.subject = "Meeting";
  sameType.recurrence.dayOfMonth = 6;
  EXPECT_FALSE(AppointmentChangedSince(sameType, backup));
  EXPECT_TRUE(AppointmentChangedSince(sameType, ""));
}

}  // namespace
}  // namespace orv

// Items with every field set, for the store and file tests.
#pragma once

#include "pim/PimRecords.h"

namespace orv::test {

// Each telephone and fax field has a value of its own, so a store that mixes up two of them fails
// the comparison.
inline PimContact FullContact() {
  PimContact c;
  c.businessFaxNumber = "010-1";
  c.companyName = "Orvan";
  c.department = "Mail";
  c.email1Address = "a@x.cn";
  c.email2Address = "b@x.cn";
  c.email3Address = "c@x.cn";
  c.mobileTelephoneNumber = "138";
  c.officeLocation = "3F";
  c.pagerNumber = "2";
  c.business2TelephoneNumber = "3";
  c.businessTelephoneNumber = "4";
  c.home2TelephoneNumber = "5";
  c.homeTelephoneNumber = "6";
  c.spouse = "Li";
  c.homeFaxNumber = "7";
  c.carTelephoneNumber = "8";
  c.assistantName = "Wang";
  c.assistantTelephoneNumber = "9";
  // The comma belongs to the text and has to be escaped in a vCard, where it can separate values.
  c.children = "Xiao, Da";
  c.categories = "Friends,Work";
  c.webPage = "http://x.cn/";
  c.jobTitle = "Boss";
  c.lastName = "张";
  c.firstName = "三";
  c.middleName = "M";
  c.fileAs = "张三";
  // The line break inside the street must come back as CR LF.
  c.homeAddress = {"Road 1\r\nFlat 2", "Beijing", "BJ", "100000", "China"};
  // Just the street is set; the empty parts must keep their places.
  c.otherAddress = {"Other 2", "", "", "", ""};
  c.businessAddress = {"Work 3", "Shanghai", "SH", "200000", "中国"};
  c.radioTelephoneNumber = "10";
  // With its property name this is longer than the 75 octets after which vCard lines are folded,
  // so reading must unfold it.
  c.body = "line one\r\nline two, with a long text that is folded somewhere beyond the limit";
  c.suffix = "Jr";
  // A leap day, valid because 1980 is a leap year.
  c.birthday = PimDateTime{1980, 2, 29, 0, 0, 0};
  c.anniversary = PimDateTime{2005, 10, 1, 0, 0, 0};
  return c;
}

inline PimAppointment FullAppointment() {
  PimAppointment a;
  a.subject = "Meeting";
  a.location = "Room 1";
  a.start = {2027, 3, 5, 9, 0, 0};
  a.end = {2027, 3, 5, 10, 30, 0};
  a.recurrence.type = kRecursYearly;
  // Month 3 and day 5 agree with the start date, so the first meeting fits its own rule.
  a.recurrence.monthOfYear = 3;
  a.recurrence.dayOfMonth = 5;
  a.reminderSet = true;
  a.reminderMinutesBeforeStart = 10;
  a.categories = "Work";
  a.busyStatus = 1;
  a.sensitivity = 2;
  a.body = "Bring notes\r\nand tea";
  return a;
}

inline PimTask FullTask() {
  PimTask t;
  t.subject = "Pay";
  t.importance = 2;
  t.complete = true;
  t.startDate = PimDateTime{2027, 1, 1, 8, 0, 0};
  t.dueDate = PimDateTime{2027, 1, 31, 17, 0, 0};
  // The file tests expect mask 2 with instance 5 to be written as BYDAY=-1MO, the last Monday of
  // the month.
  t.recurrence.type = kRecursMonthNth;
  t.recurrence.dayOfWeekMask = 2;
  t.recurrence.instance = 5;
  t.recurrence.interval = 2;
  t.recurrence.occurrences = 4;
  t.reminderSet = true;
  t.reminderTime = PimDateTime{2027, 1, 31, 9, 0, 0};
  t.categories = "Home";
  t.sensitivity = 1;
  t.body = "rent";
  return t;
}

}  // namespace orv::test

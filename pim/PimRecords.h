// Contacts, appointments and tasks as plain records: the fields the client
// synchronises, in the item store's terms.
#pragma once

#include <optional>
#include <string>

namespace orv {

// A local (floating) time; a date alone has 00:00:00.
struct PimDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const PimDateTime&) const = default;
};

struct PimAddress {
  std::string street;
  std::string city;
  std::string state;
  std::string postalCode;
  std::string country;

  bool operator==(const PimAddress&) const = default;
};

// The item store's recurrence types: once (-1), daily 0, weekly 1, monthly
// 2, monthly on the nth weekday 3, yearly 5, yearly on the nth weekday 6.
inline constexpr int kRecursOnce = -1;
inline constexpr int kRecursDaily = 0;
inline constexpr int kRecursWeekly = 1;
inline constexpr int kRecursMonthly = 2;
inline constexpr int kRecursMonthNth = 3;
inline constexpr int kRecursYearly = 5;
inline constexpr int kRecursYearNth = 6;

struct PimRecurrence {
  int type = kRecursOnce;
  int dayOfWeekMask = 0;  // Sunday 1, Monday 2, ... Saturday 64
  int dayOfMonth = 0;
  int monthOfYear = 0;
  int instance = 0;  // which weekday of the month (1-5) for the nth types
  int interval = 1;
  int occurrences = 0;  // 0: no count
  std::optional<PimDateTime> patternEnd;

  bool operator==(const PimRecurrence&) const = default;
};

struct PimContact {
  std::string businessFaxNumber, companyName, department, email1Address, email2Address,
      email3Address, mobileTelephoneNumber, officeLocation, pagerNumber, business2TelephoneNumber,
      businessTelephoneNumber, home2TelephoneNumber, homeTelephoneNumber, spouse, homeFaxNumber,
      carTelephoneNumber, assistantName, assistantTelephoneNumber, children, categories, webPage,
      jobTitle, lastName, firstName, middleName, fileAs, radioTelephoneNumber, body, suffix;
  PimAddress homeAddress, otherAddress, businessAddress;
  std::optional<PimDateTime> birthday, anniversary;

  bool operator==(const PimContact&) const = default;
};

struct PimAppointment {
  std::string subject, location, categories, body;
  PimDateTime start, end;
  bool allDayEvent = false;
  PimRecurrence recurrence;
  bool reminderSet = false;
  int reminderMinutesBeforeStart = 15;
  int busyStatus = 2;   // free 0, tentative 1, busy 2, out of office 3
  int sensitivity = 0;  // normal 0, personal 1, private 2, confidential 3

  bool operator==(const PimAppointment&) const = default;
};

struct PimTask {
  std::string subject, categories, body;
  int importance = 1;  // low 0, normal 1, high 2
  bool complete = false;
  std::optional<PimDateTime> startDate, dueDate;
  PimRecurrence recurrence;
  bool reminderSet = false;
  std::optional<PimDateTime> reminderTime;
  int sensitivity = 0;

  bool operator==(const PimTask&) const = default;
};

}  // namespace orv

// Reading the time of a received mail, table-driven.
#include <gtest/gtest.h>

#include "mailstore/MailTime.h"
#include "tests/support/Times.h"

namespace orv {
namespace {

FileTime Utc(int year, int month, int day, int hour, int minute, int second) {
  return FileTimeFromSystemTime(test::DateTime(year, month, day, hour, minute, second));
}

TEST(MailTimeTest, ReadsTheServicesTimesAsUtc) {
  const FileTime expected = Utc(2008, 10, 1, 3, 4, 5);
  const char* same[] = {
      "Wed, 1 Oct 2008 11:04:05 +0800",
      "Wed,1 Oct 2008 11:04:05 +0800",  // no space after the comma
      "Wed, 1 Oct 2008 11:04:05 +0800 (CST)",
      "Wed, 01 Oct 2008 03:04:05 +0000",
      "1 Oct 2008 03:04:05 GMT",          // no weekday, a named zone
      "Wed, 1 October 2008 03:04:05",     // the month by its first letters, no zone
      "Tue, 30 Sep 2008 22:04:05 -0500",  // behind UTC
  };
  for (const char* text : same) {
    FileTime utc = 0;
    ASSERT_TRUE(ParseMailTime(text, utc)) << text;
    EXPECT_EQ(utc, expected) << text;
  }
}

TEST(MailTimeTest, OnlyTheHoursOfTheZoneCount) {
  FileTime utc = 0;
  ASSERT_TRUE(ParseMailTime("Wed, 1 Oct 2008 11:04:05 +0530", utc));
  EXPECT_EQ(utc, Utc(2008, 10, 1, 6, 4, 5));
  ASSERT_TRUE(ParseMailTime("Wed, 1 Oct 2008 11:04 +0000", utc));  // no seconds
  EXPECT_EQ(utc, Utc(2008, 10, 1, 11, 4, 0));
}

TEST(MailTimeTest, TheZoneIsGivenAsItCounted) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"Thu, 2 Oct 2008 00:30:00 +0800", 480},    {"Thu, 2 Oct 2008 00:30:00 -0530 (EST)", -300},
      {"Thu, 2 Oct 2008 00:30:00 +0000", 0},      {"Thu, 2 Oct 2008 00:30:00 GMT", std::nullopt},
      {"Thu, 2 Oct 2008 00:30:00", std::nullopt},
  };
  for (const auto& [text, zone] : cases) {
    FileTime utc = 0;
    std::optional<int> read = 12345;
    ASSERT_TRUE(ParseMailTime(text, utc, &read)) << text;
    EXPECT_EQ(read, zone) << text;
  }
}

TEST(MailTimeTest, WhatIsNoTimeIsRefused) {
  const char* refused[] = {
      "",
      "yesterday",
      "Wed, 1 oct 2008 11:04:05 +0800",  // months are compared with their case
      "Wed, 1 Okt 2008 11:04:05 +0800",
      "Sat, 30 Feb 2008 11:04:05 +0800",  // no such day
      "Wed, 1 Oct 2008 25:04:05 +0800",
      "Wed, 1 Oct 2008 11:61:05 +0800",
      "Wed, 1 Oct 99999 11:04:05 +0800",
      "Wed, x Oct 2008 11:04:05 +0800",
      "Wed, 1 Oct 2008",
  };
  for (const char* text : refused) {
    FileTime utc = 7;
    EXPECT_FALSE(ParseMailTime(text, utc)) << text;
    EXPECT_EQ(utc, 7u) << text;
  }
}

}  // namespace
}  // namespace orv

// The QTest suites of this program register themselves here; main() runs
// all of them or the one named on the command line.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::test {

struct Suite {
  std::string name;
  std::function<std::unique_ptr<QObject>()> make;
};

std::vector<Suite>& Suites();

struct SuiteRegistration {
  SuiteRegistration(const char* name, std::function<std::unique_ptr<QObject>()> make) {
    Suites().push_back({name, std::move(make)});
  }
};

}  // namespace orv::test

#define ORV_UI_SUITE(Class)                                        \
  static const ::orv::test::SuiteRegistration Class##Registration( \
      #Class, [] { return std::unique_ptr<QObject>(new Class); })

// The user-interface tests, offscreen:
//   ui_tests                 every suite
//   ui_tests SUITE [ARGS]    one suite, with QTest's arguments
//   ui_tests --render DIR    every screen and state as a PNG file in DIR
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "tests/ui/Renderer.h"
#include "tests/ui/Suites.h"
#include "ui/Theme.h"

namespace orv::test {
std::vector<Suite>& Suites() {
  static std::vector<Suite> suites;
  return suites;
}
}  // namespace orv::test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  orv::theme::ApplyApplicationFont();
  if (argc == 3 && std::strcmp(argv[1], "--render") == 0) {
    const int written = orv::test::RenderAll(QString::fromLocal8Bit(argv[2]));
    std::printf("%d pictures written to %s\n", written, argv[2]);
    return written > 0 ? 0 : 1;
  }
  int failed = 0;
  bool found = false;
  for (const auto& suite : orv::test::Suites()) {
    if (argc >= 2 && suite.name != argv[1]) continue;
    found = true;
    auto object = suite.make();
    // QTest sees the program name and whatever follows the suite's name.
    std::vector<char*> args = {argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    failed += QTest::qExec(object.get(), static_cast<int>(args.size()), args.data()) != 0;
  }
  if (!found) {
    std::fprintf(stderr, "no such suite: %s\n", argv[1]);
    return 2;
  }
  return failed == 0 ? 0 : 1;
}

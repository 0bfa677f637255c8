// The pictures of every screen and state (ui_tests --render DIR) still
// render: each file is written and shows something, the account, filter
// and subscription screens are among them, and no two states look the
// same.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTest>

#include "tests/support/TempDir.h"
#include "tests/ui/Renderer.h"
#include "tests/ui/Suites.h"

namespace orv::test {

class RenderTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryScreenAndStateRenders();
};

void RenderTest::EveryScreenAndStateRenders() {
  TempDir dir;
  const QString path = QString::fromStdString(dir.path());
  const int written = RenderAll(path);
  const QStringList files = QDir(path).entryList({"*.png"}, QDir::Files);
  QCOMPARE(files.size(), written);
  QVERIFY(written >= 80);
  for (const char* name :
       {"accounts", "mailbox-kind", "mailbox-public", "mailbox-custom", "mailbox-server",
        "mailbox-modify-public", "mailbox-modify-custom", "mailbox-modify-server", "filters",
        "filter-add", "filter-modify", "login-success", "main-status-account-status-2",
        "rss-categories", "rss-feeds", "rss-mine", "rss-own-feed", "news-flash"}) {
    QVERIFY2(files.contains(QString(name) + ".png"), name);
  }
  QHash<QByteArray, QString> seen;
  for (const QString& name : files) {
    QFile file(path + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    QVERIFY2(!seen.contains(digest), qPrintable(name + " looks as " + seen.value(digest)));
    seen.insert(digest, name);
  }
  for (const QString& name : files) {
    const QImage image(path + name);
    QVERIFY2(image.width() >= 240 && image.height() >= 320, qPrintable(name));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
      for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 20, qPrintable(name + " looks blank"));
  }
}

ORV_UI_SUITE(RenderTest);

}  // namespace orv::test

#include "RenderTest.moc"

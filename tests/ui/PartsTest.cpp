// The small parts: the pictures against their source, the string table as
// the one home of the Chinese texts, the help file.
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include "tests/support/TempDir.h"
#include "tests/ui/Suites.h"
#include "ui/LocalFile.h"
#include "ui/Pictures.h"
#include "ui/StringTable.h"
#include "ui/pictures/PictureArt.h"

namespace orv::test {

// The slots need neither a window nor the harness and can run in any order.
class PartsTest : public QObject {
  Q_OBJECT

 private slots:
  void EmbeddedPicturesAreWhatTheirSourceDraws();
  void PicturesHaveTheirPlacesSizes();
  void ChineseTextsLiveOnlyInTheStringTable();
  void AMissingHelpFileIsNotHandedToTheDesktop();
};

// The PNG files in ui/pictures are drawn by ui/pictures/PictureArt.cpp;
// after a change there, orv-draw-pictures redraws them.
void PartsTest::EmbeddedPicturesAreWhatTheirSourceDraws() {
  for (const auto& picture : art::DrawAll()) {
    const QImage embedded(":/pictures/" + picture.file);
    // A picture missing from the resources loads as a null image, so it is reported by name before
    // anything is compared.
    QVERIFY2(!embedded.isNull(), qPrintable(picture.file));
    // Images of different formats count as unequal even when their pixels match, so both sides are
    // brought to one format first.
    QVERIFY2(embedded.convertToFormat(QImage::Format_ARGB32) ==
                 picture.image.convertToFormat(QImage::Format_ARGB32),
             qPrintable(picture.file + " differs from its source: redraw it"));
  }
}

void PartsTest::PicturesHaveTheirPlacesSizes() {
  QCOMPARE(pictures::Background().size(), QSize(240, 200));
  QCOMPARE(pictures::Logo().size(), QSize(240, 250));
  for (int i = 0; i < 8; ++i) QCOMPARE(pictures::WaitFrame(i).size(), QSize(90, 40));
  QCOMPARE(pictures::WaitGoal().size(), QSize(70, 30));
  for (const QIcon& icon :
       {pictures::TrayNormal(), pictures::TrayDimmed(), pictures::TrayError()}) {
    // Exactly one size is allowed, so an icon that gains a second one fails too.
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
  }
  for (int status = 0; status < 4; ++status) {
    QCOMPARE(pictures::AccountStatus(status).size(), QSize(16, 16));
  }
}

void PartsTest::ChineseTextsLiveOnlyInTheStringTable() {
  QStringList offenders;
  QDirIterator files(ORV_SOURCE_DIR "/ui", {"*.h", "*.cpp"}, QDir::Files,
                     QDirIterator::Subdirectories);
  int seen = 0;
  while (files.hasNext()) {
    const QString path = files.next();
    ++seen;
    // The table is counted in seen but not searched.
    if (path.endsWith("/StringTable.cpp")) continue;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // In UTF-8 every byte of a character outside ASCII is 0x80 or above; "墨" begins with 0xE5.
    // Comments in the sources count as well. The cast is needed because a signed char would hold
    // that byte as a negative number and never reach 0x80.
    if (std::any_of(content.begin(), content.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      offenders << path;
    }
  }
  // Guards against a wrong source directory: with no files found there would be no offenders, and
  // the test would pass without having looked at anything.
  QVERIFY(seen > 20);
  QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(", ")));
  QCOMPARE(Text(IDS_PRODUCT_NAME), QString("墨隼"));
  QCOMPARE(Text(IDS_NOTICE_TITLE), QString("提示"));
}

void PartsTest::AMissingHelpFileIsNotHandedToTheDesktop() {
  TempDir dir;
  // The directory is new and empty, so the file cannot be there.
  QVERIFY(!OpenLocalFile(dir.File("index.html")));
  QVERIFY(!OpenLocalFile(dir.path()));  // a folder is not a file to show
}

ORV_UI_SUITE(PartsTest);

}  // namespace orv::test

#include "PartsTest.moc"

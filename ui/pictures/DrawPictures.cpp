// orv-draw-pictures DIR: writes every picture of the client as a PNG file
// into DIR (ui/pictures/ when they are redrawn).
#include <QGuiApplication>
#include <cstdio>

#include "ui/pictures/PictureArt.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orv-draw-pictures DIR\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  for (const auto& picture : orv::art::DrawAll()) {
    if (!picture.image.save(dir + "/" + picture.file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(picture.file));
      return 1;
    }
  }
  return 0;
}

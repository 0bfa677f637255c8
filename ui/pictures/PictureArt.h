// The source of the client's pictures: each is drawn here with QPainter,
// and orv-draw-pictures writes them as the PNG files beside this file, which
// the program embeds. A test checks that the files are what this code draws.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace orv::art {

struct Picture {
  QString file;  // e.g. "background.png"
  QImage image;
};

// Every picture, in a fixed order.
std::vector<Picture> DrawAll();

}  // namespace orv::art

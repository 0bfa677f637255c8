/*
 * Draws the client's pictures in memory from shapes and fixed coordinates, so the same call gives
 * the same set again. DrawAll calls one function per picture or family of pictures and pairs each
 * image with its file name. Those functions start from a transparent canvas of the final size and
 * share the ink, seal, sky and mist colours. The bird in the background, the logo, the wait frames
 * and the program icon is one outline, scaled into a box and posed by a single wing value.
 */
#include "ui/pictures/PictureArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace orv::art {

namespace {

const QColor kInk(0x1f, 0x26, 0x3a);
const QColor kSeal(0xb8, 0x32, 0x2a);
const QColor kSky(0xdd, 0xe8, 0xf3);
const QColor kMist(0x9a, 0xa8, 0xbb);

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A QImage made from a size has undefined pixels, so it must be filled before anything is
  // painted over it.
  image.fill(Qt::transparent);
  return image;
}

// A falcon flying to the right in a 100 x 50 box; `wing` runs from -1
// (wings up) to 1 (wings down). The far wing beats a little behind.
QPainterPath Wing(double wing, double shoulderX, double reach) {
  // With the shoulder at 68 and a reach of 1 the tip lies at x = 32, at y = 49 for wings down (1)
  // and y = 1 for wings up (-1). A smaller reach shortens the wing and flattens its beat.
  const double tipY = 25 + wing * 24 * reach;
  const double tipX = shoulderX - 36 * reach;
  QPainterPath path;
  path.moveTo(shoulderX, 23 + wing * 1.5);
  path.cubicTo(shoulderX - 4, 23 + wing * 12 * reach, shoulderX - 18, 24 + wing * 22 * reach, tipX,
               tipY);
  // The trailing edge with the notches of the flight feathers.
  for (int notch = 1; notch <= 3; ++notch) {
    // The notches sit at 1/4, 1/2 and 3/4 of the line from the tip to the point 24 behind the
    // shoulder; for a tip at 32 and a shoulder at 68 that is x = 35, 38 and 41. Their depth
    // follows the wing value and vanishes when the wing is level.
    const double t = notch / 4.0;
    const double x = tipX + (shoulderX - 24 - tipX) * t;
    const double y = tipY + (25 - tipY) * t;
    path.lineTo(x + 3, y - wing * 1.5);
    path.lineTo(x + 1, y + wing * 1.5);
  }
  path.cubicTo(shoulderX - 24, 25, shoulderX - 18, 26, shoulderX - 12, 26);
  path.closeSubpath();
  return path;
}

QPainterPath Falcon(double wing) {
  QPainterPath body;
  // The outline starts at the beak, runs along the back to the forked tail at x = 6, and returns
  // along the belly.
  body.moveTo(99, 24.5);
  body.cubicTo(97, 20, 93, 16.5, 88, 16.5);
  body.cubicTo(84, 16.5, 80, 18.5, 74, 20);
  body.cubicTo(62, 21, 46, 21.5, 30, 22);
  body.lineTo(6, 18);
  body.lineTo(9, 24.5);
  body.lineTo(6, 31);
  body.lineTo(30, 27.5);
  body.cubicTo(48, 31, 64, 33, 78, 31);
  body.cubicTo(84, 30, 88, 28.5, 92, 28);
  body.cubicTo(95, 28, 97, 29, 96.5, 27);
  body.cubicTo(98, 26.5, 99.5, 26, 99, 24.5);
  body.closeSubpath();
  // united merges the overlapping shapes into one outline; merely added to one path, they would
  // leave holes under the default odd-even fill. The far wing trails by 0.25 and stops at -1, so a
  // pose of -0.9 gives it -1 and not -1.15.
  return body.united(Wing(wing, 68, 1.0)).united(Wing(std::max(-1.0, wing - 0.25), 62, 0.8));
}

void PaintFalcon(QPainter& painter, const QRectF& box, double wing, const QColor& color) {
  painter.save();
  painter.translate(box.topLeft());
  // Boxes should be twice as wide as high to keep the proportions: 64 x 32 scales both axes by
  // 0.64. The save and restore around this keep the scaling and the brush from reaching the
  // caller's later drawing.
  painter.scale(box.width() / 100.0, box.height() / 50.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(Falcon(wing));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(88, 21.5), 1.3, 1.3);
  painter.restore();
}

QPainterPath Ridge(double width, double base, double height, double phase, int humps) {
  QPainterPath ridge;
  ridge.moveTo(0, base);
  for (int x = 0; x <= static_cast<int>(width); x += 4) {
    // The first factor stays between 0.1 and 1 and the second between 0.4 and 1, so the crest lies
    // above the base by 4% to 100% of the height. `humps` counts half waves of the sine across the
    // width.
    const double y = base - height * (0.55 + 0.45 * std::sin(x * humps * 3.14159 / width + phase)) *
                                (0.7 + 0.3 * std::cos(x * 0.05 + phase * 2));
    ridge.lineTo(x, y);
  }
  // The shape reaches 200 below its base so that it fills the picture down to the lower edge; the
  // rest is clipped.
  ridge.lineTo(width, base + 200);
  ridge.lineTo(0, base + 200);
  ridge.closeSubpath();
  return ridge;
}

void PaintLandscape(QPainter& painter, int width, int height) {
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, kSky);
  sky.setColorAt(1, Qt::white);
  painter.fillRect(0, 0, width, height, sky);
  QRadialGradient sun(width * 0.74, height * 0.30, height * 0.16);
  sun.setColorAt(0, QColor(0xe0, 0x6a, 0x50, 220));
  // The colour stays strong up to 80% of the radius and then fades to nothing, which gives the
  // disc a soft rim.
  sun.setColorAt(0.8, QColor(0xe0, 0x6a, 0x50, 160));
  sun.setColorAt(1, QColor(0xe0, 0x6a, 0x50, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sun);
  painter.drawEllipse(QPointF(width * 0.74, height * 0.30), height * 0.16, height * 0.16);
  // Base and height are fractions of the picture's height, so in one 200 high the first ridge has
  // its base at 140 and a height of 56. The order runs from far to near: later ridges stand lower,
  // are darker and more opaque, and cover the earlier ones.
  const struct {
    double base, height, phase;
    int humps, alpha;
  } ridges[] = {{0.70, 0.28, 0.3, 3, 70}, {0.82, 0.24, 1.9, 4, 120}, {0.95, 0.20, 4.1, 5, 190}};
  for (const auto& r : ridges) {
    QColor color = kMist.darker(100 + r.alpha / 2);
    color.setAlpha(r.alpha);
    painter.setBrush(color);
    painter.drawPath(Ridge(width, height * r.base, height * r.height, r.phase, r.humps));
  }
}

QImage Background() {
  QImage image = Blank(240, 200);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintLandscape(painter, 240, 200);
  PaintFalcon(painter, QRectF(36, 38, 64, 32), -0.4, kInk);
  PaintFalcon(painter, QRectF(112, 76, 30, 15), 0.5, kInk.lighter(160));
  return image;
}

QImage Logo() {
  QImage image = Blank(240, 250);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(image.rect(), Qt::white);
  const QPointF centre(120, 100);
  QRadialGradient halo(centre, 92);
  halo.setColorAt(0, kSky);
  // The halo ends in the white of the canvas, so no edge shows outside the rings.
  halo.setColorAt(1, Qt::white);
  painter.setPen(Qt::NoPen);
  painter.setBrush(halo);
  painter.drawEllipse(centre, 92, 92);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kInk, 5));
  painter.drawEllipse(centre, 80, 80);
  painter.setPen(QPen(kInk, 1.5));
  painter.drawEllipse(centre, 72, 72);
  // The box is centred on the rings: 44 + 152 / 2 = 120 and 62 + 76 / 2 = 100.
  PaintFalcon(painter, QRectF(44, 62, 152, 76), -0.6, kInk);
  // The red seal, as under an ink painting.
  painter.setPen(Qt::NoPen);
  painter.setBrush(kSeal);
  painter.drawRoundedRect(QRectF(176, 158, 26, 26), 3, 3);
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(181, 163, 16, 3));
  painter.drawRect(QRectF(187.5, 163, 3, 16));
  painter.drawRect(QRectF(181, 176, 16, 3));
  return image;
}

QImage WaitFrame(int index) {
  QImage image = Blank(90, 40);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Eight frames make one full beat: wings down at index 0, level at 2, up at 4. Index 8 would
  // equal index 0, so the loop closes without a jump in the pose. The bird sinks by 3 at index 2
  // and rises by 3 at index 6.
  const double wing = std::cos(index * 2 * 3.14159265 / 8);
  const double rise = std::sin(index * 2 * 3.14159265 / 8) * 3;
  PaintFalcon(painter, QRectF(4, 6 + rise, 56, 28), wing, kInk);
  // Speed lines behind the bird.
  painter.setPen(QPen(kMist, 1.5, Qt::SolidLine, Qt::RoundCap));
  for (int line = 0; line < 3; ++line) {
    const double y = 14 + line * 6 + rise;
    // The lines end at x = 6, 8 and 10 in frame 0 and at 8, 10 and 6 in frame 1, so the lengths
    // seem to flicker.
    painter.drawLine(QPointF(0, y), QPointF(6 + ((index + line) % 3) * 2, y));
  }
  return image;
}

QImage WaitGoal() {
  QImage image = Blank(70, 30);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF envelope(14, 3, 42, 24);
  painter.setPen(QPen(kInk, 1.6));
  painter.setBrush(QColor(0xf6, 0xf1, 0xe4));
  painter.drawRoundedRect(envelope, 2, 2);
  QPainterPath flap;
  flap.moveTo(envelope.topLeft() + QPointF(1, 1));
  flap.lineTo(envelope.center().x(), envelope.center().y() + 2);
  flap.lineTo(envelope.topRight() + QPointF(-1, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(flap);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kSeal);
  // The seal is centred at (35, 18) and covers the point of the flap at (35, 17).
  painter.drawEllipse(envelope.center() + QPointF(0, 3), 3.2, 3.2);
  return image;
}

// The tray icons: a white envelope on a round badge; `cross` adds the
// error mark.
QImage TrayBadge(const QColor& disc, bool cross) {
  QImage image = Blank(16, 16);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(disc);
  painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(3.5, 5, 9, 6.5));
  // The flap is drawn in the badge's own colour, so it looks cut out of the white envelope.
  painter.setPen(QPen(disc, 1.1));
  painter.drawPolyline(QPolygonF({QPointF(3.8, 5.3), QPointF(8, 8.6), QPointF(12.2, 5.3)}));
  if (cross) {
    painter.setPen(QPen(QColor(0xff, 0xe0, 0x40), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    painter.drawLine(QPointF(14.5, 10.5), QPointF(10.5, 14.5));
  }
  return image;
}

QImage ProgramIcon() {
  QImage image = Blank(48, 48);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInk);
  painter.drawEllipse(QRectF(1, 1, 46, 46));
  PaintFalcon(painter, QRectF(4, 12, 40, 20), -0.9, Qt::white);
  painter.setBrush(kSeal);
  // At this size the seal is a plain square, without the bars it has in the logo.
  painter.drawRoundedRect(QRectF(33, 33, 9, 9), 1.5, 1.5);
  return image;
}

// The state of a mailbox account: 0 usable, 1 being checked, 2 failed,
// 3 switched off.
QImage AccountStatus(int status) {
  QImage image = Blank(16, 16);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colours[] = {QColor(0x2e, 0x8b, 0x57), QColor(0xd9, 0x9a, 0x1e), kSeal,
                            QColor(0x90, 0x90, 0x90)};
  painter.setPen(Qt::NoPen);
  // `status` is used directly as an index, so it must be 0 to 3; the default case below therefore
  // serves 3.
  painter.setBrush(colours[status]);
  painter.drawEllipse(QRectF(1, 1, 14, 14));
  painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  switch (status) {
    case 0:
      painter.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
      break;
    case 1:
      painter.drawLine(QPointF(8, 4.5), QPointF(8, 8.5));
      painter.drawLine(QPointF(8, 8.5), QPointF(11, 10));
      break;
    case 2:
      painter.drawLine(QPointF(8, 4), QPointF(8, 9));
      // With a round cap, a single point comes out as a dot as wide as the pen, here the foot of
      // the exclamation mark.
      painter.drawPoint(QPointF(8, 12));
      break;
    default:
      painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
      break;
  }
  return image;
}

}  // namespace

std::vector<Picture> DrawAll() {
  std::vector<Picture> all;
  all.push_back({"background.png", Background()});
  all.push_back({"logo.png", Logo()});
  // Writes wait0.png to wait7.png; the count must match the 8 that WaitFrame divides the beat by.
  for (int i = 0; i < 8; ++i) all.push_back({QString("wait%1.png").arg(i), WaitFrame(i)});
  all.push_back({"wait-goal.png", WaitGoal()});
  all.push_back({"tray-normal.png", TrayBadge(QColor(0x2f, 0x5d, 0xa8), false)});
  all.push_back({"tray-dimmed.png", TrayBadge(QColor(0xa0, 0xa4, 0xab), false)});
  all.push_back({"tray-error.png", TrayBadge(kSeal, true)});
  all.push_back({"program.png", ProgramIcon()});
  for (int status = 0; status < 4; ++status) {
    all.push_back({QString("account%1.png").arg(status), AccountStatus(status)});
  }
  return all;
}

}  // namespace orv::art

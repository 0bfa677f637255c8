/*
 * Derives the heading font from the body font, so a new family set in BodyFont reaches both.
 */
#include "ui/Theme.h"

#include <QApplication>

namespace orv::theme {

QFont BodyFont() {
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(12);
  return font;
}

QFont HeadingFont() {
  QFont font = BodyFont();
  font.setPixelSize(15);
  font.setBold(true);
  return font;
}

void ApplyApplicationFont() { QApplication::setFont(BodyFont()); }

}  // namespace orv::theme

/*
 * Lays out and paints the frame that full-window pages share. A page starts hidden at its host's
 * size; OpenOver fits it again, raises it and takes the focus, and each resize gives the body
 * whatever height the caption strip and the soft keys leave.
 */
#include "ui/Page.h"

#include <QPainter>

#include "ui/StringTable.h"
#include "ui/Theme.h"

namespace orv {

Page::Page(QWidget* host) : QWidget(host), body_(this), keys_(this) {
  setAutoFillBackground(false);
  setGeometry(host->rect());
  hide();
}

void Page::OpenOver() {
  // The host may have changed size since the constructor ran, so its rectangle is read again.
  setGeometry(parentWidget()->rect());
  show();
  raise();
  setFocus(Qt::OtherFocusReason);
}

void Page::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme::kPaper);
  PaintCaption(this);
}

void Page::resizeEvent(QResizeEvent*) {
  body_.setGeometry(0, theme::kCaptionHeight, width(),
                    height() - theme::kCaptionHeight - SoftKeyBar::kHeight);
  keys_.setGeometry(0, height() - SoftKeyBar::kHeight, width(), SoftKeyBar::kHeight);
}

void PaintCaption(QWidget* widget) {
  QPainter painter(widget);
  const QRect strip(0, 0, widget->width(), theme::kCaptionHeight);
  painter.fillRect(strip, theme::kInk);
  painter.setPen(Qt::white);
  QFont font = theme::BodyFont();
  font.setPixelSize(14);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(strip.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   Text(IDS_PRODUCT_NAME));
}

}  // namespace orv

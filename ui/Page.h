// A full-window page: the caption strip with the product name at the top,
// the page's own area in between and the soft-key bar at the bottom. The
// main window's screens, its busy indicator and its logo are pages laid
// over the main window, which they cover whole.
#pragma once

#include <QWidget>

#include "ui/SoftKeyBar.h"

namespace orv {

class Page : public QWidget {
 public:
  // Covers `host` (the main window) and stays hidden until OpenOver.
  explicit Page(QWidget* host);

  // Shows the page above everything else on the host and gives it focus.
  void OpenOver();
  SoftKeyBar& softKeys() { return keys_; }
  // The area between the caption strip and the soft keys.
  QWidget& body() { return body_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QWidget body_;
  SoftKeyBar keys_;
};

// Paints the caption strip with the product name into `widget`.
void PaintCaption(QWidget* widget);

}  // namespace orv

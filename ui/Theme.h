// The look shared by every page: sizes, colours and the font.
#pragma once

#include <QColor>
#include <QFont>

namespace orv::theme {

// The handset-shaped window, in logical pixels.
constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 320;
constexpr int kCaptionHeight = 26;

inline const QColor kInk{0x1f, 0x26, 0x3a};
inline const QColor kBarColor{0x2b, 0x33, 0x4d};
inline const QColor kBarLineColor{0x5a, 0x66, 0x88};
inline const QColor kPaper{0xff, 0xff, 0xff};
inline const QColor kAccent{0xb8, 0x32, 0x2a};

inline constexpr char kSoftKeyStyle[] =
    "QPushButton { color: white; border: none; font-size: 13px; }"
    "QPushButton:pressed { background: #46507a; }";

// WenQuanYi Micro Hei (fonts-wqy-microhei) carries the Chinese glyphs.
QFont BodyFont();
QFont HeadingFont();
// Installs the body font as the application's font.
void ApplyApplicationFont();

}  // namespace orv::theme

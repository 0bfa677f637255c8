// The client's pictures, embedded from ui/pictures/ (drawn by
// ui/pictures/PictureArt.cpp).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace orv::pictures {

QPixmap Background();      // 240 x 200, main window at (0, 40)
QPixmap Logo();            // 240 x 250, logo at (0, 28)
QPixmap WaitFrame(int i);  // 90 x 40, the busy indicator's frame i (0..7)
QPixmap WaitGoal();        // 70 x 30, the busy indicator's fixed picture
QIcon TrayNormal();        // 16 x 16 tray icons
QIcon TrayDimmed();
QIcon TrayError();
QIcon ProgramIcon();                // 48 x 48
QPixmap AccountStatus(int status);  // 16 x 16, statuses 0..3

}  // namespace orv::pictures

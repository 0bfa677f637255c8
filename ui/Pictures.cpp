/*
 * Builds the client's pixmaps and icons from the embedded resources under :/pictures/, with one
 * loader adding that prefix to each file name.
 */
#include "ui/Pictures.h"

#include <QString>

namespace orv::pictures {

namespace {
QPixmap Load(const QString& name) { return QPixmap(QStringLiteral(":/pictures/") + name); }
}  // namespace

QPixmap Background() { return Load("background.png"); }
QPixmap Logo() { return Load("logo.png"); }
QPixmap WaitFrame(int i) { return Load(QString("wait%1.png").arg(i)); }
QPixmap WaitGoal() { return Load("wait-goal.png"); }
QIcon TrayNormal() { return QIcon(Load("tray-normal.png")); }
QIcon TrayDimmed() { return QIcon(Load("tray-dimmed.png")); }
QIcon TrayError() { return QIcon(Load("tray-error.png")); }
QIcon ProgramIcon() { return QIcon(Load("program.png")); }
QPixmap AccountStatus(int status) {
  // Statuses outside 0 to 3 fall back to picture 0, so both -1 and 4 give account0.png.
  return Load(QString("account%1.png").arg(status >= 0 && status <= 3 ? status : 0));
}

}  // namespace orv::pictures

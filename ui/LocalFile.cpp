/*
 * Passes an existing regular file to the desktop as a file URL; a directory or missing path gives
 * false.
 */
#include "ui/LocalFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace orv {

bool OpenLocalFile(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (!QFileInfo(file).isFile()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace orv

/*
 * Carries out the windows' requests with Qt: message boxes that wait for an answer, and either a
 * detached process or the desktop's own handler for opening a file.
 */
#include "support/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace vantrell {

bool SystemDesktop::confirm(QWidget* owner, const QString& question) {
  return QMessageBox::question(owner, QString(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
         QMessageBox::Yes;
}

void SystemDesktop::showError(QWidget* owner, const QString& message) {
  QMessageBox::critical(owner, QString(), message);
}

void SystemDesktop::open(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  const QFileInfo info(path);
  // Folders usually have the execute permission too, so isFile() keeps them out of this branch.
  if (info.isFile() && info.isExecutable()) {
    QProcess::startDetached(path, {}, info.absolutePath());
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace vantrell

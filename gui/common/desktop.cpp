#include "gui/common/desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include "core/localisation/resource_strings.h"
#include "gui/common/file_filter.h"
#include "gui/common/qt_text.h"

namespace vantrell {

bool SystemDesktop::confirm(QWidget* owner, const QString& question) {
  QMessageBox box(QMessageBox::Question, toQt(LoadResString(res::kConfirm)), question, QMessageBox::NoButton, owner);
  QPushButton* yes = box.addButton(toQt(LoadResString(res::kYes)), QMessageBox::YesRole);
  box.addButton(toQt(LoadResString(res::kNo)), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.exec();
  return box.clickedButton() == yes;
}

void SystemDesktop::showError(QWidget* owner, const QString& message) {
  QMessageBox box(QMessageBox::Critical, toQt(LoadResString(res::kError)), message, QMessageBox::NoButton, owner);
  box.addButton(toQt(LoadResString(res::kOK)), QMessageBox::AcceptRole);
  box.exec();
}

void SystemDesktop::open(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  const QFileInfo info(path);
  if (info.isFile() && info.isExecutable()) {
    QProcess::startDetached(path, {}, info.absolutePath());
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SystemDesktop::openAddress(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

}  // namespace vantrell

namespace vantrell {
namespace {

std::optional<FileChoice> runDialog(QWidget* owner, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner, request.title);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = nameFilters(request.filter);
  dialog.setNameFilters(filters.isEmpty() ? QStringList{QString()} : filters);
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return FileChoice{std::filesystem::path(dialog.selectedFiles().first().toStdString()), index};
}

}  // namespace

std::optional<FileChoice> SystemDesktop::chooseFileToOpen(QWidget* owner, const FileDialogRequest& request) {
  return runDialog(owner, request, QFileDialog::AcceptOpen);
}

std::optional<FileChoice> SystemDesktop::chooseFileToSave(QWidget* owner, const FileDialogRequest& request) {
  return runDialog(owner, request, QFileDialog::AcceptSave);
}

}  // namespace vantrell

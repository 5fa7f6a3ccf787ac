/*
 * Carries out the windows' requests with Qt's message boxes, file dialogs and desktop services,
 * and with child processes. The message boxes run modally and take their captions from the
 * resource strings, so a call returns only once the user has answered. Both file choosers share
 * runDialog, which turns the 1-based filter position into a filter text and back. Failures come
 * back as false, an empty optional or a message, depending on the call.
 */
#include "gui/common/desktop.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include "core/localisation/resource_strings.h"
#include "gui/common/file_filter.h"
#include "gui/common/qt_text.h"

namespace vantrell {
namespace {

// Every box shows its message as plain text: messages carry file names and
// servers' answers, which must never be read as markup.

// A Yes/No box that Escape and the close button dismiss without an answer.
// Qt's own box would take them for No, which here would give up the work.
class CancellableQuestion : public QMessageBox {
 public:
  // The standard buttons stay and only their captions are replaced, so run can still find them by
  // their Yes and No codes. Enter answers Yes.
  CancellableQuestion(QWidget* owner, const QString& question)
      : QMessageBox(QMessageBox::Question, toQt(LoadResString(res::kConfirm)), question,
                    QMessageBox::Yes | QMessageBox::No, owner) {
    setTextFormat(Qt::PlainText);
    button(QMessageBox::Yes)->setText(toQt(LoadResString(res::kYes)));
    button(QMessageBox::No)->setText(toQt(LoadResString(res::kNo)));
    setDefaultButton(QMessageBox::Yes);
  }

  // The flag is tested before the clicked button, because a dismissed box would otherwise come out
  // as No. It is never reset, so each box serves for one question.
  Answer run() {
    exec();
    if (dismissed_) return Answer::Cancel;
    return clickedButton() == button(QMessageBox::Yes) ? Answer::Yes : Answer::No;
  }

 protected:
  // Escape is kept from the base class, which would treat it as a press of No.
  void keyPressEvent(QKeyEvent* event) override {
    if (!event->matches(QKeySequence::Cancel)) return QMessageBox::keyPressEvent(event);
    dismissed_ = true;
    reject();
  }
  void closeEvent(QCloseEvent* event) override {
    dismissed_ = true;
    // Goes straight to QDialog, past the QMessageBox handler that would record No as the clicked
    // button.
    QDialog::closeEvent(event);
  }

 private:
  bool dismissed_ = false;
};

}  // namespace

// Only a click on Yes, or Enter on it, gives true; after a dismissal the clicked button is not
// Yes.
bool SystemDesktop::confirm(QWidget* owner, const QString& question) {
  QMessageBox box(QMessageBox::Question, toQt(LoadResString(res::kConfirm)), question,
                  QMessageBox::Yes | QMessageBox::No, owner);
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(toQt(LoadResString(res::kYes)));
  box.button(QMessageBox::No)->setText(toQt(LoadResString(res::kNo)));
  box.setDefaultButton(QMessageBox::Yes);
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

Answer SystemDesktop::ask(QWidget* owner, const QString& question) {
  return CancellableQuestion(owner, question).run();
}

// The box starts without buttons so that OK can carry the translated caption; as the only button
// it also answers Escape.
void SystemDesktop::showError(QWidget* owner, const QString& message) {
  QMessageBox box(QMessageBox::Critical, toQt(LoadResString(res::kError)), message, QMessageBox::NoButton, owner);
  box.setTextFormat(Qt::PlainText);
  box.addButton(toQt(LoadResString(res::kOK)), QMessageBox::AcceptRole);
  box.exec();
}

bool SystemDesktop::open(const std::filesystem::path& file) {
  // Going through fromLocalFile keeps characters such as '#' part of the file name instead of URL
  // syntax.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

// Outside Windows this blocks the caller while xdg-mime runs, for up to five seconds before it is
// given up.
bool SystemDesktop::hasViewerFor(const std::filesystem::path& file) {
#ifdef Q_OS_WIN
  Q_UNUSED(file);
  return true;  // Windows brings a viewer for every kind of file we ship.
#else
  // Goes by the file's name alone, so its content is not read.
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()), QMimeDatabase::MatchExtension);
  // The default type stands for an unknown kind, for which there is no point in asking.
  if (!type.isValid() || type.isDefault()) return false;
  QProcess query;
  query.start("xdg-mime", {"query", "default", type.name()});
  // Also false when xdg-mime could not be started, so a system without it reports no viewer.
  if (!query.waitForFinished(5000)) {
    query.kill();
    // Waits for the killed process to end before query is destroyed.
    query.waitForFinished();
    return false;
  }
  // A successful exit is not enough: blank output means that no default program was named.
  return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
         !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

std::optional<QString> SystemDesktop::start(const std::filesystem::path& program) {
  const QString path = QString::fromStdString(program.string());
  const QFileInfo info(path);
  // A folder at this path gets the same message as a missing file.
  if (!info.isFile()) return toQt(LoadResString(res::kFileDoesNotExist));
  QProcess process;
  process.setProgram(path);
  process.setWorkingDirectory(info.absolutePath());
  // Detached, so the program goes on running after process is destroyed here.
  if (process.startDetached()) return std::nullopt;
  return process.errorString();
}

void SystemDesktop::openAddress(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

}  // namespace vantrell

namespace vantrell {
namespace {

std::optional<FileChoice> runDialog(QWidget* owner, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(owner, request.title);
  dialog.setAcceptMode(mode);
  // Saving must accept a name that does not exist yet.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  const QStringList filters = nameFilters(request.filter);
  dialog.setNameFilters(filters.isEmpty() ? QStringList{QString()} : filters);
  // Index 0 or one past the last pair leaves the dialog's own choice.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The second filter is found at 1 and reported as 2; a text not in the list gives -1 and so 0.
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

#pragma once
// What the windows ask of the desktop: questions, error boxes and the shell's
// "open". One interface, so tests can answer in place of a person.

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace vantrell {

// A file chosen in a file dialog, with the 1-based position of the filter
// pair that was selected when the user confirmed.
struct FileChoice {
  std::filesystem::path path;
  int filterIndex = 0;
};

// A file dialog's settings. The filter is a list of "description|pattern"
// pairs joined with "|"; filterIndex preselects a pair (1-based).
struct FileDialogRequest {
  QString title;
  QString filter;
  int filterIndex = 0;
  QString fileName;
};

// How a Yes/No question ended: Cancel when the user dismissed the box (Escape,
// its close button) without choosing.
enum class Answer { Yes, No, Cancel };

class Desktop {
 public:
  virtual ~Desktop() = default;
  // A confirmation with the buttons Yes and No; true for Yes. Dismissing the
  // box counts as No.
  virtual bool confirm(QWidget* owner, const QString& question) = 0;
  // The same box for a question whose No gives something up: dismissing it
  // answers Cancel, so the caller can leave everything as it was.
  virtual Answer ask(QWidget* owner, const QString& question) = 0;
  // The standard error box.
  virtual void showError(QWidget* owner, const QString& message) = 0;
  // Asks the shell to show a document; false when no program could be asked.
  virtual bool open(const std::filesystem::path& file) = 0;
  // Asks the shell to open a web address; whether that worked is not reported.
  virtual void openAddress(const QString& address) = 0;
  // Whether a program is registered to show files of this one's kind.
  virtual bool hasViewerFor(const std::filesystem::path& file) = 0;
  // Starts a program of our own, detached, in its folder. Nothing when it
  // started; otherwise why it did not.
  virtual std::optional<QString> start(const std::filesystem::path& program) = 0;
  // Nothing when the user cancels. The save dialog asks before replacing an
  // existing file and adds no extension.
  virtual std::optional<FileChoice> chooseFileToOpen(QWidget* owner, const FileDialogRequest& request) = 0;
  virtual std::optional<FileChoice> chooseFileToSave(QWidget* owner, const FileDialogRequest& request) = 0;
};

class SystemDesktop : public Desktop {
 public:
  bool confirm(QWidget* owner, const QString& question) override;
  Answer ask(QWidget* owner, const QString& question) override;
  void showError(QWidget* owner, const QString& message) override;
  bool open(const std::filesystem::path& file) override;
  void openAddress(const QString& address) override;
  bool hasViewerFor(const std::filesystem::path& file) override;
  std::optional<QString> start(const std::filesystem::path& program) override;
  std::optional<FileChoice> chooseFileToOpen(QWidget* owner, const FileDialogRequest& request) override;
  std::optional<FileChoice> chooseFileToSave(QWidget* owner, const FileDialogRequest& request) override;
};

}  // namespace vantrell

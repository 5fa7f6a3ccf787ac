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

class Desktop {
 public:
  virtual ~Desktop() = default;
  // A confirmation with the buttons Yes and No; true for Yes.
  virtual bool confirm(QWidget* owner, const QString& question) = 0;
  // The standard error box.
  virtual void showError(QWidget* owner, const QString& message) = 0;
  // Asks the shell to open a file: programs are started, documents shown.
  // Whether that worked is not reported.
  virtual void open(const std::filesystem::path& file) = 0;
  // Asks the shell to open a web address; whether that worked is not reported.
  virtual void openAddress(const QString& address) = 0;
  // Nothing when the user cancels. The save dialog neither asks before
  // replacing a file nor adds an extension.
  virtual std::optional<FileChoice> chooseFileToOpen(QWidget* owner, const FileDialogRequest& request) = 0;
  virtual std::optional<FileChoice> chooseFileToSave(QWidget* owner, const FileDialogRequest& request) = 0;
};

class SystemDesktop : public Desktop {
 public:
  bool confirm(QWidget* owner, const QString& question) override;
  void showError(QWidget* owner, const QString& message) override;
  void open(const std::filesystem::path& file) override;
  void openAddress(const QString& address) override;
  std::optional<FileChoice> chooseFileToOpen(QWidget* owner, const FileDialogRequest& request) override;
  std::optional<FileChoice> chooseFileToSave(QWidget* owner, const FileDialogRequest& request) override;
};

}  // namespace vantrell

#pragma once
// What the windows ask of the desktop: questions, error boxes and the shell's
// "open". One interface, so tests can answer in place of a person.

#include <QString>

#include <filesystem>

class QWidget;

namespace vantrell {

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
};

class SystemDesktop : public Desktop {
 public:
  bool confirm(QWidget* owner, const QString& question) override;
  void showError(QWidget* owner, const QString& message) override;
  void open(const std::filesystem::path& file) override;
};

}  // namespace vantrell

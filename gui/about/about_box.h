#pragma once
// TAboutBox: who made the program, three credit pictures that open web
// addresses, and the version list of the program and every DLL beside it.
// The list is built once, when the box is created at start-up.

#include <QDialog>

#include <filesystem>

class QLabel;
class QTreeWidget;

namespace vantrell {

class Desktop;

struct AboutBoxEnvironment {
  QString programVersion;
  std::filesystem::path programFile;
  std::filesystem::path programFolder;
  Desktop& desktop;
};

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  TAboutBox(const AboutBoxEnvironment& environment, QWidget* parent = nullptr);

  // Appends the row of the file at this full path.
  void WriteListBoxItem(const std::filesystem::path& fileName);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildAboutPage(QWidget* page);
  void formCreate(const AboutBoxEnvironment& environment);

  Desktop& desktop_;
  const char dateSeparator_;
  QLabel* Label1_;
  QTreeWidget* ListView1_;
};

// The user's date separator: the first character of the locale's short date
// format that is not part of a field, "/" when there is none.
char dateSeparatorOf(const QString& shortDateFormat);

}  // namespace vantrell

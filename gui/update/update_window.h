#pragma once
// The one window of `Update`, `frmUpdate`: shows the installed and published
// numbers and the notes while the update flow runs, and lets the user leave
// with "&Close" once it has ended, however it ended. It comes up in the
// language the editor was left in, and so do its messages.

#include <QDialog>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/localisation/polyglot.h"
#include "core/update/update_flow.h"
#include "gui/localisation/qt_texts.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vantrell {

class Desktop;

struct UpdateWindowEnvironment {
  std::filesystem::path programFolder;
  Desktop& desktop;
  std::chrono::seconds stall{60};
};

class TfrmUpdate : public QDialog, private update::UpdateView {
  Q_OBJECT
 public:
  explicit TfrmUpdate(UpdateWindowEnvironment environment, QWidget* parent = nullptr);
  ~TfrmUpdate() override;

  // Fetches URL immediately followed by FileName into the program folder.
  void DownloadFile(const QString& URL, const QString& FileName);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Timer1Timer();
  void Button1Click();
  void makeFlow();
  void setUpLanguage();

  void showAddress(std::string_view address) override;
  void showInstalled(std::string_view program, std::string_view database) override;
  void showPublished(std::string_view program, std::string_view database, std::string_view notes) override;
  void transferBegins(std::int64_t expectedBytes) override;
  void transferAdvanced(std::int64_t receivedBytes) override;

  UpdateWindowEnvironment env_;
  // The language engine's core exists before the manager and outlives it; a
  // window made where a core already exists shares that one.
  std::unique_ptr<TbsCorePolyglot> bsCorePolyglot_;
  TbsPolyglotManager bsPolyglotManager1_;
  // Qt's own texts follow the language the manager chooses.
  QtTexts qtTexts_{bsPolyglotManager1_};
  std::unique_ptr<update::UpdateFlow> flow_;
  int progressShift_ = 0;

  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox2;
  QGroupBox* GroupBox3;
  QLabel* lblMyProg;
  QLabel* lblMyData;
  QLabel* lblOnlineProg;
  QLabel* lblOnlineData;
  QLabel* lblNotes;
  QPushButton* Button1;
  QTimer* Timer1;
};

}  // namespace vantrell

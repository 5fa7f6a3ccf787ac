#pragma once
// The one window of `Update`, `frmUpdate`: shows the installed and published
// numbers and the notes while the update flow runs, and lets the user leave
// with "&Close" once it has ended, however it ended.

#include <QDialog>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/update/update_flow.h"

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

  void showAddress(std::string_view address) override;
  void showInstalled(std::string_view program, std::string_view database) override;
  void showPublished(std::string_view program, std::string_view database, std::string_view notes) override;
  void transferBegins(std::int64_t expectedBytes) override;
  void transferAdvanced(std::int64_t receivedBytes) override;

  UpdateWindowEnvironment env_;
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

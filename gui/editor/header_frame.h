#pragma once
// The document header: Title, Program Path, Increment and Include CMDOW.
// It only shows values and reports what the user changes.

#include <QFrame>

#include "core/document/document.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vantrell {

class SpinEdit;

class TframeVantrell : public QFrame {
  Q_OBJECT
 public:
  explicit TframeVantrell(QWidget* parent = nullptr);

  // Values the program puts in place: reported as no user change.
  void showHeader(const DocumentHeader& header);

 signals:
  void titleEdited(const QString& title);
  void programPathEdited(const QString& path);
  void cmdowToggled(bool cmdow);
  void incrementChanged(const QString& text);

 private:
  QLineEdit* edTitle_;
  QComboBox* edProgPath_;
  SpinEdit* spnIncrement_;
  QCheckBox* CheckBox1_;
};

}  // namespace vantrell

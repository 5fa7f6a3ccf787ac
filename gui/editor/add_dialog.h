#pragma once
// The Add/Edit dialog: one command's Description, Program File and Parameters.

#include <QDialog>

#include "core/document/document.h"
#include "gui/common/text_field.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantrell {

class TfrmAdd : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAdd(QWidget* parent = nullptr);

  // Caption of the window and of the confirming button, set before each showing.
  void prepare(const QString& caption, const QString& buttonCaption);
  void showFields(const CommandRow& fields);
  CommandRow fields() const;
  void clearFields();

 signals:
  void helpRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showTypedParameters();

  QLineEdit* edDesc_;
  QLineEdit* edProgFile_;
  QComboBox* edParam_;
  QPushButton* bttnAdd_;
  QPushButton* Button1_;
  QToolButton* JvCaptionButton1_;
  // Description, Program File, Parameters as last shown.
  ShownText shown_[3];
  // Whether an offer was picked since the list of offers last showed.
  bool offerPicked_ = false;
};

}  // namespace vantrell

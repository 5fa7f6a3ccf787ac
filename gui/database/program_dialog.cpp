#include "gui/database/program_dialog.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <exception>

#include "core/base/profile_file.h"
#include "core/localisation/message.h"
#include "gui/common/desktop.h"
#include "gui/common/qt_text.h"
#include "gui/common/text_field.h"
#include "gui/common/user_guide.h"

namespace vantrell {
namespace {

constexpr int kRowHeight = 24;
// The label column takes the longest shipped caption ("Commande suppl. 1").
constexpr int kFieldLeft = 136;
constexpr int kFieldWidth = 208;
// Seven rows of 24 below a margin of 8, plus a gap of 4, put the buttons at 180; another row in
// the constructor's table needs the 7 raised.
constexpr int kButtonTop = 8 + 7 * kRowHeight + 4;

QLineEdit* lineEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  showTextsWhole(edit);
  return edit;
}

QPushButton* button(const char* name, const QString& caption, int x, int y, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(x, y, 75, 25);
  return b;
}

}  // namespace

ProgramDialog::ProgramDialog(DatabaseDialogEnvironment environment, settings::Dialog which, const char* objectName,
                             const QString& caption, QWidget* nameField, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      env_(std::move(environment)),
      settings_(ProfileFile(env_.programFolder / settings::kFileName), env_.primaryScreen),
      which_(which),
      nameField_(nameField),
      edProgFile_(lineEdit("edProgFile", this)),
      edParam_(lineEdit("edParam", this)),
      cbExtract_(new QCheckBox("Extract", this)),
      edCommand1_(lineEdit("edCommand1", this)),
      edCommand2_(lineEdit("edCommand2", this)),
      edCommand3_(lineEdit("edCommand3", this)),
      bttnAdd_(button("bttnAdd", "&Add", 188, kButtonTop, this)),
      bttnCancel_(button("bttnCancel", "&Cancel", 269, kButtonTop, this)),
      JvCaptionButton1_(new QToolButton(this)) {
  setObjectName(objectName);
  setWindowTitle(caption);
  setModal(true);
  setFixedSize(380, kButtonTop + 25 + 8);

  nameField->setParent(this);
  cbExtract_->setObjectName("cbExtract");
  // The caption stands left of the box.
  cbExtract_->setLayoutDirection(Qt::RightToLeft);

  const struct {
    const char* labelName;
    const char* caption;
    QWidget* field;
  } rows[] = {
      {"Label1", "Description", nameField},       {"Label2", "Program File", edProgFile_},
      {"Label3", "Parameters", edParam_},         {nullptr, nullptr, cbExtract_},
      {"Label4", "Extra Command 1", edCommand1_}, {"Label5", "Extra Command 2", edCommand2_},
      {"Label6", "Extra Command 3", edCommand3_},
  };
  int y = 8;
  QWidget* previous = nullptr;
  for (const auto& r : rows) {
    if (r.labelName) {
      auto* label = new QLabel(r.caption, this);
      label->setObjectName(r.labelName);
      label->setGeometry(8, y + 2, kFieldLeft - 12, 17);
      label->setBuddy(r.field);
      r.field->setGeometry(kFieldLeft, y, kFieldWidth, 21);
    } else {
      // The check box's own caption lines up with the labels, its box with the fields.
      r.field->setGeometry(8, y, kFieldLeft - 8 + 16, 21);
    }
    if (previous) setTabOrder(previous, r.field);
    previous = r.field;
    y += kRowHeight;
  }
  setTabOrder(previous, bttnAdd_);
  setTabOrder(bttnAdd_, bttnCancel_);

  JvCaptionButton1_->setObjectName("JvCaptionButton1");
  JvCaptionButton1_->setText("?");
  QFont bold = JvCaptionButton1_->font();
  bold.setBold(true);
  JvCaptionButton1_->setFont(bold);
  JvCaptionButton1_->setGeometry(kFieldLeft + kFieldWidth + 8, 8, 18, 18);
  JvCaptionButton1_->setFocusPolicy(Qt::NoFocus);
  connect(JvCaptionButton1_, &QToolButton::clicked, this, [this] {
    try {
      openUserGuide(env_.desktop, env_.programFolder, "Vantrell.chm");
    } catch (const std::exception& error) {
      env_.desktop.showError(this, toQt(messageText(error)));
    }
  });

  connect(bttnAdd_, &QPushButton::clicked, this, &QDialog::accept);
  connect(bttnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void ProgramDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for instance on restoring a minimised window;
  // handling them would throw the window back to its stored place and take the focus from the
  // current field.
  if (event->spontaneous()) return;
  const settings::DialogPosition position = settings_.readDialogPosition(which_);
  move(position.left, position.top);
  nameField_->setFocus(Qt::OtherFocusReason);
}

void ProgramDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;
  // An exception must not leave a Qt event handler, so a failed write ends in an error box; the
  // dialog is hidden by then either way.
  try {
    settings_.writeDialogPosition(which_, settings::DialogPosition{y(), x()});
  } catch (const std::exception& error) {
    env_.desktop.showError(this, toQt(messageText(error)));
  }
}

// Each index of shown_ must belong to the same field here and in showFields. A parameter text of
// 70,000 bytes is shown as its first 4,096 or so, yet is returned complete while the field still
// holds that start.
ProgramRecord ProgramDialog::fieldsWithName(std::string name) const {
  return ProgramRecord{std::move(name),
                       shown_[0].current(edProgFile_),
                       shown_[1].current(edParam_),
                       cbExtract_->isChecked(),
                       shown_[2].current(edCommand1_),
                       shown_[3].current(edCommand2_),
                       shown_[4].current(edCommand3_)};
}

void ProgramDialog::showFields(const ProgramRecord& program) {
  shown_[1].show(edParam_, program.parameters);
  shown_[0].show(edProgFile_, program.executable);
  cbExtract_->setChecked(program.extract);
  shown_[2].show(edCommand1_, program.command1);
  shown_[3].show(edCommand2_, program.command2);
  shown_[4].show(edCommand3_, program.command3);
}

}  // namespace vantrell

#include "gui/editor/header_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "gui/common/qt_text.h"
#include "gui/common/spin_edit.h"
#include "gui/common/text_field.h"

namespace vantrell {
namespace {

QLabel* label(const char* name, const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

TframeVantrell::TframeVantrell(QWidget* parent)
    : QFrame(parent),
      edTitle_(new QLineEdit(QStringLiteral("Installing Programs"), this)),
      edProgPath_(new QComboBox(this)),
      spnIncrement_(new SpinEdit(1, 15, this)),
      CheckBox1_(new QCheckBox(QStringLiteral("Include CMDOW"), this)) {
  setObjectName("frameVantrell1");
  edTitle_->setObjectName("edTitle");
  edProgPath_->setObjectName("edProgPath");
  spnIncrement_->setObjectName("spnIncrement");
  CheckBox1_->setObjectName("CheckBox1");

  // Given its line edit rather than made editable, which would also build the
  // drop-down list before the window is first shown; the list is built when
  // it is first opened.
  edProgPath_->setLineEdit(new QLineEdit(edProgPath_));
  showTextsWhole(edTitle_);
  showTextsWhole(edProgPath_);
  // No completion as the user types: a completed text is shown but never
  // reported as typed, so the window would show one path and save another.
  edProgPath_->setCompleter(nullptr);
  edProgPath_->setInsertPolicy(QComboBox::NoInsert);
  edProgPath_->addItems({"%cdrom%\\", "%cdrom%\\Apps\\", "%cdrom%\\Install\\", "%SystemDrive%\\",
                         "%SystemDrive%\\Apps\\", "%SystemDrive%\\Install\\"});
  edProgPath_->setEditText("%cdrom%\\Apps\\");

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 2, 8, 2);
  grid->setVerticalSpacing(1);
  grid->addWidget(label("Label1", "Title", edTitle_, this), 0, 0);
  grid->addWidget(label("Label2", "Program Path:", edProgPath_, this), 0, 1);
  grid->addWidget(label("Label3", "Increment by:", spnIncrement_, this), 0, 2);
  grid->addWidget(edTitle_, 1, 0);
  grid->addWidget(edProgPath_, 1, 1);
  grid->addWidget(spnIncrement_, 1, 2);
  grid->addWidget(CheckBox1_, 1, 3);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 1);

  connect(edTitle_, &QLineEdit::textEdited, this, &TframeVantrell::titleEdited);
  connect(edProgPath_->lineEdit(), &QLineEdit::textEdited, this, &TframeVantrell::programPathEdited);
  connect(edProgPath_, &QComboBox::textActivated, this, [this](const QString& path) {
    edProgPath_->lineEdit()->setReadOnly(false);
    emit programPathEdited(path);
  });
  connect(CheckBox1_, &QCheckBox::clicked, this, &TframeVantrell::cmdowToggled);
  connect(spnIncrement_, &SpinEdit::textChanged, this, &TframeVantrell::incrementChanged);
}

void TframeVantrell::showHeader(const DocumentHeader& header) {
  showText(edTitle_, header.title);
  showText(edProgPath_->lineEdit(), header.programPath);
  CheckBox1_->setChecked(header.cmdow);
  const QSignalBlocker quiet(spnIncrement_);
  spnIncrement_->setText(toQt(header.increment));
}

}  // namespace vantrell

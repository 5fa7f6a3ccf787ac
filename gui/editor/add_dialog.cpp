#include "gui/editor/add_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "gui/common/fixed_dialog.h"
#include "gui/common/qt_text.h"
#include "gui/common/text_field.h"

namespace vantrell {
namespace {

const QStringList kParameterPresets = {
    "/silent",          R"(-p\"-s /v\"/qn\"\")", "/qn", "/s", "/silent /noreboot /NO_UI", "/qb-",
    "/verysilent /sp-", "/noqp /autoinstall",
};

bool isEnter(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QPushButton* button(const char* name, const QString& caption, int x, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(x, 94, 75, 25);
  // The dialog has no default button, not even one drawn as such: Enter in
  // a field moves on, and only a focused button answers Enter (see
  // eventFilter). Qt would make the first of its buttons the default.
  b->setAutoDefault(false);
  b->installEventFilter(parent);
  return b;
}

}  // namespace

TfrmAdd::TfrmAdd(QWidget* parent)
    : QDialog(parent),
      edDesc_(new QLineEdit(this)),
      edProgFile_(new QLineEdit(this)),
      edParam_(new QComboBox(this)),
      bttnAdd_(button("bttnAdd", "&Add", 208, this)),
      Button1_(button("Button1", "&Cancel", 292, this)),
      JvCaptionButton1_(new QToolButton(this)) {
  setObjectName("frmAdd");
  setWindowTitle("Add Command");
  useFixedDialogFrame(*this);
  setModal(true);
  setFixedSize(377, 125);
  move(285, 320);

  const struct {
    const char* labelName;
    const char* caption;
    QWidget* field;
    const char* fieldName;
    int y;
  } rows[] = {
      {"Label1", "Description", edDesc_, "edDesc", 8},
      {"Label2", "Program File", edProgFile_, "edProgFile", 36},
      {"Label3", "Parameters", edParam_, "edParam", 64},
  };
  // The label column takes the longest shipped caption ("Programmdatei").
  for (const auto& r : rows) {
    auto* l = new QLabel(r.caption, this);
    l->setObjectName(r.labelName);
    l->setGeometry(8, r.y + 3, 96, 17);
    l->setBuddy(r.field);
    r.field->setObjectName(r.fieldName);
    r.field->setGeometry(108, r.y, 237, 22);
    r.field->installEventFilter(this);
  }
  edParam_->setEditable(true);
  showTextsWhole(edDesc_);
  showTextsWhole(edProgFile_);
  showTextsWhole(edParam_);
  edParam_->setInsertPolicy(QComboBox::NoInsert);
  edParam_->addItems(kParameterPresets);
  edParam_->lineEdit()->installEventFilter(this);
  // The presets that begin with what is typed are offered in a list, but
  // nothing is written into the field unless one is picked there: switches
  // are often case-sensitive, and "/S" must not become "/s" or "/silent".
  auto* completer = new QCompleter(edParam_->model(), edParam_);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  edParam_->setCompleter(completer);
  completer->popup()->installEventFilter(this);
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this] { offerPicked_ = true; });

  JvCaptionButton1_->setObjectName("JvCaptionButton1");
  JvCaptionButton1_->setText("?");
  QFont bold = JvCaptionButton1_->font();
  bold.setBold(true);
  JvCaptionButton1_->setFont(bold);
  JvCaptionButton1_->setGeometry(352, 8, 18, 18);
  JvCaptionButton1_->setFocusPolicy(Qt::NoFocus);
  connect(JvCaptionButton1_, &QToolButton::clicked, this, &TfrmAdd::helpRequested);

  setTabOrder(edDesc_, edProgFile_);
  setTabOrder(edProgFile_, edParam_);
  setTabOrder(edParam_, bttnAdd_);
  setTabOrder(bttnAdd_, Button1_);

  connect(bttnAdd_, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1_, &QPushButton::clicked, this, &QDialog::reject);
  clearFields();
}

void TfrmAdd::prepare(const QString& caption, const QString& buttonCaption) {
  setWindowTitle(caption);
  bttnAdd_->setText(buttonCaption);
  // A longer caption ("&Save change") widens the button to the left, so it
  // is never cut off and keeps its place beside Cancel.
  const int margins =
      2 * (style()->pixelMetric(QStyle::PM_ButtonMargin) + style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  const int width =
      std::max(75, bttnAdd_->fontMetrics().horizontalAdvance(QString(buttonCaption).remove('&')) + margins);
  bttnAdd_->setGeometry(Button1_->x() - 9 - width, bttnAdd_->y(), width, bttnAdd_->height());
}

void TfrmAdd::showFields(const CommandRow& fields) {
  shown_[0].show(edDesc_, fields.description);
  shown_[1].show(edProgFile_, fields.programFile);
  shown_[2].show(edParam_->lineEdit(), fields.parameters);
}

CommandRow TfrmAdd::fields() const {
  return CommandRow{shown_[0].current(edDesc_), shown_[1].current(edProgFile_),
                    shown_[2].current(edParam_->lineEdit())};
}

void TfrmAdd::clearFields() { showFields(CommandRow{}); }

void TfrmAdd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edDesc_->setFocus(Qt::OtherFocusReason);
}

bool TfrmAdd::eventFilter(QObject* watched, QEvent* event) {
  // Moving through the offers shows each in the field; when the list goes
  // without one picked (Escape, a click elsewhere), the field gets back the
  // text as typed. Enter picks once the list has gone, a click on an offer
  // before it goes.
  const QCompleter* completer = edParam_->completer();
  if (completer && watched == completer->popup()) {
    if (event->type() == QEvent::Show) offerPicked_ = false;
    if (event->type() == QEvent::Hide && !offerPicked_) showTypedParameters();
  }
  if (!isEnter(event)) return QDialog::eventFilter(watched, event);
  if (watched == bttnAdd_ || watched == Button1_) {
    static_cast<QPushButton*>(watched)->click();
    return true;
  }
  QAbstractItemView* offers = edParam_->completer()->popup();
  if (watched == offers) {
    // Enter on an offer the user moved to picks it; otherwise it moves on
    // like Enter in the field, keeping the text as typed.
    if (offers->currentIndex().isValid()) return QDialog::eventFilter(watched, event);
    offers->hide();
  }
  if (watched == edDesc_)
    edProgFile_->setFocus(Qt::TabFocusReason);
  else if (watched == edProgFile_)
    edParam_->setFocus(Qt::TabFocusReason);
  else
    bttnAdd_->setFocus(Qt::TabFocusReason);
  return true;
}

// Only a text that differs is put back: the cursor stays where the user types.
void TfrmAdd::showTypedParameters() {
  const QString typed = edParam_->completer()->completionPrefix();
  if (edParam_->lineEdit()->text() != typed) edParam_->lineEdit()->setText(typed);
}

}  // namespace vantrell

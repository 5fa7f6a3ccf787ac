#include "gui/update/update_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <exception>
#include <limits>

#include "core/base/profile_file.h"
#include "core/localisation/message.h"
#include "core/settings/settings.h"
#include "gui/common/desktop.h"
#include "gui/common/qt_text.h"
#include "gui/localisation/window_components.h"

namespace vantrell {
namespace {

// Labels show the server's texts (address, versions, notes) as they come:
// never as markup, which could hide text or take the window minutes to lay out.
QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setObjectName(name);
  l->setGeometry(geometry);
  return l;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  return box;
}

// A group box's rows are placed from 16 pixels down, as in a frame whose
// title sits on its top line; where the style's frame begins lower, they move
// down into it instead of running across its top line.
void keepRowsBelowTitle(QGroupBox* box) {
  constexpr int kFirstRow = 16;
  const int overlap = box->contentsRect().top() - kFirstRow;
  if (overlap <= 0) return;
  for (QWidget* row : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) row->move(row->x(), row->y() + overlap);
}

}  // namespace

TfrmUpdate::TfrmUpdate(UpdateWindowEnvironment environment, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      env_(std::move(environment)),
      bsCorePolyglot_(TbsCorePolyglot::GetCorePolyglot() ? nullptr
                                                         : std::make_unique<TbsCorePolyglot>(env_.programFolder)) {
  setObjectName("frmUpdate");
  setWindowTitle("Update Database");
  setFixedSize(449, 298);

  Label1 = label(this, "Label1", QString(), {8, 8, 433, 16});
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(8, 24, 433, 16);
  ProgressBar1->setTextVisible(false);

  GroupBox1 = groupBox(this, "GroupBox1", "  Your version  ", {8, 48, 433, 57});
  label(GroupBox1, "Label3", "Program", {8, 16, 64, 16});
  label(GroupBox1, "Label4", "Database", {8, 32, 64, 16});
  lblMyProg = label(GroupBox1, "lblMyProg", QString(), {80, 16, 345, 16});
  lblMyData = label(GroupBox1, "lblMyData", QString(), {80, 32, 345, 16});

  GroupBox2 = groupBox(this, "GroupBox2", "  Online version  ", {8, 112, 433, 57});
  label(GroupBox2, "Label5", "Program", {8, 16, 64, 16});
  label(GroupBox2, "Label6", "Database", {8, 32, 64, 16});
  lblOnlineProg = label(GroupBox2, "lblOnlineProg", QString(), {80, 16, 345, 16});
  lblOnlineData = label(GroupBox2, "lblOnlineData", QString(), {80, 32, 345, 16});

  GroupBox3 = groupBox(this, "GroupBox3", " Update notes ", {8, 176, 433, 73});
  lblNotes = label(GroupBox3, "lblNotes", QString(), {8, 16, 417, 49});
  lblNotes->setWordWrap(true);
  lblNotes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3}) keepRowsBelowTitle(box);

  Button1 = new QPushButton("&Close", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(184, 261, 75, 25);
  Button1->setEnabled(false);
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TfrmUpdate::Button1Click);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TfrmUpdate::Timer1Timer);
  Timer1->start();

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  setUpLanguage();
}

void TfrmUpdate::setUpLanguage() {
  try {
    // The language the editor stored, from the language files beside the program.
    const settings::Settings settings(ProfileFile(env_.programFolder / settings::kFileName), settings::ScreenSize{});
    bsPolyglotManager1_.SetLangsDir(".\\");
    // As in the editor: English unless the stored language is there.
    bsPolyglotManager1_.SetCurrentLang("English");
    bsPolyglotManager1_.SetCurrentLang(settings.readLanguage());
    bsPolyglotManager1_.SetTranslateResourceStrings(true);
    translateWindow(this, &bsPolyglotManager1_);
  } catch (const std::exception& error) {
    env_.desktop.showError(this, toQt(messageText(error)));
  }
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::Timer1Timer() {
  Timer1->stop();
  try {
    makeFlow();
    flow_->run();
  } catch (const std::exception& error) {
    env_.desktop.showError(this, toQt(messageText(error)));
  }
  // Also after a failure: the window has no close box, so this is the way out,
  // and the one thing left to do: Enter and Space press it too.
  Button1->setEnabled(true);
  Button1->setDefault(true);
  Button1->setFocus(Qt::OtherFocusReason);
}

void TfrmUpdate::DownloadFile(const QString& URL, const QString& FileName) {
  if (!flow_) makeFlow();
  flow_->downloadFile(fromQt(URL), update::ListedFile{fromQt(FileName), std::nullopt, std::nullopt});
}

void TfrmUpdate::makeFlow() {
  update::UpdateView& view = *this;
  flow_ = std::make_unique<update::UpdateFlow>(update::UpdateEnvironment{env_.programFolder, env_.stall}, view);
}

void TfrmUpdate::Button1Click() { done(QDialog::Accepted); }

void TfrmUpdate::reject() {
  // Esc is the cancel button's key: it works once "&Close" is enabled.
  if (Button1->isEnabled()) Button1->click();
}

void TfrmUpdate::closeEvent(QCloseEvent* event) {
  if (Button1->isEnabled())
    event->accept();
  else
    event->ignore();
}

void TfrmUpdate::showAddress(std::string_view address) { Label1->setText(toQt(address)); }

void TfrmUpdate::showInstalled(std::string_view program, std::string_view database) {
  lblMyProg->setText(toQt(program));
  lblMyData->setText(toQt(database));
}

void TfrmUpdate::showPublished(std::string_view program, std::string_view database, std::string_view notes) {
  lblOnlineProg->setText(toQt(program));
  lblOnlineData->setText(toQt(database));
  lblNotes->setText(toQt(notes));
}

void TfrmUpdate::transferBegins(std::int64_t expectedBytes) {
  // The bar counts in ints; very long transfers are counted in larger units.
  progressShift_ = 0;
  while ((expectedBytes >> progressShift_) > std::numeric_limits<int>::max()) ++progressShift_;
  ProgressBar1->setValue(0);
  ProgressBar1->setMaximum(static_cast<int>(expectedBytes >> progressShift_));
}

void TfrmUpdate::transferAdvanced(std::int64_t receivedBytes) {
  const std::int64_t position = receivedBytes >> progressShift_;
  if (position <= ProgressBar1->maximum()) ProgressBar1->setValue(static_cast<int>(position));
  QCoreApplication::processEvents();
}

}  // namespace vantrell

// The window's meta-object code is compiled here rather than with the other
// windows', so that the editor, which never shows this window, links none of
// the update code and does not load its HTTP and signature libraries at
// start-up.
#include "moc_update_window.cpp"

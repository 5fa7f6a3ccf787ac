#include "gui/editor/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/base/version.h"
#include "core/document/batch_reader.h"
#include "core/localisation/message.h"
#include "gui/about/about_box.h"
#include "gui/common/desktop.h"
#include "gui/common/drop_down_keys.h"
#include "gui/common/qt_text.h"
#include "gui/common/user_guide.h"
#include "gui/common/window_size.h"
#include "gui/editor/add_dialog.h"
#include "gui/editor/command_list_model.h"
#include "gui/editor/command_list_view.h"
#include "gui/editor/header_frame.h"
#include "gui/localisation/window_components.h"

namespace vantrell {
namespace {

// The parent owns the action, so nothing here deletes it; the caption may be empty, as it is for
// the two arrows.
QAction* namedAction(const char* name, const QString& caption, QObject* parent) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(name);
  return action;
}

// A menu item or button that stands for an action: same enabled state, and
// choosing it runs the action.
void follow(QAction* item, QAction* action) {
  // Copied once by hand because changed() reports later changes only; without this the item would
  // keep its own state until the action next changed.
  item->setEnabled(action->isEnabled());
  QObject::connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
  QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
}

// Takes the caption from the action once and afterwards follows its enabled state alone. The
// button sits at a fixed place with no layout: at 75 wide, x values of 88, 168 and 248 leave 5
// pixels between neighbours.
QPushButton* actionButton(const char* name, QAction* action, int x, QWidget* parent) {
  auto* button = new QPushButton(action->text(), parent);
  button->setObjectName(name);
  button->setGeometry(x, 5, 75, 25);
  button->setEnabled(action->isEnabled());
  QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  return button;
}

QToolButton* arrowButton(const char* name, Qt::ArrowType arrow, QAction* action, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  // A default action brings its enabled state and its triggering with it, so this button needs
  // none of the connections actionButton() makes.
  button->setDefaultAction(action);
  button->setArrowType(arrow);
  button->setFixedSize(22, 22);
  return button;
}

}  // namespace

// The settings path is built from env_, not from the parameter, which has been moved from by then.
// This relies on env_ being declared before settings_ in the class, since members are initialised
// in that order.
TfrmMain::TfrmMain(EditorEnvironment environment)
    : env_(std::move(environment)),
      settings_(ProfileFile(env_.programFolder / settings::kFileName), env_.primaryScreen) {
  setObjectName("frmMain");
  // Has to run before buildMenus(), which mirrors the actions and fills PopupMenu1_, both made
  // here. formCreate() comes last because it fills the header frame and reads the list's
  // selection.
  buildWindow();
  buildMenus();
  setUpLanguage();
  formCreate();
}

// The list's model refers to the document, a member: left to the window as
// its child, it would go only in QObject's destructor, after the document.
TfrmMain::~TfrmMain() { delete model_; }

// Stores handles without making a dialog; the first use of a handle makes its window. Until this
// is called the handles are empty and must not be reached, so it belongs before any command can
// run.
void TfrmMain::setDialogs(DeferredWindow<TfrmAdd> frmAdd, DeferredWindow<TAboutBox> aboutBox,
                          DeferredWindow<TfrmFromDatabase> fromDatabase, DeferredWindow<TfrmToDatabase> toDatabase) {
  frmAdd_ = std::move(frmAdd);
  aboutBox_ = std::move(aboutBox);
  frmFromDatabase_ = std::move(fromDatabase);
  frmToDatabase_ = std::move(toDatabase);
}

// Called by the factory that makes the dialog, so the connection exists before the dialog can be
// shown. The help request arrives while the dialog is open and has its own run(), so a failure
// there is shown without ending the Add or Edit command.
void TfrmMain::addDialogMade(TfrmAdd& frmAdd) {
  connect(&frmAdd, &TfrmAdd::helpRequested, this, [this] { run([this] { helpFile("Vantrell.chm"); }); });
}

void TfrmMain::buildWindow() {
  resize(663, 345);
  setMinimumSize(579, 221);

  auto* ActionList1 = new QObject(this);
  ActionList1->setObjectName("ActionList1");
  actDelete_ = namedAction("actDelete", "&Delete", ActionList1);
  actDuplicate_ = namedAction("actDuplicate", "D&uplicate", ActionList1);
  actEdit_ = namedAction("actEdit", "&Edit", ActionList1);
  actUp_ = namedAction("actUp", QString(), ActionList1);
  actDown_ = namedAction("actDown", QString(), ActionList1);
  connect(actEdit_, &QAction::triggered, this, [this] { run([this] { actEditExecute(); }); });
  connect(actDelete_, &QAction::triggered, this, [this] { run([this] { actDeleteExecute(); }); });
  connect(actDuplicate_, &QAction::triggered, this, [this] { run([this] { actDuplicateExecute(); }); });
  connect(actUp_, &QAction::triggered, this, [this] { run([this] { actUpExecute(); }); });
  connect(actDown_, &QAction::triggered, this, [this] { run([this] { actDownExecute(); }); });

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* Panel1 = new QWidget(central);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(49);
  frameVantrell1_ = new TframeVantrell(Panel1);
  frameVantrell1_->setGeometry(0, 0, 585, 49);
  column->addWidget(Panel1);

  auto* middle = new QHBoxLayout();
  middle->setSpacing(0);
  lvProg_ = new CommandListView(central);
  lvProg_->setObjectName("lvProg");
  model_ = new CommandListModel(document_, this);
  lvProg_->setModel(model_);
  lvProg_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the next control, as in any list box.
  lvProg_->setTabKeyNavigation(false);
  lvProg_->horizontalHeader()->setMinimumSectionSize(100);
  lvProg_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvProg_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  lvProg_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
  lvProg_->horizontalHeader()->resizeSection(2, 100);
  lvProg_->setMinimumWidth(150 + 150 + 100 + 4);
  middle->addWidget(lvProg_);

  auto* strip = new QWidget(central);
  strip->setObjectName("Panel3");
  strip->setFixedWidth(24);
  auto* arrows = new QVBoxLayout(strip);
  arrows->setContentsMargins(1, 0, 1, 0);
  arrows->addWidget(arrowButton("bttnUp", Qt::UpArrow, actUp_, strip));
  arrows->addStretch();
  arrows->addWidget(arrowButton("SpeedButton1", Qt::DownArrow, actDown_, strip));
  middle->addWidget(strip);
  column->addLayout(middle);

  auto* Panel2 = new QWidget(central);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(34);
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName("PopupMenu1");
  auto* bttnAdd = new QToolButton(Panel2);
  bttnAdd->setObjectName("bttnAdd");
  bttnAdd->setText("&Add");
  bttnAdd->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bttnAdd->setPopupMode(QToolButton::MenuButtonPopup);
  bttnAdd->setMenu(PopupMenu1_);
  bttnAdd->setGeometry(8, 5, 75, 25);
  openMenuByDropDownKeys(*bttnAdd);
  connect(bttnAdd, &QToolButton::clicked, this, [this] { run([this] { bttnAddClick(); }); });
  actionButton("bttnEdit", actEdit_, 88, Panel2);
  actionButton("bttnDelete", actDelete_, 168, Panel2);
  actionButton("bttnDuplicate", actDuplicate_, 248, Panel2);
  column->addWidget(Panel2);
  setCentralWidget(central);

  const auto triggerIfEnabled = [](QAction* action) {
    return [action] {
      if (action->isEnabled()) action->trigger();
    };
  };
  connect(lvProg_, &QAbstractItemView::doubleClicked, this, triggerIfEnabled(actEdit_));
  connect(lvProg_, &CommandListView::editKeyPressed, this, triggerIfEnabled(actEdit_));
  connect(lvProg_, &CommandListView::deleteKeyPressed, this, triggerIfEnabled(actDelete_));
  connect(lvProg_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmMain::actUpDownUpdate);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::actUpDownUpdate);
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmMain::actUpDownUpdate);

  connect(frameVantrell1_, &TframeVantrell::titleEdited, this,
          [this](const QString& text) { document_.userSetsTitle(fromQt(text)); });
  connect(frameVantrell1_, &TframeVantrell::programPathEdited, this,
          [this](const QString& text) { document_.userSetsProgramPath(fromQt(text)); });
  connect(frameVantrell1_, &TframeVantrell::cmdowToggled, this, [this](bool cmdow) { document_.userSetsCmdow(cmdow); });
  connect(frameVantrell1_, &TframeVantrell::incrementChanged, this,
          [this](const QString& text) { document_.userSetsIncrement(fromQt(text)); });
}

void TfrmMain::buildMenus() {
  auto* MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  // Names both the menu and the action that opens it, so the two can be told apart: "New1" gives
  // the menu New1 and the action New1Item.
  auto menu = [](QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(QString(name) + "Item");
    return m;
  };
  // An empty command leaves the item unconnected, for entries that follow() wires up or that do
  // nothing when chosen. Otherwise the command is copied into the connection, so a temporary
  // lambda may be passed.
  auto item = [this](QMenu* parent, const char* name, const QString& caption, std::function<void()> command) {
    QAction* a = parent->addAction(caption);
    a->setObjectName(name);
    if (command) connect(a, &QAction::triggered, this, [this, command] { run(command); });
    return a;
  };
  auto separator = [](QMenu* parent, const char* name) { parent->addSeparator()->setObjectName(name); };

  auto* File1 = MainMenu1->addMenu("&File");
  File1->setObjectName("File1");
  File1_ = File1;
  QMenu* New1 = menu(File1, "New1", "&New");
  item(New1, "Vantrellcmd1", "Vantrell.cmd...", [this] { newDocument(); });
  item(New1, "XPLode1", "XPLode...", [this] { newDocument(); });
  item(File1, "Open1", "&Open", [this] { open1Click(); });
  item(File1, "Save1", "&Save", [this] { save(); });
  separator(File1, "N1");
  QAction* mruItems = item(File1, "MRUItems1", "MRU-Items", {});
  mruItems->setEnabled(false);
  mruItems->setVisible(false);
  N4_ = File1->addSeparator();
  N4_->setObjectName("N4");
  N4_->setVisible(false);
  // close() leads to closeEvent(), so Exit asks about unsaved changes just as the window's own
  // close button does.
  item(File1, "Exit1", "E&xit", [this] { close(); });

  auto* Edit1 = MainMenu1->addMenu("&Edit");
  Edit1->setObjectName("Edit1");
  QMenu* Add1 = menu(Edit1, "Add1", "&Add");
  item(Add1, "Normal2", "&Normal", [this] { bttnAddClick(); });
  item(Add1, "Fromdatabase1", "&From database", [this] { database1Click(); });
  item(Add1, "Todatabase1", "&To database", [this] { todatabase1Click(); });
  // The items get no command of their own because follow() already triggers the action; giving
  // both would run the command twice.
  follow(item(Edit1, "Edit2", "&Edit", {}), actEdit_);
  follow(item(Edit1, "Delete1", "&Delete", {}), actDelete_);
  follow(item(Edit1, "Duplicate1", "D&uplicate", {}), actDuplicate_);

  auto* Language1 = MainMenu1->addMenu("Language");
  Language1->setObjectName("Language1");

  auto* Help1 = MainMenu1->addMenu("&Help");
  Help1->setObjectName("Help1");
  item(Help1, "Contents1", "&Contents", [this] { contents1Click(); });
  separator(Help1, "N2");
  item(Help1, "Updatedatabase1", "&Update database", [this] { updatedatabase1Click(); });
  separator(Help1, "N3");
  item(Help1, "About1", "&About...", [this] { about1Click(); });

  item(PopupMenu1_, "Normal1", "&Normal", [this] { bttnAddClick(); });
  item(PopupMenu1_, "Database1", "&Database", [this] { database1Click(); });
}

void TfrmMain::formCreate() {
  run([this] { bsPolyglotManager1_.SetCurrentLang("english"); });
  programVersion_ = kProgramVersion;
  defaultFilterIndex_ = 0;

  const settings::Startup startup = settings_.readStartup();
  applyPlacement(startup.placement);
  if (startup.placement.maximised) setWindowState(windowState() | Qt::WindowMaximized);
  showHeader(startup.header);
  run([this, &startup] { bsPolyglotManager1_.SetCurrentLang(startup.language); });

  setWindowTitle("Vantrell.cmd Creator v" + programVersion_);
  document_.setUnsavedChanges(false);

  // An earlier run's Execute.cmd goes, unless it is a file the user asked to open.
  const auto execute = leftoverExecuteFile();
  std::error_code ignored;
  if (std::none_of(env_.arguments.begin(), env_.arguments.end(), [&](const std::string& argument) {
        return std::filesystem::equivalent(argument, execute, ignored);
      }))
    std::filesystem::remove(execute, ignored);
  actUpDownUpdate();
  buildLanguageMenu();
}

// Runs once, from the first showEvent(). The header is refreshed before the error box opens, so
// the window behind it already shows what the document holds. Only the frame is updated, since the
// document is where the values come from.
void TfrmMain::formShow() {
  const auto error = readBatchFileArguments(document_, env_.arguments);
  frameVantrell1_->showHeader(document_.header());
  if (error) env_.desktop.showError(this, toQt(*error));
}

void TfrmMain::bttnAddClick() {
  frmAdd_->prepare(toQt(LoadResString(res::kAddCommandCaption)), toQt(LoadResString(res::kAddButtonCaption)));
  const bool confirmed = frmAdd_->exec() == QDialog::Accepted;
  // Copied before clearFields() empties the dialog. The clearing happens on cancel too, because
  // the same dialog is used again for the next Add or Edit.
  const CommandRow fields = frmAdd_->fields();
  frmAdd_->clearFields();
  // The selection may be empty here, and the document is then given no row.
  if (confirmed) document_.add(selectedRow(), fields);
}

void TfrmMain::actEditExecute() {
  // Read before the dialog opens and used after it closes; the dialog is modal, so the user cannot
  // change the list in between.
  const auto row = selectedRow();
  if (!row) return;
  frmAdd_->prepare(toQt(LoadResString(res::kEditCommandCaption)), toQt(LoadResString(res::kSaveChangeButtonCaption)));
  frmAdd_->showFields(document_.fieldsForEdit(*row));
  const bool confirmed = frmAdd_->exec() == QDialog::Accepted;
  const CommandRow fields = frmAdd_->fields();
  frmAdd_->clearFields();
  if (confirmed) document_.edit(*row, fields);
}

void TfrmMain::actDeleteExecute() {
  const auto row = selectedRow();
  if (!row || !env_.desktop.confirm(this, toQt(LoadResString(res::kDeleteQuestion)))) return;
  // The row buttons go disabled with the selection; one that had the focus
  // (Delete itself, or another when the Edit menu deletes) leaves it to the
  // list rather than to whatever control comes next.
  QWidget* const focused = focusWidget();
  // Cleared first: a view losing its current row makes the next row current
  // and selected, which screen readers would be told of.
  lvProg_->clearKeepingPlace();
  document_.remove(*row);
  if (focused && !focused->isEnabled()) lvProg_->setFocus();
}

void TfrmMain::actDuplicateExecute() {
  const auto row = selectedRow();
  if (!row || !env_.desktop.confirm(this, toQt(LoadResString(res::kDuplicateQuestion)))) return;
  document_.duplicate(*row);
}

void TfrmMain::actUpExecute() {
  // Selects the row number the document returns, so the selection travels with the command and
  // repeated presses keep moving the same one.
  if (const auto row = selectedRow()) selectRow(document_.moveUp(*row));
  lvProg_->setFocus();
}

void TfrmMain::actDownExecute() {
  if (const auto row = selectedRow()) selectRow(document_.moveDown(*row));
  lvProg_->setFocus();
}

void TfrmMain::actUpDownUpdate() {
  // One condition serves all five actions; the position is not considered, so Up stays enabled on
  // the first row as well.
  const bool selected = selectedRow().has_value();
  for (QAction* action : {actUp_, actDown_, actDelete_, actEdit_, actDuplicate_}) action->setEnabled(selected);
}

void TfrmMain::newDocument() {
  // Asked before anything is touched, so a cancelled question or a failed save leaves the document
  // as it was.
  if (!settleUnsavedChanges()) return;
  DocumentHeader header = settings_.readNewDocumentHeader();
  // The increment is carried over from the current document: if the settings say 1 and the user is
  // working with 5, the new document starts with 5.
  header.increment = document_.header().increment;
  showHeader(header);
  document_.clearRows();
  // Follows the header and row changes above, which would otherwise be able to leave the fresh
  // document marked as changed.
  document_.setUnsavedChanges(false);
  documentFileName_.clear();
}

void TfrmMain::contents1Click() { helpFile(std::filesystem::path("help") / "Vantrell.chm"); }

// Closes only once the updater runs: leaving the user with neither program
// would be worse than not updating.
void TfrmMain::updatedatabase1Click() {
  const std::filesystem::path updater = env_.programFolder / "Update";
  if (const auto failure = env_.desktop.start(updater))
    throw Message(res::kCouldNotStart, {updater.string(), fromQt(*failure)});
  close();
}

void TfrmMain::about1Click() { aboutBox_->exec(); }

bool TfrmMain::settleUnsavedChanges() {
  if (!document_.unsavedChanges()) return true;
  switch (env_.desktop.ask(this, toQt(LoadResString(res::kSaveQuestion)))) {
    case Answer::Yes:
      // Cancelled and Failed both count as not settled, so the calling command stops and the
      // changes are kept.
      return save() == SaveResult::Saved;
    case Answer::No:
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events can come more than once; the flag is set before formShow() runs, so the batch
  // files are read a single time.
  if (std::exchange(shown_, true)) return;
  run([this] { formShow(); });
}

void TfrmMain::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // Emitted from inside painting, so a slow listener would hold up the first picture.
  // EditorWindows connects with a queued connection and makes the dialogs after this returns.
  if (!std::exchange(painted_, true)) emit firstPainted();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Answering No also continues to the close; an ignored event keeps the window open, with no
  // settings written.
  if (!settleUnsavedChanges()) {
    event->ignore();
    return;
  }
  // Failing to remember the placement is no reason to keep the user here:
  // the error is shown and the window closes.
  run([this] { writeSettings(); });
  event->accept();
}

void TfrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  // The event carries the old state and the window the new one. Going from minimised to normal
  // passes; going from normal to maximised does not, since the window was never minimised.
  const bool restored = (change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized);
  if (restored) run([this] { applyPlacement(settings_.readPlacement()); });
}

// Sets both sides together: the frame does not report values placed by the program, so the
// document would not learn of them from it.
void TfrmMain::showHeader(const DocumentHeader& header) {
  document_.setHeader(header);
  frameVantrell1_->showHeader(header);
}

void TfrmMain::applyPlacement(const settings::Placement& placement) {
  resize(sizeWithinDesktop(*this, placement.width, placement.height));
  move(placement.left, placement.top);
}

void TfrmMain::writeSettings() {
  settings::Close values;
  // The values go in by position and must keep the order in which Placement declares its members.
  // x() and y() pair with move(), and width() and height() with resize(), so applyPlacement() can
  // put them back unconverted.
  values.placement = settings::Placement{isMaximized(), width(), height(), y(), x()};
  values.header = document_.header();
  values.language = bsPolyglotManager1_.CurrentLang();
  settings_.writeClose(values);
}

// No selection is an empty optional rather than 0, because 0 is the first command's row.
std::optional<std::size_t> TfrmMain::selectedRow() const {
  const QModelIndexList rows = lvProg_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(rows.first().row());
}

// The moved row becomes the current one too, and the view follows it past
// the edge of the visible rows, as the arrow keys do.
void TfrmMain::selectRow(std::size_t row) { lvProg_->selectRow(static_cast<int>(row)); }

void TfrmMain::helpFile(const std::filesystem::path& compiled) {
  openUserGuide(env_.desktop, env_.programFolder, compiled);
}

// Returns normally after showing an error, so callers such as closeEvent() carry on with their
// next step. Steps the command finished before throwing are not undone, and only exceptions
// derived from std::exception are caught.
void TfrmMain::run(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& error) {
    env_.desktop.showError(this, toQt(messageText(error)));
  }
}

}  // namespace vantrell

/*
 * Lays out a fixed-size dialog with one tab for credits and one for file versions, all in the
 * constructor. The widgets come first; formCreate then puts the version into the title and heading
 * and passes the program and each DLL found to WriteListBoxItem, which appends to ListView1_. The
 * date separator is read from the locale before any row is made. Clicks on the credit pictures go
 * out through the Desktop passed in, which must outlive the box.
 */
#include "gui/about/about_box.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/base/find_file.h"
#include "core/version_info/file_listing.h"
#include "gui/about/credit_picture.h"
#include "gui/common/desktop.h"
#include "gui/common/label_caption.h"
#include "gui/common/qt_text.h"

namespace vantrell {
namespace {

const QString kProduct = "Vantrell.cmd Creator v";

QLabel* label(const char* name, const QString& text, QPoint at, QWidget* parent) {
  auto* made = new QLabel(text, parent);
  made->setObjectName(name);
  made->move(at);
  sizeToCaption(*made);
  return made;
}

// Rows keep the order they were added in, since the header takes no clicks. The columns total 156
// + 50 + 75 + 100 = 381 pixels, a little less than the dialog's 393.
QTreeWidget* versionList(QWidget* page) {
  auto* list = new QTreeWidget(page);
  list->setObjectName("ListView1");
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setColumnCount(4);
  list->setHeaderLabels({"Filename", "Version", "Size", "Date"});
  QHeaderView* header = list->header();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Fixed);
  const int widths[] = {156, 50, 75, 100};
  for (int column = 0; column < 4; ++column) header->resizeSection(column, widths[column]);
  return list;
}

}  // namespace

// Skips field letters, blanks and quoted text: "dd.MM.yyyy" gives '.', and "d 'x/y' MM-yy" passes
// over the quoted '/' and gives '-'.
char dateSeparatorOf(const QString& shortDateFormat) {
  bool quoted = false;
  for (const QChar c : shortDateFormat) {
    if (c == '\'') quoted = !quoted;
    // A closing quote has already turned quoted off, so it needs its own test here.
    if (quoted || c == '\'' || c.isLetter() || c.isSpace()) continue;
    // A separator outside ASCII would not fit the char, so the search moves on past it.
    if (c.unicode() < 0x80) return static_cast<char>(c.unicode());
  }
  return '/';
}

TAboutBox::TAboutBox(const AboutBoxEnvironment& environment, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      desktop_(environment.desktop),
      dateSeparator_(dateSeparatorOf(QLocale().dateFormat(QLocale::ShortFormat))) {
  setObjectName("AboutBox");
  setModal(true);
  setFixedSize(393, 263);

  Label1_ = new QLabel(this);
  Label1_->setObjectName("Label1");
  Label1_->setGeometry(0, 0, 393, 16);
  Label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont bold = Label1_->font();
  bold.setBold(true);
  Label1_->setFont(bold);

  auto* PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(0, 16, 393, 209);
  auto* TabSheet1 = new QWidget();
  TabSheet1->setObjectName("TabSheet1");
  buildAboutPage(TabSheet1);
  PageControl1->addTab(TabSheet1, "About");
  auto* TabSheet2 = new QWidget();
  TabSheet2->setObjectName("TabSheet2");
  ListView1_ = versionList(TabSheet2);
  auto* fill = new QVBoxLayout(TabSheet2);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(ListView1_);
  PageControl1->addTab(TabSheet2, "Version");
  PageControl1->setCurrentIndex(0);

  auto* OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(159, 231, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  // Has to come last: it writes to Label1_ and ListView1_, which are set above.
  formCreate(environment);
}

void TAboutBox::buildAboutPage(QWidget* page) {
  label("Label4", "Written by:", {8, 2}, page);
  label("Label5", "The Vantrell team", {128, 2}, page);
  label("Label6", "Thanks goes to :", {8, 18}, page);
  label("Label7", "the unattended-install community", {128, 18}, page);
  label("lblTranslator", QString(), {128, 32}, page);

  // Holds the box rather than the environment, which need not live until a click.
  const auto open = [this](const QString& address) { desktop_.openAddress(address); };
  const Credit credits[] = {
      {"Image1",
       "Windows deployment",
       "https://learn.microsoft.com/windows/deployment/",
       {13, 50, 189, 61},
       QColor(0, 84, 153),
       QColor(0, 153, 188)},
      {"Image2", "Built with Qt", "https://www.qt.io/", {205, 50, 170, 60}, QColor(33, 120, 60), QColor(65, 205, 82)},
      {"Image3",
       "SQLite \u00b7 curl \u00b7 libsodium",
       "https://www.sqlite.org/",
       {-2, 116, 387, 61},
       QColor(60, 60, 90),
       QColor(120, 90, 160)},
  };
  // Each picture copies its Credit and belongs to the page, so the array can go when this method
  // ends.
  for (const Credit& credit : credits) new CreditPicture(credit, open, page);
}

void TAboutBox::formCreate(const AboutBoxEnvironment& environment) {
  setWindowTitle("About " + kProduct + environment.programVersion);
  Label1_->setText(kProduct + environment.programVersion);
  WriteListBoxItem(environment.programFile);

  TFindFile FindFile1;
  FindFile1.setFileMask("*.dll");
  FindFile1.RecurseDirectories = false;
  // Folder and name are joined as they come, so path has to end with a separator.
  FindFile1.OnFileFound = [this](TFindFile&, const std::string& longFileName, const std::string&,
                                 const std::string& path, TFileType, TDateTime, TDateTime, TDateTime,
                                 std::uint32_t) { WriteListBoxItem(path + longFileName); };
  FindFile1.ExecuteIn(environment.programFolder.string());
}

void TAboutBox::WriteListBoxItem(const std::filesystem::path& fileName) {
  const version_info::FileListing listing = version_info::listFile(fileName, dateSeparator_);
  // Passing the list as parent both appends the row and hands over its ownership.
  auto* row = new QTreeWidgetItem(
      ListView1_, {toQt(listing.fileName), toQt(listing.version), toQt(listing.size), toQt(listing.date)});
  // The columns keep their fixed widths; a text cut by them shows whole in its tip.
  for (int column = 0; column < 4; ++column) row->setToolTip(column, row->text(column));
}

// Centres the box again at each show, in the part of the screen that panels leave free. With 1920
// x 1040 free from (0, 0), the centre (959, 519) less the box's own (196, 131) puts it at (763,
// 388).
void TAboutBox::showEvent(QShowEvent* event) {
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

}  // namespace vantrell

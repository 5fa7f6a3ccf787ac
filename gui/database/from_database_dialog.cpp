#include "gui/database/from_database_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QShowEvent>
#include <QStringListModel>
#include <QTimer>

#include <exception>
#include <map>

#include "core/localisation/message.h"
#include "gui/common/desktop.h"
#include "gui/common/qt_text.h"
#include "gui/common/text_field.h"

namespace vantrell {

TfrmFromDatabase::TfrmFromDatabase(DatabaseDialogEnvironment environment, QWidget* parent)
    : ProgramDialog(std::move(environment), settings::Dialog::FromDatabase, "frmFromDatabase", "Add from Database",
                    namedField<QComboBox>("cmbProgram"), parent),
      cmbProgram_(findChild<QComboBox*>("cmbProgram")),
      names_(new QStringListModel(this)),
      ADOConnection1_(programDatabaseConnectionString(databaseFile(), AccessMode::Read)),
      tblPrograms_(programs::kTable) {
  cmbProgram_->setEditable(true);
  showTextsWhole(cmbProgram_);
  // The box's whole text is what is looked up: no completion, no new items.
  cmbProgram_->setCompleter(nullptr);
  cmbProgram_->setInsertPolicy(QComboBox::NoInsert);
  cmbProgram_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbProgram_->setModel(names_);
  if (auto* list = qobject_cast<QListView*>(cmbProgram_->view())) list->setUniformItemSizes(true);
  connect(cmbProgram_, &QComboBox::editTextChanged, this, &TfrmFromDatabase::cmbProgramChange);
  // Picking the other entry of a repeated name leaves the text as it is.
  connect(cmbProgram_, &QComboBox::currentIndexChanged, this, &TfrmFromDatabase::cmbProgramChange);
}

void TfrmFromDatabase::openDatabase() {
  ADOConnection1_.open();
  try {
    tblPrograms_.open(ADOConnection1_);
  } catch (...) {
    ADOConnection1_.close();
    throw;
  }
}

void TfrmFromDatabase::closeDatabase() {
  tblPrograms_.close();
  ADOConnection1_.close();
}

ProgramRecord TfrmFromDatabase::chosenProgram() const { return fieldsWithName(fromQt(cmbProgram_->currentText())); }

void TfrmFromDatabase::showEvent(QShowEvent* event) {
  ProgramDialog::showEvent(event);
  if (event->spontaneous()) return;
  {
    const QSignalBlocker quiet(cmbProgram_);
    names_->setStringList({});
    places_.clear();
    cmbProgram_->setCurrentIndex(-1);
    cmbProgram_->setEditText(QString());
  }
  namesListed_ = false;
  // The names are read once the dialog's own event loop runs, so the window
  // is up and answering while a long list is read.
  QTimer::singleShot(0, this, &TfrmFromDatabase::fillNames);
}

void TfrmFromDatabase::fillNames() {
  if (!isVisible() || !tblPrograms_.active()) return;
  // Sorted as they arrive, so the work is spread over the slices between
  // which the window answers; equal keys keep their order.
  std::multimap<QString, std::pair<QString, RecordPlace>> sorted;
  bool closed = false;
  try {
    QElapsedTimer slice;
    slice.start();
    tblPrograms_.forEachText(programs::kProgramName, [&](std::string_view name, RecordPlace&& place) {
      QString text = toQt(name);
      QString key = text.toCaseFolded();
      sorted.emplace(std::move(key), std::pair{std::move(text), std::move(place)});
      if ((sorted.size() & 255) != 0 || slice.elapsed() < longestWait_.count()) return true;
      QApplication::processEvents();
      // Closing the dialog ends the reading; the table may be closed next.
      closed = !isVisible() || !tblPrograms_.active();
      slice.restart();
      return !closed;
    });
  } catch (const std::exception& error) {
    env_.desktop.showError(this, toQt(messageText(error)));
  }
  if (closed) return;
  QStringList names;
  names.reserve(static_cast<qsizetype>(sorted.size()));
  std::vector<RecordPlace> places;
  places.reserve(sorted.size());
  for (auto& [key, entry] : sorted) {
    names.append(std::move(entry.first));
    places.push_back(std::move(entry.second));
  }
  // What the user typed meanwhile stays in the box.
  const QSignalBlocker quiet(cmbProgram_);
  const QString typed = cmbProgram_->currentText();
  const int cursor = cmbProgram_->lineEdit()->cursorPosition();
  names_->setStringList(names);
  places_ = std::move(places);
  cmbProgram_->setCurrentIndex(-1);
  cmbProgram_->setEditText(typed);
  cmbProgram_->lineEdit()->setCursorPosition(cursor);
  namesListed_ = true;
  emit namesFilled();
}

void TfrmFromDatabase::cmbProgramChange() {
  try {
    if (tblPrograms_.active() && locateChosen()) showFields(currentProgram(tblPrograms_));
  } catch (const std::exception& error) {
    env_.desktop.showError(this, toQt(messageText(error)));
  }
}

// The entry the box stands on while it shows that entry's name; else the
// first program of the name typed.
bool TfrmFromDatabase::locateChosen() {
  const QString text = cmbProgram_->currentText();
  const int entry = cmbProgram_->currentIndex();
  if (entry >= 0 && static_cast<std::size_t>(entry) < places_.size() && cmbProgram_->itemText(entry) == text)
    return tblPrograms_.moveTo(places_[static_cast<std::size_t>(entry)]);
  return tblPrograms_.locate(programs::kProgramName, fromQt(text));
}

}  // namespace vantrell

#pragma once
// What the two program-database dialogs share: the rows for one program,
// the Add and Cancel buttons, the bold "?" help button, and a place on the
// screen read from the settings at every showing and stored at every hiding.

#include <QDialog>

#include <filesystem>

#include "core/database/programs_table.h"
#include "core/settings/settings.h"
#include "gui/common/text_field.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vantrell {

class Desktop;

struct DatabaseDialogEnvironment {
  std::filesystem::path programFolder;
  Desktop& desktop;
  settings::ScreenSize primaryScreen;
};

class ProgramDialog : public QDialog {
  Q_OBJECT
 protected:
  template <typename Field>
  static Field* namedField(const char* name) {
    auto* field = new Field;
    field->setObjectName(name);
    return field;
  }

  // `nameField` is the first row's control ("Description"); the dialog owns it.
  ProgramDialog(DatabaseDialogEnvironment environment, settings::Dialog which, const char* objectName,
                const QString& caption, QWidget* nameField, QWidget* parent);

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  std::filesystem::path databaseFile() const { return env_.programFolder / kProgramDatabaseFileName; }
  // The fields below the name, with the given name.
  ProgramRecord fieldsWithName(std::string name) const;
  // Fills the fields below the name from a record.
  void showFields(const ProgramRecord& program);

  DatabaseDialogEnvironment env_;

 private:
  settings::Settings settings_;
  settings::Dialog which_;
  QWidget* nameField_;
  QLineEdit* edProgFile_;
  QLineEdit* edParam_;
  QCheckBox* cbExtract_;
  QLineEdit* edCommand1_;
  QLineEdit* edCommand2_;
  QLineEdit* edCommand3_;
  QPushButton* bttnAdd_;
  QPushButton* bttnCancel_;
  QToolButton* JvCaptionButton1_;
  // Program File, Parameters, Command1 to Command3 as last shown.
  ShownText shown_[5];
};

}  // namespace vantrell

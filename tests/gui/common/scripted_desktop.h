#pragma once
// Answers the editor's questions in place of a person and records what the
// editor asked, showed and opened.

#include <QStringList>

#include <deque>
#include <filesystem>
#include <vector>

#include "gui/common/desktop.h"

namespace vantrell::test {

class ScriptedDesktop : public Desktop {
 public:
  // Answers for the coming confirmations, in order; a question with no answer
  // left is recorded as unexpected and answered No.
  void answer(std::initializer_list<bool> yesNo) { answers_.insert(answers_.end(), yesNo); }

  bool confirm(QWidget*, const QString& question) override {
    questions << question;
    if (answers_.empty()) {
      unexpectedQuestions << question;
      return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
  }
  void showError(QWidget*, const QString& message) override { errors << message; }
  void open(const std::filesystem::path& file) override { opened.push_back(file); }
  void openAddress(const QString& address) override { openedAddresses << address; }

  // The coming file dialogs' answers, in order; nothing stands for Cancel.
  // A dialog with no answer left is recorded and cancelled.
  void chooseFiles(std::initializer_list<std::optional<FileChoice>> choices) {
    fileChoices_.insert(fileChoices_.end(), choices);
  }
  std::optional<FileChoice> chooseFileToOpen(QWidget*, const FileDialogRequest& request) override {
    return nextChoice(request);
  }
  std::optional<FileChoice> chooseFileToSave(QWidget*, const FileDialogRequest& request) override {
    return nextChoice(request);
  }

  QStringList questions;
  QStringList unexpectedQuestions;
  QStringList errors;
  std::vector<std::filesystem::path> opened;
  QStringList openedAddresses;
  std::vector<FileDialogRequest> dialogs;
  int unexpectedDialogs = 0;

 private:
  std::optional<FileChoice> nextChoice(const FileDialogRequest& request) {
    dialogs.push_back(request);
    if (fileChoices_.empty()) {
      ++unexpectedDialogs;
      return std::nullopt;
    }
    auto choice = fileChoices_.front();
    fileChoices_.pop_front();
    return choice;
  }

  std::deque<bool> answers_;
  std::deque<std::optional<FileChoice>> fileChoices_;
};

}  // namespace vantrell::test

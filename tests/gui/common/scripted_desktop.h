#pragma once
// Answers the editor's questions in place of a person and records what the
// editor asked, showed and opened.

#include <QStringList>

#include <deque>
#include <filesystem>
#include <set>
#include <vector>

#include "gui/common/desktop.h"

namespace vantrell::test {

class ScriptedDesktop : public Desktop {
 public:
  // Answers for the coming questions, in order; a question with no answer
  // left is recorded as unexpected and answered No. A confirmation takes
  // Cancel (the box dismissed) for No, as the real box does.
  void answer(std::initializer_list<bool> yesNo) {
    for (bool yes : yesNo) answers_.push_back(yes ? Answer::Yes : Answer::No);
  }
  void answer(std::initializer_list<Answer> answers) { answers_.insert(answers_.end(), answers); }

  bool confirm(QWidget* owner, const QString& question) override { return ask(owner, question) == Answer::Yes; }
  Answer ask(QWidget*, const QString& question) override {
    questions << question;
    if (answers_.empty()) {
      unexpectedQuestions << question;
      return Answer::No;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void showError(QWidget*, const QString& message) override { errors << message; }
  // Every request is recorded; it fails while openFails is set.
  bool open(const std::filesystem::path& file) override {
    opened.push_back(file);
    return !openFails;
  }
  // File kinds (extensions such as ".chm") some program is registered for.
  bool hasViewerFor(const std::filesystem::path& file) override { return viewers.count(file.extension().string()); }
  // Every start is recorded; it fails with startFailure when one is set,
  // and with startForReal the system desktop starts the program.
  std::optional<QString> start(const std::filesystem::path& program) override {
    started.push_back(program);
    if (startFailure || !startForReal) return startFailure;
    return SystemDesktop().start(program);
  }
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
  bool openFails = false;
  std::set<std::string> viewers;
  std::vector<std::filesystem::path> started;
  std::optional<QString> startFailure;
  bool startForReal = false;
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

  std::deque<Answer> answers_;
  std::deque<std::optional<FileChoice>> fileChoices_;
};

}  // namespace vantrell::test

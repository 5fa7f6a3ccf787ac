#pragma once
// Answers the editor's questions in place of a person and records what the
// editor asked, showed and opened.

#include <QStringList>

#include <deque>
#include <filesystem>
#include <vector>

#include "support/desktop.h"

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

  QStringList questions;
  QStringList unexpectedQuestions;
  QStringList errors;
  std::vector<std::filesystem::path> opened;

 private:
  std::deque<bool> answers_;
};

}  // namespace vantrell::test

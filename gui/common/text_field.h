#pragma once
// Fields that show document and database texts. A line edit cuts what it is
// given to 32,767 characters by default, so a longer text, shown and then
// saved back, would lose its end without anyone having typed a key.
//
// A line edit also lays out its whole text on every change, about half a
// second a megabyte, so a text beyond kLongestEditedText (far beyond the
// 8,191 characters cmd takes in one line) is shown cut and read-only, and
// whoever showed it keeps the whole text.

#include <QComboBox>
#include <QLineEdit>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "gui/common/qt_text.h"

namespace vantrell {

constexpr std::size_t kLongestEditedText = 64 * 1024;

inline void showTextsWhole(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }
inline void showTextsWhole(QComboBox* editable) { showTextsWhole(editable->lineEdit()); }

// Shows the text, or only its start in a read-only field when it is too
// long to edit; false then.
inline bool showText(QLineEdit* edit, std::string_view text) {
  const bool whole = text.size() <= kLongestEditedText;
  edit->setReadOnly(!whole);
  edit->setText(toQtCut(text, whole ? text.size() : kShownStartOfLongText));
  return whole;
}

// A text shown in a field. One shown cut is given back whole while the
// field still shows its start; once the field shows something else (a
// preset picked), that is the text.
class ShownText {
 public:
  void show(QLineEdit* edit, std::string_view text) {
    const bool whole = showText(edit, text);
    // A line edit puts the cursor after a text it is given, and scrolls a
    // text wider than the field to show its end; a dialog's field shows the
    // start, where a command is read from.
    edit->setCursorPosition(0);
    if (whole) {
      cut_.reset();
    } else {
      cut_ = Cut{std::string(text), edit->text()};
    }
  }
  std::string current(const QLineEdit* edit) const {
    return cut_ && edit->text() == cut_->shown ? cut_->whole : fromQt(edit->text());
  }

 private:
  struct Cut {
    std::string whole;
    QString shown;
  };
  std::optional<Cut> cut_;
};

}  // namespace vantrell

#pragma once
// Fields that show document and database texts. A line edit cuts what it is
// given to 32,767 characters by default, so a longer text, shown and then
// saved back, would lose its end without anyone having typed a key.

#include <QComboBox>
#include <QLineEdit>
#include <limits>

namespace vantrell {

inline void showTextsWhole(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }
inline void showTextsWhole(QComboBox* editable) { showTextsWhole(editable->lineEdit()); }

}  // namespace vantrell

/*
 * The edit keeps its text exactly as given, and reading it as a number never rewrites it; only a
 * step replaces it with a clamped one, so with a range of 0 to 59 "05" stepped up becomes "6".
 */
#include "gui/common/spin_edit.h"

#include <QLineEdit>

#include <algorithm>

namespace vantrell {

SpinEdit::SpinEdit(int minimum, int maximum, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum) {
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textChanged);
  setText(QString::number(minimum));
}

void SpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

int SpinEdit::value() const {
  bool ok = false;
  const int parsed = text().trimmed().toInt(&ok);
  return ok ? std::clamp(parsed, minimum_, maximum_) : minimum_;
}

void SpinEdit::stepBy(int steps) { setText(QString::number(std::clamp(value() + steps, minimum_, maximum_))); }

// Both directions stay enabled at the limits.
QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

}  // namespace vantrell

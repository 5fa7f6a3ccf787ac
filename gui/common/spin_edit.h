#pragma once
// An integer spin edit whose text is whatever it holds: a stored "05" or "20"
// stays as it is until the user steps it, which clamps to the range.

#include <QAbstractSpinBox>

namespace vantrell {

class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT
 public:
  SpinEdit(int minimum, int maximum, QWidget* parent = nullptr);

  void setText(const QString& text);
  // The text as a number within the range; the minimum when it is none.
  int value() const;

  void stepBy(int steps) override;

 signals:
  void textChanged(const QString& text);

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int minimum_;
  int maximum_;
};

}  // namespace vantrell

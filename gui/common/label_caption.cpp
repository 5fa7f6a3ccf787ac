#include "gui/common/label_caption.h"

#include <QLabel>

namespace vantrell {
namespace {

constexpr char kSizesToCaption[] = "vantrellSizesToCaption";

}  // namespace

void sizeToCaption(QLabel& label) {
  label.setProperty(kSizesToCaption, true);
  label.adjustSize();
}

void setCaption(QLabel& label, const QString& caption) {
  label.setText(caption);
  if (label.property(kSizesToCaption).toBool()) label.adjustSize();
}

}  // namespace vantrell

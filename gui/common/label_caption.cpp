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
  // A caption from a language file, which an update may bring unsigned, is
  // shown as written: never as markup that draws an image from a path or
  // a table of any size.
  label.setTextFormat(Qt::PlainText);
  label.setText(caption);
  if (label.property(kSizesToCaption).toBool()) label.adjustSize();
}

}  // namespace vantrell

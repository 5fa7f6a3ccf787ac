#include "gui/about/credit_picture.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace vantrell {
namespace {

// Our own pictures: a gradient band with the credit's caption.
QPixmap drawCredit(const Credit& credit) {
  QPixmap picture(credit.geometry.size());
  QPainter painter(&picture);
  QLinearGradient band(0, 0, picture.width(), picture.height());
  band.setColorAt(0, credit.from);
  band.setColorAt(1, credit.to);
  painter.fillRect(picture.rect(), band);
  QFont font = painter.font();
  font.setBold(true);
  int size = picture.height() / 3;
  do {
    font.setPixelSize(size--);
  } while (size > 6 && QFontMetrics(font).horizontalAdvance(credit.caption) > picture.width() - 12);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(picture.rect(), Qt::AlignCenter, credit.caption);
  return picture;
}

}  // namespace

CreditPicture::CreditPicture(const Credit& credit, std::function<void(const QString&)> open, QWidget* parent)
    : QLabel(parent), credit_(credit), open_(std::move(open)) {
  setObjectName(credit.name);
  setGeometry(credit.geometry);
  setCursor(Qt::PointingHandCursor);
  setToolTip(credit.address);
}

// Drawn when first shown rather than when made: the About box is made at
// start-up, and sizing the caption loads a bold font the main window does not
// need.
void CreditPicture::showEvent(QShowEvent* event) {
  if (pixmap().isNull()) setPixmap(drawCredit(credit_));
  QLabel::showEvent(event);
}

void CreditPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_(credit_.address);
  QLabel::mouseReleaseEvent(event);
}

}  // namespace vantrell

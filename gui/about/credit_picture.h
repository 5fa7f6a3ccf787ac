#pragma once
// A picture on the About page that opens its web address when clicked.

#include <QLabel>

#include <functional>

namespace vantrell {

struct Credit {
  const char* name;
  QString caption;
  QString address;
  QRect geometry;
  QColor from;
  QColor to;
};

class CreditPicture : public QLabel {
 public:
  CreditPicture(const Credit& credit, std::function<void(const QString&)> open, QWidget* parent);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Credit credit_;
  std::function<void(const QString&)> open_;
};

}  // namespace vantrell

#pragma once
// The About box: the program's name and version.

#include <QDialog>

namespace vantrell {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  TAboutBox(const QString& programVersion, QWidget* parent = nullptr);
};

}  // namespace vantrell

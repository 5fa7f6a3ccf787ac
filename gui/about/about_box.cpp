#include "gui/about/about_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrell {

TAboutBox::TAboutBox(const QString& programVersion, QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  auto* layout = new QVBoxLayout(this);
  auto* product = new QLabel("Vantrell.cmd Creator", this);
  product->setObjectName("ProductName");
  QFont big = product->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.4);
  product->setFont(big);
  auto* version = new QLabel("Version " + programVersion, this);
  version->setObjectName("Version");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setObjectName("OKButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(product);
  layout->addWidget(version);
  layout->addWidget(buttons);
}

}  // namespace vantrell

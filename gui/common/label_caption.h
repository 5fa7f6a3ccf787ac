#pragma once
// Label captions. A label marked as sizing itself takes the size of each new
// caption, as the credits of the About box do, so a translation's longer text
// is shown whole instead of cut at the width of the text it replaced.

class QLabel;
class QString;

namespace vantrell {

void sizeToCaption(QLabel& label);

// Sets the caption; a label marked by sizeToCaption takes its size.
void setCaption(QLabel& label, const QString& caption);

}  // namespace vantrell

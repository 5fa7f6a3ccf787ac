#include "gui/common/file_filter.h"

namespace vantrell {

QStringList nameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    QString description = parts[i];
    if (description.endsWith("(" + patterns + ")")) description.chop(patterns.size() + 2);
    description = description.trimmed();
    // The dialog answers the chosen filter by its text, and it folds every run
    // of blanks in the texts it is given; so the texts are folded here already
    // and made unique: the position, not the text, decides which plug-in is called.
    QString name = (description + " (" + patterns + ")").simplified();
    for (int copy = 2; filters.contains(name); ++copy)
      name = QString("%1 [%2] (%3)").arg(description).arg(copy).arg(patterns).simplified();
    filters << name;
  }
  return filters;
}

}  // namespace vantrell

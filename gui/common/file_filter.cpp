#include "gui/common/file_filter.h"

namespace vantrell {

QStringList nameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = QString(parts[i + 1]).replace(';', ' ');
    const QString& description = parts[i];
    filters << (description.endsWith("(" + patterns + ")") ? description : description + " (" + patterns + ")");
  }
  return filters;
}

}  // namespace vantrell

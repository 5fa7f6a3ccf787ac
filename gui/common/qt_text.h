#pragma once
// The one crossing of texts between the core (bytes) and the windows (QString).

#include <QString>

#include <string>
#include <string_view>

#include "core/base/text_codec.h"

namespace vantrell {

inline QString toQt(std::string_view bytes) {
  const std::string utf8 = toUtf8(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string fromQt(const QString& text) { return text.toStdString(); }

}  // namespace vantrell

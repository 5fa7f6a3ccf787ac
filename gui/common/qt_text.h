#pragma once
// The one crossing of texts between the core (bytes) and the windows (QString).

#include <QString>
#include <QStringDecoder>

#include <string>
#include <string_view>

#include "core/base/text_codec.h"

namespace vantrell {

// A byte-order mark at the start is a character of the text, which
// QString::fromUtf8 would drop.
inline QString toQt(std::string_view bytes) {
  const std::string utf8 = toUtf8(bytes);
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

inline std::string fromQt(const QString& text) { return text.toStdString(); }

// How much of a very long text a list cell or field shows: laying out a text
// of megabytes freezes the window.
constexpr std::size_t kShownStartOfLongText = 4096;

// The text's first `bytes` bytes, ended with "…" where it goes on; a text in
// UTF-8 is cut before the character the limit would split.
inline QString toQtCut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return toQt(text);
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return toQt(text.substr(0, end)) + QChar(0x2026);
}

}  // namespace vantrell

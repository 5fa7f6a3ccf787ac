#include "programs/vantrell-tool/document_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/base/text_codec.h"

namespace vantrell {
namespace {

bool needsNoEscaping(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

// One JSON string. Most texts are plain ASCII and go out as they are; the rest
// are decoded and escaped by nlohmann.
void writeText(std::ostream& out, std::string_view text) {
  if (needsNoEscaping(text)) {
    out << '"' << text << '"';
    return;
  }
  out << nlohmann::json(toUtf8(text)).dump();
}

void writeRow(std::ostream& out, const RowView& row) {
  out << "    {\n      \"description\": ";
  writeText(out, row.description);
  out << ",\n      \"programFile\": ";
  writeText(out, row.programFile);
  out << ",\n      \"parameters\": ";
  writeText(out, row.parameters);
  out << "\n    }";
}

}  // namespace

void writeDocumentJson(std::ostream& out, const Document& document) {
  const DocumentHeader& header = document.header();
  out << "{\n  \"title\": ";
  writeText(out, header.title);
  out << ",\n  \"programPath\": ";
  writeText(out, header.programPath);
  out << ",\n  \"cmdow\": " << (header.cmdow ? "true" : "false") << ",\n  \"increment\": ";
  writeText(out, header.increment);
  out << ",\n  \"rows\": [";
  for (std::size_t i = 0; i < document.rowCount(); ++i) {
    out << (i == 0 ? "\n" : ",\n");
    writeRow(out, document.row(i));
  }
  out << (document.rowCount() == 0 ? "]\n}" : "\n  ]\n}");
}

}  // namespace vantrell

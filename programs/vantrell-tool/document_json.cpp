#include "programs/vantrell-tool/document_json.h"

#include <string>

#include "core/base/json_text.h"

namespace vantrell {

void writeDocumentJson(std::ostream& out, const Document& document) {
  // Rows are put together in a piece of memory that goes out whenever it
  // holds 64 KB: one stream write per piece, not several per row.
  constexpr std::size_t kPiece = 64 * 1024;
  const DocumentHeader& header = document.header();
  std::string piece = "{\n  \"title\": ";
  piece.reserve(kPiece + 4096);
  appendJsonString(piece, header.title);
  piece += ",\n  \"programPath\": ";
  appendJsonString(piece, header.programPath);
  piece.append(",\n  \"cmdow\": ").append(header.cmdow ? "true" : "false").append(",\n  \"increment\": ");
  appendJsonString(piece, header.increment);
  piece += ",\n  \"rows\": [";
  for (std::size_t i = 0; i < document.rowCount(); ++i) {
    piece += i == 0 ? "\n" : ",\n";
    const RowView row = document.row(i);
    appendJsonRow(piece, row.description, row.programFile, row.parameters);
    if (piece.size() >= kPiece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      piece.clear();
    }
  }
  piece += document.rowCount() == 0 ? "]\n}" : "\n  ]\n}";
  out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
}

}  // namespace vantrell

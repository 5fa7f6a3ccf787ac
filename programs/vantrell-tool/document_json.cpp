#include "programs/vantrell-tool/document_json.h"

#include "core/base/text_codec.h"

namespace vantrell {

nlohmann::ordered_json documentToJson(const Document& document) {
  const DocumentHeader& header = document.header();
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < document.rowCount(); ++i) {
    const RowView row = document.row(i);
    rows.push_back({{"description", toUtf8(row.description)},
                    {"programFile", toUtf8(row.programFile)},
                    {"parameters", toUtf8(row.parameters)}});
  }
  return {{"title", toUtf8(header.title)},
          {"programPath", toUtf8(header.programPath)},
          {"cmdow", header.cmdow},
          {"increment", toUtf8(header.increment)},
          {"rows", std::move(rows)}};
}

}  // namespace vantrell

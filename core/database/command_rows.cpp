/*
 * Adds a program's main row after the selected one and its non-empty extra commands at the
 * document's end, in order.
 */
#include "core/database/command_rows.h"

#include "core/document/split_string.h"

namespace vantrell {
namespace {

// The first piece stands apart and the others are joined again by single spaces: "run", "-a", "-b"
// give the parameters "-a -b".
CommandRow extraRow(const std::string& command) {
  const TSplitArray pieces = SplitString(command, " ");
  CommandRow row{kNoDescription, pieces.empty() ? std::string() : pieces.front(), {}};
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (i > 1) row.parameters += ' ';
    row.parameters += pieces[i];
  }
  return row;
}

}  // namespace

void addProgramRows(Document& document, std::optional<std::size_t> selected, const ProgramRecord& program) {
  document.setUnsavedChanges(true);
  document.insertAfter(selected, CommandRow{program.programName, program.executable, program.parameters});
  for (const std::string* command : {&program.command1, &program.command2, &program.command3})
    if (!command->empty()) document.append(extraRow(*command));
}

}  // namespace vantrell

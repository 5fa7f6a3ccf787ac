/*
 * Copies a program between a ProgramRecord and the table, in either direction. Neither direction
 * touches ProgID, which is an AutoNumber column.
 */
#include "core/database/programs_table.h"

namespace vantrell {

ProgramRecord currentProgram(const DatabaseTable& table) {
  using namespace programs;
  // Filled by position, so the calls must follow the order of ProgramRecord's members; two swapped
  // texts would still compile.
  return ProgramRecord{table.text(kProgramName), table.text(kExecutable), table.text(kParameters),
                       table.yesNo(kExtract),    table.text(kCommand1),   table.text(kCommand2),
                       table.text(kCommand3)};
}

void storeProgram(DatabaseTable& table, const ProgramRecord& program) {
  using namespace programs;
  table.append();
  table.setText(kProgramName, program.programName);
  table.setText(kExecutable, program.executable);
  table.setText(kParameters, program.parameters);
  table.setYesNo(kExtract, program.extract);
  table.setText(kCommand1, program.command1);
  table.setText(kCommand2, program.command2);
  table.setText(kCommand3, program.command3);
  table.post();
}

}  // namespace vantrell

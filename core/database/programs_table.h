#pragma once
// The table Programs of the program database: its seven columns with their
// kinds and widths, and a program as one record of it.

#include <optional>
#include <string>
#include <string_view>

#include "core/database/database_table.h"

namespace vantrell {

inline constexpr std::string_view kProgramDatabaseFileName = "Vantrell.mdb";

namespace programs {
inline constexpr std::string_view kProgID = "ProgID";
inline constexpr std::string_view kProgramName = "ProgramName";
inline constexpr std::string_view kExecutable = "Executable";
inline constexpr std::string_view kParameters = "Parameters";
inline constexpr std::string_view kExtract = "Extract";
inline constexpr std::string_view kCommand1 = "Command1";
inline constexpr std::string_view kCommand2 = "Command2";
inline constexpr std::string_view kCommand3 = "Command3";

inline constexpr ColumnDefinition kColumns[] = {
    {kProgID, ColumnKind::AutoNumber},    {kProgramName, ColumnKind::Text, 255}, {kExecutable, ColumnKind::Text, 50},
    {kParameters, ColumnKind::Text, 255}, {kExtract, ColumnKind::YesNo},         {kCommand1, ColumnKind::Text, 255},
    {kCommand2, ColumnKind::Text, 255},   {kCommand3, ColumnKind::Text, 255},
};
inline constexpr TableDefinition kTable{"Programs", kColumns};
}  // namespace programs

struct ProgramRecord {
  std::string programName;
  std::string executable;
  std::string parameters;
  bool extract = false;
  std::string command1;
  std::string command2;
  std::string command3;
  bool operator==(const ProgramRecord&) const = default;
};

// The record the cursor stands on.
ProgramRecord currentProgram(const DatabaseTable& table);

// Starts a record, sets its columns in the table's order (each text cut to
// its width) and stores it; nothing is checked beforehand.
void storeProgram(DatabaseTable& table, const ProgramRecord& program);

}  // namespace vantrell

/*
 * Checks how a program record turns into rows of a document: one row for the program itself, and a
 * "*" row for each extra command that is not empty. Each test calls addProgramRows on a document,
 * with or without a selected row. It then reads the document back through rowsOf and compares the
 * whole list, so a missing, surplus or misplaced row fails as well.
 */
#include <gtest/gtest.h>

#include "core/database/command_rows.h"
#include "tests/common/printers.h"

namespace {

using vantrell::CommandRow;
using vantrell::Document;
using vantrell::ProgramRecord;

std::vector<CommandRow> rowsOf(const Document& document) {
  std::vector<CommandRow> rows;
  for (std::size_t i = 0; i < document.rowCount(); ++i) rows.push_back(document.row(i).toRow());
  return rows;
}

// The first blank ends the program file and the rest becomes the parameters: "a  b c" gives "a"
// and " b c", while a blank at the very end is dropped. Quotes do not hold a path together.
TEST(ProgramRows, ExtraCommandsAreSplitAtEveryBlank) {
  const struct {
    const char* command;
    CommandRow row;
  } cases[] = {
      {"regedit /s x.reg", {"*", "regedit", "/s x.reg"}},
      {"setup.exe", {"*", "setup.exe", ""}},
      {"a  b c", {"*", "a", " b c"}},
      {"a b ", {"*", "a", "b"}},
      {" a b", {"*", "", "a b"}},
      {"\"C:\\Program Files\\x.exe\" /q", {"*", "\"C:\\Program", "Files\\x.exe\" /q"}},
      {" ", {"*", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Document document;
    vantrell::addProgramRows(document, std::nullopt, ProgramRecord{"P", "p.exe", "/S", false, c.command, "", ""});
    EXPECT_EQ(rowsOf(document), (std::vector<CommandRow>{{"P", "p.exe", "/S"}, c.row}));
  }
}

// The selection 2 is r3, counted from 0, so the program lands at index 3, while its commands go
// after r5. The empty second command leaves no row between "one" and "three x".
TEST(ProgramRows, ProgramRowFollowsTheSelectionAndExtraRowsGoLast) {
  Document document;
  for (const char* d : {"r1", "r2", "r3", "r4", "r5"}) document.append({d, "f", ""});
  vantrell::addProgramRows(document, 2, ProgramRecord{"7-Zip", "7z.exe", "/S", true, "one", "", "three x"});
  EXPECT_EQ(rowsOf(document), (std::vector<CommandRow>{{"r1", "f", ""},
                                                       {"r2", "f", ""},
                                                       {"r3", "f", ""},
                                                       {"7-Zip", "7z.exe", "/S"},
                                                       {"r4", "f", ""},
                                                       {"r5", "f", ""},
                                                       {"*", "one", ""},
                                                       {"*", "three", "x"}}));
  EXPECT_TRUE(document.unsavedChanges());
}

TEST(ProgramRows, EmptyNameStaysEmptyAndEmptyCommandsAddNothing) {
  Document document;
  vantrell::addProgramRows(document, std::nullopt, ProgramRecord{});
  EXPECT_EQ(rowsOf(document), (std::vector<CommandRow>{{"", "", ""}}));
  EXPECT_TRUE(document.unsavedChanges());
}

}  // namespace

/*
 * Drives a Document through its public calls and compares its rows, header and unsaved flag with
 * what is expected. Rows come in by two routes: append, as when a file is read, leaves the flag
 * alone, while user commands such as add and edit set it. The smaller cases start from a few
 * numbered rows; the last repeats each change on a plain vector and compares the two at the end.
 */
#include "core/document/document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/common/printers.h"

namespace vantrell {
namespace {

// append leaves the unsaved flag clear, so a test that starts here sees just the changes it makes
// itself. A count of 2 gives d1/p1 and d2/p2 without parameters, and 0 gives an empty document.
Document withRows(int count) {
  Document document;
  for (int i = 1; i <= count; ++i) document.append({"d" + std::to_string(i), "p" + std::to_string(i), ""});
  return document;
}

std::string descriptions(const Document& document) {
  std::string out;
  for (std::size_t i = 0; i < document.rowCount(); ++i) out.append(document.row(i).description).append(" ");
  return out;
}

TEST(Document, AddInsertsAfterTheSelectionOrAppends) {
  struct Case {
    int rows;
    std::optional<std::size_t> selected;
    std::size_t expectedIndex;
  };
  // With five rows, selecting the last one (4) and selecting none both give index 5, while
  // selecting 1 gives 2 and moves the later rows down.
  for (const Case& c : {Case{5, std::nullopt, 5}, Case{5, 4, 5}, Case{5, 1, 2}, Case{0, std::nullopt, 0}}) {
    Document document = withRows(c.rows);
    EXPECT_EQ(document.add(c.selected, {"new", "setup.exe", "/s"}), c.expectedIndex);
    EXPECT_EQ(document.row(c.expectedIndex), (CommandRow{"new", "setup.exe", "/s"}));
    EXPECT_EQ(document.rowCount(), static_cast<std::size_t>(c.rows + 1));
  }
}

TEST(Document, EmptyDescriptionIsStoredAsStarAndEditedAsEmpty) {
  Document document;
  document.add(std::nullopt, {"", "a.exe", ""});
  EXPECT_EQ(document.row(0).description, "*");
  EXPECT_EQ(document.fieldsForEdit(0), (CommandRow{"", "a.exe", ""}));
  document.edit(0, document.fieldsForEdit(0));
  EXPECT_EQ(document.row(0).description, "*");
  // A star typed by the user is stored like the one that stands for an empty description, so it
  // too comes back as empty for editing.
  document.edit(0, {"*", "b.exe", "/q"});
  EXPECT_EQ(document.fieldsForEdit(0).description, "");
}

TEST(Document, FieldsAreStoredExactlyAsEntered) {
  Document document;
  const CommandRow row{"  spaced  ", "", R"(-p\"-s /v\"/qn\"\")"};
  document.add(std::nullopt, row);
  EXPECT_EQ(document.row(0), row);
}

TEST(Document, UnsavedChangesFollowTheCommandTable) {
  struct Case {
    const char* command;
    void (*run)(Document&);
    bool setsFlag;
  };
  // The flag follows the command and not a comparison of rows: an unchanged edit sets it. The
  // exceptions are an increment set to its present text and a move that has nowhere to go.
  const Case cases[] = {
      {"add", [](Document& d) { d.add(std::nullopt, {}); }, true},
      {"edit unchanged", [](Document& d) { d.edit(0, d.fieldsForEdit(0)); }, true},
      {"delete", [](Document& d) { d.remove(0); }, true},
      {"duplicate", [](Document& d) { d.duplicate(0); }, true},
      {"title by user", [](Document& d) { d.userSetsTitle("x"); }, true},
      {"program path by user", [](Document& d) { d.userSetsProgramPath("x"); }, true},
      {"cmdow by user", [](Document& d) { d.userSetsCmdow(true); }, true},
      {"increment by user", [](Document& d) { d.userSetsIncrement("5"); }, true},
      {"increment by user, same text", [](Document& d) { d.userSetsIncrement(d.header().increment); }, false},
      {"up", [](Document& d) { d.moveUp(1); }, true},
      {"down", [](Document& d) { d.moveDown(0); }, true},
      {"up on the first row", [](Document& d) { d.moveUp(0); }, false},
      {"down on the last row", [](Document& d) { d.moveDown(1); }, false},
      {"header by program",
       [](Document& d) {
         d.setHeader({"t", "p", "3", true});
       },
       false},
      {"rows from a file",
       [](Document& d) {
         d.append({"x", "y", "z"});
       },
       false},
  };
  for (const Case& c : cases) {
    // A fresh document for each case keeps one command's flag out of the next; two rows give both
    // moves a neighbour and make row 1 the last.
    Document document = withRows(2);
    c.run(document);
    EXPECT_EQ(document.unsavedChanges(), c.setsFlag) << c.command;
  }
}

TEST(Document, DuplicateAppendsACopy) {
  Document document = withRows(3);
  document.edit(0, {"", "first.exe", "/s"});
  EXPECT_EQ(document.duplicate(0), 3u);
  EXPECT_EQ(document.row(3), (CommandRow{"*", "first.exe", "/s"}));
  EXPECT_EQ(document.rowCount(), 4u);
}

TEST(Document, UpAndDownSwapWithTheNeighbourAndStopAtTheEnds) {
  Document document = withRows(3);
  EXPECT_EQ(document.moveUp(0), 0u);
  EXPECT_EQ(document.moveDown(2), 2u);
  EXPECT_EQ(descriptions(document), "d1 d2 d3 ");
  EXPECT_EQ(document.moveUp(2), 1u);
  EXPECT_EQ(descriptions(document), "d1 d3 d2 ");
  EXPECT_EQ(document.moveDown(0), 1u);
  EXPECT_EQ(descriptions(document), "d3 d1 d2 ");
}

TEST(Document, CommandsOnAMissingRowAreRefused) {
  Document document = withRows(1);
  // With one row, index 1 is the first that is missing. A refused command must leave no trace, so
  // the row count and the flag are checked afterwards.
  EXPECT_THROW(document.edit(1, {}), std::out_of_range);
  EXPECT_THROW(document.remove(1), std::out_of_range);
  EXPECT_THROW(document.duplicate(5), std::out_of_range);
  EXPECT_THROW(document.add(1, {}), std::out_of_range);
  EXPECT_EQ(document.rowCount(), 1u);
  EXPECT_FALSE(document.unsavedChanges());
}

}  // namespace
// Rows read from a file share large chunks; rows the user makes stand alone.
// Every list command must treat both alike, across chunk ends and for rows
// too large to share a chunk.
TEST(Document, RowsFromFilesAndRowsTheUserMakesMixFreely) {
  Document document;
  std::vector<CommandRow> expected;
  const std::string large(100'000, 'x');
  for (int i = 0; i < 5'000; ++i) {
    const CommandRow row{"entry " + std::to_string(i), "", ""};
    document.append(row.description, row.programFile, row.parameters);
    expected.push_back(row);
    if (i % 3 == 0) continue;
    // The command arrives after its row, as the batch reader gives it.
    // Its parameters may come in two parts, which the row joins.
    const std::string parameters = i % 1000 == 1 ? large : "/S /v" + std::to_string(i);
    const std::string end = i % 2 ? " " : "";
    document.setCommand(document.rowCount() - 1, "setup.exe", parameters, end);
    expected.back() = {expected.back().description, "setup.exe", parameters + end};
  }
  // A command set on a row that is not the last, and one made of the row's own texts.
  document.setCommand(10, "late.exe", "/late", " ");
  expected[10] = {expected[10].description, "late.exe", "/late "};
  const RowView own = document.row(20);
  // The new texts come from the row being changed, so they must be read before the old ones are
  // given up: the program file becomes "/S /v20" and the parameters "entry 20".
  document.setCommand(20, own.parameters, own.description);
  expected[20] = {expected[20].description, expected[20].parameters, expected[20].description};
  const RowView last = document.row(document.rowCount() - 1);
  document.setCommand(document.rowCount() - 1, last.description, last.programFile);
  expected.back() = {expected.back().description, expected.back().description, expected.back().programFile};

  // Each index counts in the list as the steps before it left it, so the vector has to follow in
  // the same order. Adding after row 7 puts the new row at 8.
  document.edit(3, {"edited", "e.exe", ""});
  expected[3] = {"edited", "e.exe", ""};
  document.remove(4);
  expected.erase(expected.begin() + 4);
  document.add(7, {"added", "a.exe", "/a"});
  expected.insert(expected.begin() + 8, {"added", "a.exe", "/a"});
  // Row 1 is one of the large ones, with 100,000 characters and a blank as parameters, and the
  // copy has to carry them whole.
  document.duplicate(1);
  expected.push_back(expected[1]);
  document.moveUp(2);
  std::swap(expected[1], expected[2]);

  Document moved = std::move(document);
  // Filling the source again after the move shows that the moved rows no longer depend on it.
  document = withRows(2);
  ASSERT_EQ(moved.rowCount(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(moved.row(i), expected[i]) << "row " << i;
  EXPECT_EQ(descriptions(document), "d1 d2 ");

  moved.clearRows();
  moved.append("again", "b.exe", "");
  moved.setCommand(0, "c.exe", "/c");
  EXPECT_EQ(moved.row(0), (CommandRow{"again", "c.exe", "/c"}));
}

}  // namespace vantrell

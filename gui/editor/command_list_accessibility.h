#pragma once
// What screen readers see of the command list: a table of rows and columns
// under its column header, with the selected row. Qt describes only its own
// table and list views as tables, so the command list brings its own
// description. Cells are described when asked for, one at a time, so a
// question costs the same at a million rows as at ten.

namespace vantrell {

// Makes every command list describe itself as a table; safe to call again.
void installCommandListAccessibility();

// The number a screen reader knows a cell by among the table's children: the
// column header cells come first, then the rows, a row's cells left to right.
int commandListChildIndex(int row, int column, int columnCount);

}  // namespace vantrell

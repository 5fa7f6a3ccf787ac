// The command list as a screen reader sees it: a table of the document's rows
// under the column captions, with the selected row, kept up to date as the
// list changes.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QHeaderView>
#include <QtTest>

#include "gui/editor/command_list_accessibility.h"
#include "tests/gui/editor/editor_fixture.h"

using namespace vantrell;
using test::Editor;

namespace {

// One event as the list sent it. For an event other than TableModelChanged the last three fields
// keep their defaults and mean nothing, so sawChange tests the type before it compares them.
struct Notice {
  QAccessible::Event type;
  int child = -1;
  QAccessibleTableModelChangeEvent::ModelChangeType change = QAccessibleTableModelChangeEvent::DataChanged;
  int firstRow = -1;
  int lastRow = -1;
  bool operator==(const Notice&) const = default;
};

// The log sits behind a function because the update handler is a plain function pointer with no
// object to carry state. The tests share it, so one that could match an older notice has to clear
// it first.
QList<Notice>& notices() {
  static QList<Notice> seen;
  return seen;
}

// Stands for the platform's screen reader bridge: records what the list tells it.
void record(QAccessibleEvent* event) {
  // The handler gets the events of the whole application, so those of buttons, headers and dialogs
  // are dropped here. An event made for an interface alone has no object, hence the null test
  // before inherits.
  if (event->object() == nullptr || !event->object()->inherits("vantrell::CommandListView")) return;
  Notice notice{event->type(), event->child()};
  if (event->type() == QAccessible::TableModelChanged) {
    // Qt uses this event class for TableModelChanged, so the type test above is what makes the
    // downcast valid.
    auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
    notice.change = change->modelChangeType();
    notice.firstRow = change->firstRow();
    notice.lastRow = change->lastRow();
  }
  notices().append(notice);
}

bool saw(QAccessible::Event type, int child) {
  return std::any_of(notices().begin(), notices().end(),
                     [&](const Notice& n) { return n.type == type && n.child == child; });
}

// A negative first or last matches whatever row was reported. That lets a reset, which concerns no
// particular rows, be looked for by its kind alone.
bool sawChange(QAccessibleTableModelChangeEvent::ModelChangeType change, int first = -1, int last = -1) {
  return std::any_of(notices().begin(), notices().end(), [&](const Notice& n) {
    return n.type == QAccessible::TableModelChanged && n.change == change && (first < 0 || n.firstRow == first) &&
           (last < 0 || n.lastRow == last);
  });
}

// Texts count from 1 while rows count from 0: row 1 holds "d2", "p2" and "/q2". The expected texts
// in the tests depend on this shift.
void fill(Editor& editor, int count) {
  for (int i = 1; i <= count; ++i)
    editor.main().document().append({"d" + std::to_string(i), "p" + std::to_string(i), "/q" + std::to_string(i)});
}

// Qt caches the interface of an object and owns it, so repeated calls give the same pointer. The
// tests may compare it and must not delete it.
QAccessibleInterface* table(Editor& editor) { return QAccessible::queryAccessibleInterface(editor.list()); }

// A missing cell gives "(none)", so a failed comparison tells it from a cell whose text is empty.
QString cellText(Editor& editor, int row, int column) {
  QAccessibleTableInterface* rows = table(editor)->tableInterface();
  QAccessibleInterface* cell = rows ? rows->cellAt(row, column) : nullptr;
  return cell ? cell->text(QAccessible::Name) : QString("(none)");
}

// The window has to be active before the list can take the keyboard focus, and focus events are
// sent only then. The focus may arrive late, so the last check polls.
void showFocused(Editor& editor) {
  editor.main().show();
  editor.main().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&editor.main()));
  editor.list()->setFocus();
  QTRY_VERIFY(editor.list()->hasFocus());
}

}  // namespace

class CommandListAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // With an update handler installed, Qt hands the events to record instead of passing them to
    // the platform.
    QAccessible::installUpdateHandler(record);
    // What the platform does when a screen reader starts.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    // Qt drops accessibility updates while accessibility is inactive. Left out, record would not
    // be called and the tests that wait for a notice would fail.
    platform->setActive(true);
    QVERIFY(QAccessible::isActive());
  }

  // Runs before each test function, so notices left by an earlier test's editor can't satisfy a
  // later check.
  void init() { notices().clear(); }

  void theListIsATableOfTheRowsUnderTheCaptions() {
    Editor editor;
    fill(editor, 3);
    editor.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.main()));
    QAccessibleInterface* list = table(editor);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::Table);
    QAccessibleTableInterface* rows = list->tableInterface();
    QVERIFY(rows);
    QCOMPARE(rows->rowCount(), 3);
    QCOMPARE(rows->columnCount(), 3);
    // The captions count as a row of children of their own: three rows and the caption row, times
    // three columns, make 12.
    QCOMPARE(list->childCount(), (3 + 1) * 3);
    QCOMPARE(rows->columnDescription(1), QString("Program File"));

    QAccessibleInterface* cell = rows->cellAt(1, 2);
    QVERIFY(cell);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), QString("/q2"));
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), 1);
    QCOMPARE(place->columnIndex(), 2);
    QCOMPARE(place->table(), list);
    QCOMPARE(cell->parent(), list);
    const QList<QAccessibleInterface*> headers = place->columnHeaderCells();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers.first()->role(), QAccessible::ColumnHeader);
    QCOMPARE(headers.first()->text(QAccessible::Name), QString("Parameters"));

    // A reader that walks the children by number meets the same cells.
    const int number = list->indexOfChild(cell);
    // The captions take numbers 0 to 2 and the rows follow, so cell (1, 2) is child (1 + 1) * 3 +
    // 2 = 8.
    QCOMPARE(number, commandListChildIndex(1, 2, 3));
    QCOMPARE(list->child(number), cell);
    QCOMPARE(list->indexOfChild(headers.first()), 2);
    QCOMPARE(list->child(0)->text(QAccessible::Name), QString("Description"));
    // Valid numbers end at childCount() - 1 = 11. Asking for 12, or for row 3 or column 3 below,
    // must give null and not a neighbouring cell.
    QVERIFY(!list->child(list->childCount()));
    QVERIFY(!rows->cellAt(3, 0));
    QVERIFY(!rows->cellAt(0, 3));

    // Where the cell is drawn is where it says it is, and a point there finds it.
    const QRect drawn = editor.list()->visualRect(editor.list()->model()->index(1, 2));
    // visualRect is relative to the viewport, while accessible rectangles are in screen
    // coordinates, so the corner is mapped before the comparison.
    QCOMPARE(cell->rect(), QRect(editor.list()->viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
    QCOMPARE(list->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    // The captions are drawn outside the viewport, so finding a child by point has to cover the
    // header as well as the rows.
    const QRect caption = list->child(0)->rect();
    QCOMPARE(list->childAt(caption.center().x(), caption.center().y()), list->child(0));
    QVERIFY(!cell->state().invisible);

    // A language file renames the columns; the reader hears the new caption.
    editor.list()->model()->setHeaderData(2, Qt::Horizontal, "Parameter");
    // This is the header interface fetched before the renaming. It must read the caption from the
    // model when asked; a text kept from its creation would fail here.
    QCOMPARE(headers.first()->text(QAccessible::Name), QString("Parameter"));
    QCOMPARE(rows->columnDescription(2), QString("Parameter"));
  }

  void theSelectedRowIsReportedAndCanBeChosen() {
    Editor editor;
    fill(editor, 3);
    QAccessibleTableInterface* rows = table(editor)->tableInterface();
    QVERIFY(rows);
    QCOMPARE(rows->selectedRowCount(), 0);
    QVERIFY(!rows->cellAt(1, 0)->state().selected);

    editor.select(1);
    QCOMPARE(rows->selectedRowCount(), 1);
    QCOMPARE(rows->selectedRows(), QList<int>{1});
    QVERIFY(rows->isRowSelected(1));
    QVERIFY(!rows->isRowSelected(0));
    // Selection goes by whole rows, so one selected row of three columns counts as three cells.
    QCOMPARE(rows->selectedCellCount(), 3);
    QCOMPARE(rows->selectedCells().size(), 3);
    QCOMPARE(rows->selectedCells().first(), rows->cellAt(1, 0));
    QVERIFY(rows->cellAt(1, 2)->state().selected);
    QVERIFY(rows->cellAt(1, 2)->tableCellInterface()->isSelected());
    QVERIFY(!rows->cellAt(2, 2)->state().selected);
    // A column counts as selected only when its cells are selected in all rows. With one row of
    // three selected, no column qualifies.
    QCOMPARE(rows->selectedColumnCount(), 0);
    QVERIFY(!rows->isColumnSelected(0));

    // Chosen by the reader, a row is selected as by a click: the commands follow.
    QVERIFY(rows->selectRow(2));
    // The reader's choice has to move both the selection and the current cell, because the actions
    // are enabled by the selection and the keyboard goes on from the current cell.
    QCOMPARE(editor.selected(), 2);
    QCOMPARE(editor.list()->currentIndex().row(), 2);
    QVERIFY(editor.action("actEdit")->isEnabled());
    // Row 3 is past the end and single columns can't be chosen. Both calls report failure and
    // leave row 2 selected.
    QVERIFY(!rows->selectRow(3));
    QVERIFY(!rows->selectColumn(0));
    QCOMPARE(editor.selected(), 2);

    // Row 0 isn't selected, so there is nothing to take back and the call reports failure. Row 2
    // is, and the selection ends up empty.
    QVERIFY(!rows->unselectRow(0));
    QVERIFY(rows->unselectRow(2));
    QCOMPARE(editor.selected(), -1);
    QVERIFY(!editor.action("actEdit")->isEnabled());
    QCOMPARE(rows->selectedRowCount(), 0);
  }

  // The other side of the column rule: where the only row is selected, its three columns are too.
  // Column 3 doesn't exist and stays unselected.
  void aListOfOneSelectedRowHasItsColumnsSelected() {
    Editor editor;
    fill(editor, 1);
    editor.select(0);
    QAccessibleTableInterface* rows = table(editor)->tableInterface();
    QVERIFY(rows);
    QCOMPARE(rows->selectedColumnCount(), 3);
    QVERIFY(rows->isColumnSelected(2));
    QVERIFY(!rows->isColumnSelected(3));
  }

  void theCurrentCellAndTheSelectionAreAnnounced() {
    Editor editor;
    fill(editor, 3);
    editor.select(0);
    showFocused(editor);
    // Showing the window, focusing the list and selecting row 0 may have sent notices already.
    // Only those of the key press may count.
    notices().clear();
    QTest::keyClick(editor.list(), Qt::Key_Down);
    QCOMPARE(editor.selected(), 1);
    // A row is announced through its first cell: row 1 is child (1 + 1) * 3 + 0 = 6, and row 0,
    // which loses the selection, is child 3.
    const int second = commandListChildIndex(1, 0, 3);
    QVERIFY(saw(QAccessible::Focus, second));
    QVERIFY(saw(QAccessible::SelectionAdd, second));
    QVERIFY(saw(QAccessible::SelectionRemove, commandListChildIndex(0, 0, 3)));
    QAccessibleInterface* list = table(editor);
    QVERIFY(list->tableInterface());
    QCOMPARE(list->focusChild(), list->tableInterface()->cellAt(1, 0));
    QVERIFY(list->focusChild()->state().focused);
    QVERIFY(!list->tableInterface()->cellAt(0, 0)->state().focused);
  }

  void cellsFollowTheirRowsAsTheListChanges() {
    Editor editor;
    fill(editor, 4);
    QAccessibleTableInterface* rows = table(editor)->tableInterface();
    QVERIFY(rows);
    // These two interfaces are held across the insertion and the removal below. They have to stay
    // the same objects and follow their rows, as a reader may hold on to them.
    QAccessibleInterface* third = rows->cellAt(2, 0);
    QAccessibleInterface* first = rows->cellAt(0, 1);
    QCOMPARE(third->text(QAccessible::Name), QString("d3"));

    // Add after the second row.
    editor.select(1);
    editor.clickAdd({"new", "new.exe", ""});
    // The new row goes after the selected row 1, so the notice names row 2 as both first and last.
    QVERIFY(sawChange(QAccessibleTableModelChangeEvent::RowsInserted, 2, 2));
    QCOMPARE(rows->rowCount(), 5);
    QCOMPARE(table(editor)->childCount(), 6 * 3);
    // "d3" stood at row 2 and the insertion came before it, so its cell now reports row 3. The
    // cell held in row 0 lies above the insertion and doesn't move.
    QCOMPARE(third->tableCellInterface()->rowIndex(), 3);
    QCOMPARE(third->text(QAccessible::Name), QString("d3"));
    QCOMPARE(rows->cellAt(3, 0), third);
    QCOMPARE(first->text(QAccessible::Name), QString("p1"));
    QCOMPARE(cellText(editor, 2, 0), QString("new"));

    // Delete the first row.
    editor.select(0);
    // The delete question comes up inside trigger(), so its answer has to be queued beforehand.
    editor.desktop.answer({true});
    editor.action("actDelete")->trigger();
    QVERIFY(sawChange(QAccessibleTableModelChangeEvent::RowsRemoved, 0, 0));
    QCOMPARE(rows->rowCount(), 4);
    // The removed row lay above, so the held cell goes back from row 3 to row 2. The rows are now
    // d2, new, d3, d4.
    QCOMPARE(third->tableCellInterface()->rowIndex(), 2);
    QCOMPARE(rows->cellAt(2, 0), third);
    QCOMPARE(cellText(editor, 0, 1), QString("p2"));

    // Move a row up: every cell is described afresh.
    editor.select(2);
    editor.action("actUp")->trigger();
    // A move is reported as a reset and not as a removal and an insertion. From here on the test
    // fetches cells by position and no longer uses the held ones.
    QVERIFY(sawChange(QAccessibleTableModelChangeEvent::ModelReset));
    QCOMPARE(cellText(editor, 1, 0), QString("d3"));
    QCOMPARE(cellText(editor, 2, 0), QString("new"));

    // New empties the list.
    notices().clear();
    editor.desktop.answer({false});
    editor.action("Vantrellcmd1")->trigger();
    QVERIFY(sawChange(QAccessibleTableModelChangeEvent::ModelReset));
    QCOMPARE(rows->rowCount(), 0);
    // The three captions remain as children of an empty list, so the reader can still name the
    // columns.
    QCOMPARE(table(editor)->childCount(), 3);
    QVERIFY(!rows->cellAt(0, 0));
    QCOMPARE(table(editor)->child(1)->text(QAccessible::Name), QString("Program File"));
  }

  // Delete leaves no row selected, so a screen reader is never told of
  // another row taking the selection or the focus on the way.
  void deleteAnnouncesNoOtherRow() {
    Editor editor;
    fill(editor, 3);
    showFocused(editor);
    editor.select(1);
    notices().clear();
    editor.desktop.answer({true});
    editor.action("actDelete")->trigger();
    QVERIFY(sawChange(QAccessibleTableModelChangeEvent::RowsRemoved, 1, 1));
    for (const Notice& notice : notices())
      QVERIFY2(notice.type != QAccessible::SelectionAdd && notice.type != QAccessible::Focus,
               qPrintable(QString("event %1 for child %2").arg(notice.type).arg(notice.child)));
    QVERIFY(table(editor)->tableInterface()->selectedRows().isEmpty());
    QVERIFY(!table(editor)->focusChild());
  }

  void aRemovedRowsCellsAreNoLongerValid() {
    Editor editor;
    fill(editor, 2);
    QAccessibleTableInterface* rows = table(editor)->tableInterface();
    QVERIFY(rows);
    // The id is kept instead of the pointer, because the interface may be destroyed with its row.
    // Looking up the id afterwards gives null and touches no freed object.
    QAccessible::Id gone = QAccessible::uniqueId(rows->cellAt(1, 0));
    editor.select(1);
    editor.desktop.answer({true});
    editor.action("actDelete")->trigger();
    QVERIFY(!QAccessible::accessibleInterface(gone));
    QCOMPARE(rows->rowCount(), 1);
    QVERIFY(!rows->cellAt(1, 0));
  }

  void aMillionRowsAnswerAsFewDo() {
    Editor editor;
    Document& document = editor.main().document();
    // Unlike fill, this counts from 0, so row 999,999 holds "d999999".
    for (int i = 0; i < 1'000'000; ++i) document.append({"d" + std::to_string(i), "p", ""});
    editor.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor.main()));
    QAccessibleInterface* list = table(editor);
    QAccessibleTableInterface* rows = list->tableInterface();
    QVERIFY(rows);
    QCOMPARE(rows->rowCount(), 1'000'000);
    QCOMPARE(list->childCount(), 1'000'001 * 3);
    // The list has 1,000,001 * 3 = 3,000,003 children. The one at 3,000,000 is the first cell of
    // the last row.
    QCOMPARE(list->child(list->childCount() - 3)->text(QAccessible::Name), QString("d999999"));
    QVERIFY(rows->selectRow(999'999));
    QCOMPARE(rows->selectedRows(), QList<int>{999'999});
    QCOMPARE(rows->selectedCells().size(), 3);
    QCOMPARE(list->focusChild(), rows->cellAt(999'999, 0));
    // Choosing the last row has to scroll it into sight, which in turn leaves row 0 outside and
    // marked invisible.
    QVERIFY(!rows->cellAt(999'999, 0)->state().invisible);
    QVERIFY(rows->cellAt(0, 0)->state().invisible);
    editor.action("actUp")->trigger();
    QCOMPARE(cellText(editor, 999'998, 0), QString("d999999"));
    QCOMPARE(rows->selectedRows(), QList<int>{999'998});
  }
};

QTEST_MAIN(CommandListAccessibilityTest)
#include "command_list_accessibility_test.moc"

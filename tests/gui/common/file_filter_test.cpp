/*
 * Checks how nameFilters turns a string of description|patterns pairs into the list of name
 * filters for Qt's file dialog, by running a table of inputs and expected lists through one
 * comparison.
 */
#include <QtTest>

#include "gui/common/file_filter.h"

class FileFilterTest : public QObject {
  Q_OBJECT

 private slots:
  void pairsBecomeQtNameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("default") << "Windows Command (*.cmd)|*.cmd" << QStringList{"Windows Command (*.cmd)"};
    QTest::newRow("two plug-ins") << "Alpha files (*.alp)|*.alp|Windows Command (*.cmd)|*.cmd"
                                  << QStringList{"Alpha files (*.alp)", "Windows Command (*.cmd)"};
    QTest::newRow("description without patterns") << "Batch|*.bat;*.cmd" << QStringList{"Batch (*.bat *.cmd)"};
    // The finished texts must all differ. The third pair repeats the first and becomes [2]; the
    // fourth has no patterns in its description, would get the same text once they are added, and
    // becomes [3].
    QTest::newRow("the same pair twice")
        << "Windows Command (*.cmd)|*.cmd|Other|*.x|Windows Command (*.cmd)|*.cmd|Windows Command|*.cmd"
        << QStringList{"Windows Command (*.cmd)", "Other (*.x)", "Windows Command [2] (*.cmd)",
                       "Windows Command [3] (*.cmd)"};
    QTest::newRow("blanks folded as the dialog folds them")
        << "Tab  list|*.tab|Tab list|*.tab|Text\tfiles|*.txt; *.log"
        << QStringList{"Tab list (*.tab)", "Tab list [2] (*.tab)", "Text files (*.txt *.log)"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("lone description") << "Only text" << QStringList{};
  }
  void pairsBecomeQtNameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(vantrell::nameFilters(filter), expected);
  }
};

QTEST_MAIN(FileFilterTest)
#include "file_filter_test.moc"

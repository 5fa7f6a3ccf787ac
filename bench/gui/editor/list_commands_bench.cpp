// The list commands of the editor window on a 1,000,000-row document: through
// the window's own actions, its model and its list view, each command
// followed by the turn of the event loop that repaints the window (offscreen).
// `per_command` is the processor time of one command with the click that
// selects its row.
//
// The fair floor is the same command in the same kind of window holding 1,000
// rows: what any window must do for one command whatever the length of the
// list (change the document, tell the view, move the selection, repaint the
// rows in sight). View work that does not grow with the list keeps `x_floor`
// near 1. Adding and deleting in the middle also shift the document's row
// pointers, which does grow with the list; `document_per_command_us` is that
// part alone, the same two changes on a bare document of 1,000,000 rows.
//
// With a screen reader following the list, every command also tells the
// reader what changed and the reader reads the current cell; that too must
// not grow with the list.
#include <benchmark/benchmark.h>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAccessible>
#include <QAction>
#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

#include "bench/common/qt_application.h"
#include "bench/common/ratio.h"
#include "gui/editor/command_list_view.h"
#include "gui/editor/editor_windows.h"
#include "tests/common/temp_dir.h"
#include "tests/gui/common/scripted_desktop.h"

namespace {

using namespace vantrell;

constexpr int kRows = 1'000'000;
constexpr int kFloorRows = 1'000;
const CommandRow kAdded{"Added", "added.exe", "/qn"};

void fill(Document& document, int rows) {
  for (int i = 0; i < rows; ++i)
    document.append("Program " + std::to_string(i), "%cdrom%\\Apps\\setup" + std::to_string(i) + ".exe",
                    "/S /norestart");
}

// One shown editor window over a document of the given length.
class Window {
 public:
  explicit Window(int rows) {
    bench::application();
    windows_ = std::make_unique<EditorWindows>(EditorEnvironment{folder_.path(), desktop_, {1280, 800}});
    fill(document(), rows);
    windows_->frmMain.show();
    QCoreApplication::processEvents();
  }

  Document& document() { return windows_->frmMain.document(); }
  int middle() { return static_cast<int>(document().rowCount() / 2); }
  int last() { return static_cast<int>(document().rowCount()) - 1; }

  // A click on a row.
  void select(int row) {
    windows_->frmMain.findChild<CommandListView*>("lvProg")->selectRow(row);
    QCoreApplication::processEvents();
  }
  void trigger(const char* action) {
    windows_->frmMain.findChild<QAction*>(action)->trigger();
    QCoreApplication::processEvents();
  }
  // A command that asks first, answered Yes.
  void confirmAndTrigger(const char* action) {
    desktop_.answer({true});
    trigger(action);
  }
  // What a screen reader reads after a command: the current cell.
  void read() {
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(windows_->frmMain.findChild<CommandListView*>("lvProg"));
    benchmark::DoNotOptimize(list->focusChild()->text(QAccessible::Name));
  }
  // What Add does once its dialog is confirmed.
  void addAfterSelected(int row) {
    document().add(static_cast<std::size_t>(row), kAdded);
    QCoreApplication::processEvents();
  }

 private:
  test::TempDir folder_;
  test::ScriptedDesktop desktop_;
  std::unique_ptr<EditorWindows> windows_;
};

// Runs pairs of commands in a window of a million rows, and for the floor in
// one of a thousand.
template <typename Pair>
void reportPair(benchmark::State& state, Pair pair) {
  Window big(kRows);
  Window small(kFloorRows);
  for (auto _ : state) pair(big);
  state.counters["per_command"] =
      benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  bench::reportRatio(
      state, [&] { pair(big); }, [&] { pair(small); }, 5, 20);
}

void BM_WindowMoveUpAndDown(benchmark::State& state) {
  reportPair(state, [](Window& w) {
    w.select(w.middle());
    w.trigger("actUp");
    w.trigger("actDown");
  });
}
BENCHMARK(BM_WindowMoveUpAndDown)->Unit(benchmark::kMicrosecond);

// Switched on as the platform does when a screen reader starts, off again after.
class ScreenReader {
 public:
  ScreenReader() { platform()->setActive(true); }
  ~ScreenReader() { platform()->setActive(false); }

 private:
  static QPlatformAccessibility* platform() {
    bench::application();
    return QGuiApplicationPrivate::platformIntegration()->accessibility();
  }
};

void BM_WindowMoveUpAndDownWithScreenReader(benchmark::State& state) {
  ScreenReader reader;
  reportPair(state, [](Window& w) {
    w.select(w.middle());
    w.trigger("actUp");
    w.read();
    w.trigger("actDown");
    w.read();
  });
}
BENCHMARK(BM_WindowMoveUpAndDownWithScreenReader)->Unit(benchmark::kMicrosecond);

void BM_WindowDuplicateThenDeleteLast(benchmark::State& state) {
  reportPair(state, [](Window& w) {
    w.select(w.middle());
    w.confirmAndTrigger("actDuplicate");
    w.select(w.last());
    w.confirmAndTrigger("actDelete");
  });
}
BENCHMARK(BM_WindowDuplicateThenDeleteLast)->Unit(benchmark::kMicrosecond);

void BM_WindowAddThenDeleteInTheMiddle(benchmark::State& state) {
  reportPair(state, [](Window& w) {
    const int row = w.middle();
    w.select(row);
    w.addAfterSelected(row);
    w.select(row + 1);
    w.confirmAndTrigger("actDelete");
  });
  Document bare;
  fill(bare, kRows);
  const auto start = std::chrono::steady_clock::now();
  constexpr int kPairs = 200;
  for (int i = 0; i < kPairs; ++i) bare.remove(bare.add(kRows / 2, kAdded));
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["document_per_command_us"] = spent.count() * 1e6 / (2 * kPairs);
}
BENCHMARK(BM_WindowAddThenDeleteInTheMiddle)->Unit(benchmark::kMicrosecond);

}  // namespace

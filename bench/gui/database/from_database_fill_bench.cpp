// The Add from Database dialog filling its name box from 100,000 programs:
// the whole fill against the bare query of the same names, and the longest
// time the window went without answering meanwhile.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "bench/common/program_catalogue.h"
#include "bench/common/qt_application.h"
#include "bench/common/ratio.h"
#include "gui/database/from_database_dialog.h"
#include "tests/gui/common/scripted_desktop.h"

namespace {

using namespace vantrell;

// Each fill opens the database, shows the dialog and runs a local event loop until namesFilled
// ends it, so its time includes opening, showing, hiding and closing. Stalls are measured by a
// timer in the same thread: while the dialog holds the thread the timer cannot fire, and the gap
// between two ticks is the stall.
void BM_FromDatabaseDialogFill100000(benchmark::State& state) {
  bench::application();
  test::TempDir dir;
  bench::makeCatalogue(dir);
  test::ScriptedDesktop desktop;
  TfrmFromDatabase dialog(DatabaseDialogEnvironment{dir.path(), desktop, {1280, 800}});

  double longestStallMs = 0;
  auto fill = [&] {
    dialog.openDatabase();
    QEventLoop loop;
    QObject::connect(&dialog, &TfrmFromDatabase::namesFilled, &loop, &QEventLoop::quit);
    QElapsedTimer sinceLastTurn;
    QTimer ticker;
    // A zero interval fires once per turn of the loop, so gaps of 2, 2 and 30 ms leave 30 as the
    // longest.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestStallMs = std::max(longestStallMs, sinceLastTurn.nsecsElapsed() / 1e6);
      sinceLastTurn.restart();
    });
    dialog.show();
    sinceLastTurn.start();
    ticker.start();
    loop.exec();
    // The loop ends without a further tick, so the stretch since the last one is counted here.
    longestStallMs = std::max(longestStallMs, sinceLastTurn.nsecsElapsed() / 1e6);
    dialog.hide();
    dialog.closeDatabase();
  };
  for (auto _ : state) fill();
  state.counters["names"] = dialog.findChild<QComboBox*>("cmbProgram")->count();
  // Stored before reportRatio, whose extra fills therefore leave this figure unchanged.
  state.counters["longest_stall_ms"] = longestStallMs;
  sqlite3* raw = nullptr;
  sqlite3_open_v2((dir / "Vantrell.mdb").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  bench::reportRatio(
      state, fill, [&] { benchmark::DoNotOptimize(bench::bareNames(raw).size()); }, 3, 1);
  sqlite3_close(raw);
}
BENCHMARK(BM_FromDatabaseDialogFill100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

#include "core/database/statement_time_limit.h"

#include <sqlite3.h>
#include <time.h>

#include <string_view>

namespace vantrell {
namespace {

// How many machine instructions SQLite runs between two looks at the clock:
// a look every dozen rows of a list. SQLite looks only between the parts of
// its work, so one function call or one row's values that take long are
// stopped once they are done.
constexpr int kInstructionsPerLook = 256;

}  // namespace

StatementTimeLimit::Clock::time_point StatementTimeLimit::Clock::now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

void StatementTimeLimit::watch(sqlite3* db, std::chrono::milliseconds limit) {
  limit_ = limit;
  spent_ = {};
  stepStarted_.reset();
  sqlite3_progress_handler(db, kInstructionsPerLook, &StatementTimeLimit::checkTime, this);
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &StatementTimeLimit::markStep,
                   this);
}

void StatementTimeLimit::stopWatching(sqlite3* db) {
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// A step resumed after a row starts at the first look, right after it resumes.
int StatementTimeLimit::checkTime(void* self) {
  auto& limit = *static_cast<StatementTimeLimit*>(self);
  const Clock::time_point now = Clock::now();
  if (!limit.stepStarted_) limit.stepStarted_ = now;
  return limit.spent_ + (now - *limit.stepStarted_) > limit.limit_ ? 1 : 0;
}

// A statement that starts (again) has done no work yet; a trigger it fires,
// or a statement SQLite runs within its step, which SQLite names starting
// with "--", works in its time. A row returned ends the step, and so does the
// end of the statement's run: another statement may run while one waits
// between two rows (a name looked up while the names are listed), and the
// time after it ended is not the waiting one's.
int StatementTimeLimit::markStep(unsigned event, void* self, void*, void* detail) {
  auto& limit = *static_cast<StatementTimeLimit*>(self);
  const Clock::time_point now = Clock::now();
  if (event == SQLITE_TRACE_ROW || event == SQLITE_TRACE_PROFILE) {
    if (limit.stepStarted_) limit.spent_ += now - *limit.stepStarted_;
    limit.stepStarted_.reset();
  } else if (!std::string_view(static_cast<const char*>(detail)).starts_with("--")) {
    limit.spent_ = {};
    limit.stepStarted_ = now;
  }
  return 0;
}

}  // namespace vantrell

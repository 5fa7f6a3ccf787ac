#pragma once
// A bound on the time SQLite may work on one statement. A file made elsewhere
// can define a column, a trigger, a view or an index whose computation takes
// seconds for every row or runs without end; past the bound the statement
// fails with SQLITE_INTERRUPT and SQLite rolls back what it was writing.

#include <chrono>
#include <optional>

struct sqlite3;

namespace vantrell {

class StatementTimeLimit {
 public:
  // Bounds every statement of `db` from now on; this object must stay where
  // it is until stopWatching.
  void watch(sqlite3* db, std::chrono::milliseconds limit);
  // Before the connection closes: a statement a table still holds may be
  // stepped after this object is gone.
  static void stopWatching(sqlite3* db);

 private:
  // Every row returned reads the clock, so it is the kernel's coarse one
  // (a few milliseconds apart, against a bound of seconds), which costs a
  // fraction of the precise one.
  struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now();
  };
  static int checkTime(void* self);
  static int markStep(unsigned event, void* self, void* statement, void* detail);

  Clock::duration limit_{};
  // The statement's work so far is `spent` plus the time since `stepStarted`;
  // the time its caller takes over a row, between two steps, is the
  // caller's own (a list that lets the window answer while it reads).
  Clock::duration spent_{};
  std::optional<Clock::time_point> stepStarted_;
};

}  // namespace vantrell

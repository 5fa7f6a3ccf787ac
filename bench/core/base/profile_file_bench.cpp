// Reading every settings key, in the groups the programs read them, from a
// file padded with 10,000 unrelated lines.
//
// `x_floor` is against the fair floor: what any reader of these keys must do,
// read the file's bytes once and find each key's value in one pass over its
// lines (sections and keys compared without regard to letter case, the first
// of duplicates kept). `x_read_bytes` is against the naive floor, reading the
// file's bytes once and nothing more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>

#include "bench/common/ratio.h"
#include "core/base/ascii_case.h"
#include "core/base/atomic_file.h"
#include "core/settings/settings.h"
#include "tests/common/temp_dir.h"

namespace {

using namespace vantrell;

// Times the settings object's five grouped reads against two hand-written readers of the same
// file. The padded text goes into a temporary folder, and both floors load it again on each call.
// findEveryKeyOnce, the fair floor, fills one value per entry of kEveryKey, by position, and
// returns views into the text it was given, so that text must outlive them. It runs once before
// the timing to prove that it finds each key.
std::string paddedSettingsFile() {
  std::string text = "[Recent]\r\n";
  for (int i = 0; i < 5000; ++i)
    text += "File" + std::to_string(i) + "=C:\\Documents\\Installs\\set" + std::to_string(i) + ".cmd\r\n";
  text +=
      "[FormMain]\r\nMax=0\r\nWidth=900\r\nHeight=500\r\nPosX=20\r\nPosY=30\r\nProgPath=%cdrom%\\Apps\\\r\n"
      "CMDOW=1\r\nTitle=Installing Programs\r\nIncrement=1\r\n[Notes]\r\n";
  for (int i = 0; i < 5000; ++i) text += "; note " + std::to_string(i) + " about nothing in particular\r\n";
  // PosX and PosY now stand in three sections with different values (20, 1 and 3 for PosX), so a
  // match on the key name alone would pick the wrong one. Database=4 must stay the last line for
  // the check in the benchmark.
  text +=
      "[Settings]\r\nLanguagefile=English\r\n[FormFromDatabase]\r\nPosX=1\r\nPosY=2\r\n[FormToDatabase]\r\nPosX=3\r\n"
      "PosY=4\r\n[Update]\r\nURL=http://127.0.0.1/\r\nFileName=update.inf\r\n[Version]\r\nProgram=3\r\nDatabase=4\r\n";
  return text;
}

void readEveryKey(const settings::Settings& s) {
  benchmark::DoNotOptimize(s.readStartup());
  benchmark::DoNotOptimize(s.readDialogPosition(settings::Dialog::FromDatabase));
  benchmark::DoNotOptimize(s.readDialogPosition(settings::Dialog::ToDatabase));
  benchmark::DoNotOptimize(s.readUpdateSource());
  benchmark::DoNotOptimize(s.readInstalledVersions());
}

// The order fixes each result's index in findEveryKeyOnce; kDatabaseVersion stays last because the
// benchmark expects "4" at kKeyCount - 1.
constexpr settings::Key kEveryKey[] = {settings::key::kMax,
                                       settings::key::kWidth,
                                       settings::key::kHeight,
                                       settings::key::kPosX,
                                       settings::key::kPosY,
                                       settings::key::kProgPath,
                                       settings::key::kCmdow,
                                       settings::key::kTitle,
                                       settings::key::kIncrement,
                                       settings::key::kLanguageFile,
                                       settings::key::kFromDatabasePosX,
                                       settings::key::kFromDatabasePosY,
                                       settings::key::kToDatabasePosX,
                                       settings::key::kToDatabasePosY,
                                       settings::key::kUpdateUrl,
                                       settings::key::kUpdateFileName,
                                       settings::key::kProgramVersion,
                                       settings::key::kDatabaseVersion};
constexpr std::size_t kKeyCount = std::size(kEveryKey);

// Narrows the view without copying. Only the back loses '\r', which CRLF text leaves there once
// lines are split at '\n'; a view of blanks alone ends up empty.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Section headers are found by their "[" alone; only the lines of sections
// that hold wanted keys are split and compared, and the first value of each
// wanted key is kept.
std::array<std::string_view, kKeyCount> findEveryKeyOnce(std::string_view text) {
  std::array<std::string_view, kKeyCount> values{};
  std::array<bool, kKeyCount> found{};
  std::size_t at = 0;
  while (at < text.size()) {
    const void* hit = std::memchr(text.data() + at, '[', text.size() - at);
    if (!hit) break;
    const std::size_t bracket = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    at = bracket + 1;
    // A header counts only at the start of the text or right after a line feed; a '[' inside a
    // value is passed over and the search resumes one character later.
    if (bracket > 0 && text[bracket - 1] != '\n') continue;
    const std::size_t close = text.find(']', bracket);
    if (close == std::string_view::npos) break;
    const std::string_view section = trimmed(text.substr(bracket + 1, close - bracket - 1));
    bool wanted = false;
    for (const settings::Key& k : kEveryKey) wanted = wanted || equalsIgnoringAsciiCase(k.section, section);
    if (!wanted) continue;
    // Holds the line feed before the next line, not that line's first character, hence the + 1
    // below. With no line feed left it is clamped to text.size(), which ends the loop.
    std::size_t lineStart = std::min(text.find('\n', close), text.size());
    while (lineStart + 1 < text.size() && text[lineStart + 1] != '[') {
      const std::size_t lineEnd = std::min(text.find('\n', lineStart + 1), text.size());
      const std::string_view line = trimmed(text.substr(lineStart + 1, lineEnd - lineStart - 1));
      lineStart = lineEnd;
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos || line.starts_with(';')) continue;
      const std::string_view name = trimmed(line.substr(0, equals));
      for (std::size_t k = 0; k < kKeyCount; ++k)
        if (!found[k] && equalsIgnoringAsciiCase(kEveryKey[k].section, section) &&
            equalsIgnoringAsciiCase(kEveryKey[k].name, name)) {
          // The flag is separate because a first value may be empty: after "Title=" a later
          // "Title=x" must not replace it.
          found[k] = true;
          values[k] = trimmed(line.substr(equals + 1));
        }
    }
    // Unless the text ran out, this is the line feed just before the next '[', so memchr meets
    // that header next and the test of the preceding character accepts it.
    at = lineStart;
  }
  return values;
}

void BM_ReadEverySettingsKey(benchmark::State& state) {
  test::TempDir dir;
  test::writeFile(dir / "Vantrell.ini", paddedSettingsFile());
  const settings::Settings s(ProfileFile(dir / "Vantrell.ini"), {1280, 800});
  auto readBytes = [&] {
    std::string bytes;
    readWholeFile(dir / "Vantrell.ini", bytes);
    benchmark::DoNotOptimize(bytes);
  };
  auto fairFloor = [&] {
    std::string bytes;
    readWholeFile(dir / "Vantrell.ini", bytes);
    benchmark::DoNotOptimize(findEveryKeyOnce(bytes));
  };
  const std::string padded = paddedSettingsFile();
  const auto values = findEveryKeyOnce(padded);
  // An empty view means a missed key, since the padded file gives each one a value; "4" shows that
  // the scan reached the last line.
  if (std::ranges::any_of(values, &std::string_view::empty) || values[kKeyCount - 1] != "4")
    state.SkipWithError("the floor misses a key");
  for (auto _ : state) readEveryKey(s);
  bench::reportRatio(
      state, [&] { readEveryKey(s); }, fairFloor);
  // Separate counter names keep these results from overwriting the fair floor's; 15 and 20 repeat
  // reportRatio's defaults because the names come after them.
  bench::reportRatio(
      state, [&] { readEveryKey(s); }, readBytes, 15, 20, "x_read_bytes", "read_bytes_ns");
}
BENCHMARK(BM_ReadEverySettingsKey)->Unit(benchmark::kMicrosecond);

}  // namespace

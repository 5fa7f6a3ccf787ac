#pragma once
// TFindFile: enumerates the entries of one or more folders that match a list
// of file masks, optionally descending into sub-folders, and reports each
// through OnFileFound. It keeps no results; callers collect what they need.
// Between entries it calls ProcessMessages so a window stays responsive.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

enum class TFileAttr : std::uint8_t { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };

// A set of TFileAttr in one byte: bit n stands for the member of ordinal n.
class TFileType {
 public:
  constexpr TFileType() = default;
  constexpr TFileType(std::initializer_list<TFileAttr> members) {
    for (auto m : members) bits_ |= bit(m);
  }
  constexpr bool contains(TFileAttr m) const { return (bits_ & bit(m)) != 0; }
  constexpr void include(TFileAttr m) { bits_ |= bit(m); }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool intersects(TFileType other) const { return (bits_ & other.bits_) != 0; }
  constexpr bool operator==(const TFileType&) const = default;

 private:
  static constexpr std::uint8_t bit(TFileAttr m) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(m)); }
  std::uint8_t bits_ = 0;
};

// Days since 30 December 1899 with the time of day as the fraction, local
// time; 0 stands for no time.
using TDateTime = double;

class TFindFile;

using TFileFoundEvent =
    std::function<void(TFindFile& sender, const std::string& longFileName, const std::string& shortFileName,
                       const std::string& path, TFileType fileAttributes, TDateTime creationTime,
                       TDateTime lastWriteTime, TDateTime lastAccessTime, std::uint32_t fileSize)>;
using TDirSearchEvent = std::function<void(TFindFile& sender, const std::string& dirName)>;
using TNotifyEvent = std::function<void(TFindFile& sender)>;

class TFindFile {
 public:
  TFindFile();

  // The masks joined with ";" in their (sorted) order.
  std::string FileMask() const;
  // Commas and semicolons separate masks; each is trimmed and lower-cased,
  // then the list is sorted and each mask kept once. Blank gives "*.*".
  void setFileMask(std::string_view text);

  bool RecurseDirectories = true;
  // One folder, or several separated by ";"; the list ends at the first empty entry.
  std::string RootDirectory;
  // False for a search that needs only the names: regular files are then
  // reported without reading their status, with no times, size 0 and only
  // the ftHidden attribute (or ftNormal).
  bool NeedsFileDetails = true;

  TDirSearchEvent OnAfterDirSearched;
  TDirSearchEvent OnBeforeDirSearched;
  TNotifyEvent OnCancel;
  TFileFoundEvent OnFileFound;

  // Handles pending window messages; called after every entry read.
  std::function<void()> ProcessMessages;
  // True while the application is ending: a running search stops.
  std::function<bool()> Terminating;

  // Runs one complete search over RootDirectory. An error raised by a handler
  // ends it after the open enumeration is closed and the after-event raised.
  void Execute();
  // The same over exactly this folder, whatever its name holds (";", blanks),
  // leaving RootDirectory as it is.
  void ExecuteIn(const std::string& folder);

  // Stops a running search after its current entry and raises OnCancel.
  void Cancel();

 private:
  void searchRoot(std::string folder);
  void searchFolder(std::string folder);
  void scan(const std::string& folder, const std::string& mask, TFileType filter, const TFileFoundEvent& found,
            const TDirSearchEvent& before, const TDirSearchEvent& after);
  bool shouldStop() const;

  bool cancelled_ = false;
  std::vector<std::string> masks_;
};

// The packed DOS date and time of a moment in local time, as a TDateTime:
// seconds rounded down to even, 0 outside the years 1980 to 2107.
TDateTime dosDateTimeFromUnix(std::int64_t seconds);

}  // namespace vantrell

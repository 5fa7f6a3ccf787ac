#pragma once
// Every section and key of "Vantrell.ini", with its default, and the groups of
// reads and writes the two programs make. No other code spells a key name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/profile_file.h"
#include "core/document/document.h"

namespace vantrell::settings {

inline constexpr std::string_view kFileName = "Vantrell.ini";

struct Key {
  std::string_view section;
  std::string_view name;
};

namespace key {
inline constexpr Key kMax{"FormMain", "Max"};
inline constexpr Key kWidth{"FormMain", "Width"};
inline constexpr Key kHeight{"FormMain", "Height"};
// PosX holds the top edge and PosY the left edge; files of earlier runs rely on it.
inline constexpr Key kPosX{"FormMain", "PosX"};
inline constexpr Key kPosY{"FormMain", "PosY"};
inline constexpr Key kProgPath{"FormMain", "ProgPath"};
inline constexpr Key kCmdow{"FormMain", "CMDOW"};
inline constexpr Key kTitle{"FormMain", "Title"};
inline constexpr Key kIncrement{"FormMain", "Increment"};
inline constexpr Key kLanguageFile{"Settings", "Languagefile"};
inline constexpr Key kFromDatabasePosX{"FormFromDatabase", "PosX"};
inline constexpr Key kFromDatabasePosY{"FormFromDatabase", "PosY"};
inline constexpr Key kToDatabasePosX{"FormToDatabase", "PosX"};
inline constexpr Key kToDatabasePosY{"FormToDatabase", "PosY"};
inline constexpr Key kUpdateUrl{"Update", "URL"};
inline constexpr Key kUpdateFileName{"Update", "FileName"};
inline constexpr Key kProgramVersion{"Version", "Program"};
inline constexpr Key kDatabaseVersion{"Version", "Database"};
// The publisher's Ed25519 public key (base64); without it no download can be verified.
inline constexpr Key kUpdatePublicKey{"Update", "PublicKey"};
// Largest listed file accepted when no signed length says otherwise, in MiB.
inline constexpr Key kUpdateMaxFileSizeMB{"Update", "MaxFileSizeMB"};
// The highest serial number of a signed update-info file accepted so far.
inline constexpr Key kAcceptedSerial{"Version", "Serial"};
}  // namespace key

namespace fallback {
inline constexpr bool kMax = false;
inline constexpr std::int32_t kWidth = 784;
inline constexpr std::int32_t kHeight = 365;
inline constexpr std::string_view kProgPath = "";
inline constexpr bool kCmdow = false;
inline constexpr std::string_view kTitle = "Installing Programs";
inline constexpr std::string_view kIncrement = "1";
inline constexpr std::string_view kLanguage = "English";
inline constexpr std::int32_t kUpdateMaxFileSizeMB = 1024;
}  // namespace fallback

struct ScreenSize {
  int width = 0;
  int height = 0;
};

struct Placement {
  bool maximised = false;
  int width = 0;
  int height = 0;
  int top = 0;
  int left = 0;
  bool operator==(const Placement&) const = default;
};

// The document header as remembered between runs.
using Header = DocumentHeader;

struct Startup {
  Placement placement;  // size and place are read only when not maximised
  Header header;
  std::string language;
};

struct Close {
  Placement placement;
  Header header;
  std::string language;
};

struct DialogPosition {
  int top = 0;
  int left = 0;
  bool operator==(const DialogPosition&) const = default;
};

enum class Dialog { FromDatabase, ToDatabase };

struct UpdateSource {
  std::string url;
  std::string fileName;
};

struct InstalledVersions {
  std::string program;
  std::string database;
};

// What an installed update records: its numbers and, for a signed info file
// with a serial higher than the one accepted before, that serial.
struct InstalledRelease {
  std::string program;
  std::string database;
  std::optional<std::string> serial;
};

// What the updater trusts: the texts as stored; the update flow judges them.
struct UpdateTrust {
  std::string publicKey;
  std::string acceptedSerial;
  std::int32_t maxFileSizeMB = fallback::kUpdateMaxFileSizeMB;
};

class Settings {
 public:
  Settings(ProfileFile file, ScreenSize primaryScreen);

  const std::filesystem::path& path() const { return file_.path(); }

  Startup readStartup() const;
  // The stored placement, read again when the window is restored; Max is not read.
  Placement readPlacement() const;
  // Program Path, Include CMDOW and Title for a new document; Increment is not read.
  Header readNewDocumentHeader() const;
  std::string readLanguage() const;
  // Writes every key of the close in its fixed order, as one group of writes;
  // the first failure raises ProfileWriteError and the remaining keys are not
  // written.
  void writeClose(const Close& values) const;

  DialogPosition readDialogPosition(Dialog dialog) const;
  void writeDialogPosition(Dialog dialog, DialogPosition position) const;

  UpdateSource readUpdateSource() const;
  InstalledVersions readInstalledVersions() const;
  // Program, Database and Serial with one replacement of the file: a failure
  // raises ProfileWriteError and records none of them, so the numbers never
  // say that only part of a release is installed.
  void writeInstalledRelease(const InstalledRelease& release) const;
  UpdateTrust readUpdateTrust() const;

  Placement defaultPlacement() const;
  DialogPosition defaultDialogPosition(Dialog dialog) const;

 private:
  Placement readPlacement(const ProfileSnapshot& snapshot) const;

  ProfileFile file_;
  ScreenSize screen_;
};

}  // namespace vantrell::settings

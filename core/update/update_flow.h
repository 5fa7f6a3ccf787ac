#pragma once
// The update run of the `Update` program, without its window: read the
// settings, fetch the update-info file, compare the installed and published
// numbers, fetch the listed files into the program folder when a published
// number is greater, record the published numbers, delete the info file.
//
// Beyond the published files' own rules, downloads are checked before they
// are installed: with a publisher key in the settings the info file must carry
// a valid signature and a serial number not lower than the last one accepted;
// every file goes to a staging folder first, and the old files are replaced
// only when every listed file arrived complete, matches its published length
// and digest, and is no executable code left unverified; the numbers are
// recorded last, and a failure up to and including that record leaves the
// whole old installation.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/staging_file.h"
#include "core/settings/settings.h"
#include "core/update/http_client.h"
#include "core/update/signature.h"
#include "core/update/update_info.h"

namespace vantrell::update {

// What the window shows while the flow runs. The transfer events come after
// every received block; the window handles its pending events there.
class UpdateView : public TransferObserver {
 public:
  // The address being fetched, or the base address between fetches.
  virtual void showAddress(std::string_view address) = 0;
  virtual void showInstalled(std::string_view program, std::string_view database) = 0;
  virtual void showPublished(std::string_view program, std::string_view database, std::string_view notes) = 0;
};

struct UpdateEnvironment {
  std::filesystem::path programFolder;
  std::chrono::seconds stall{60};
};

struct UpdateOutcome {
  bool updated = false;
  // Listed names in the order they were installed.
  std::vector<std::string> installed;
};

class UpdateFlow {
 public:
  UpdateFlow(UpdateEnvironment environment, UpdateView& view);

  // Runs every step once; the first failure throws with a message for the
  // user and ends the run there.
  UpdateOutcome run();

  // Fetches `url` immediately followed by the file's name and installs it as
  // that name in the program folder, through the staging folder and the
  // checks above.
  void downloadFile(const std::string& url, const ListedFile& file);

 private:
  struct Trust {
    std::optional<PublicKey> key;
    std::optional<std::uint64_t> acceptedSerial;
    std::uint64_t unsignedLimit = static_cast<std::uint64_t>(settings::fallback::kUpdateMaxFileSizeMB) << 20;
  };

  std::string fetchInfoFile(const std::string& url, const std::filesystem::path& local);
  // The file fetched and checked, complete in the staging folder.
  std::unique_ptr<StagingFile> stagedDownload(const std::string& url, const ListedFile& file);
  // Throws with the cause and what it means for the update when the
  // settings file cannot take the release's numbers.
  void record(const settings::InstalledRelease& release) const;
  void checkSerial(const UpdateInfo& info) const;
  bool shouldUpdate(std::string_view installedProgram, std::string_view publishedProgram,
                    std::string_view installedDatabase, std::string_view publishedDatabase) const;

  UpdateEnvironment env_;
  UpdateView& view_;
  settings::Settings settings_;
  HttpClient http_;
  Trust trust_;
  bool infoSigned_ = false;
};

// A version text as a whole number; throws with the text when it is none.
std::int32_t versionNumber(std::string_view text);

}  // namespace vantrell::update

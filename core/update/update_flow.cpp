#include "core/update/update_flow.h"

#include <sodium.h>

#include <algorithm>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/profile_file.h"
#include "core/base/staging_file.h"
#include "core/localisation/message.h"
#include "core/update/executable_kind.h"
#include "core/update/listed_path.h"
#include "core/update/release_install.h"

namespace vantrell::update {
namespace {

// As many leading bytes of a download as are kept for startsLikeExecutable.
constexpr std::size_t kHeadBytes = 4;

// Removes the staging folder with anything a broken run left in it.
class StagingFolder {
 public:
  // Clears leftovers at the start too, since a killed run never reached its destructor. Errors go
  // into ec and are ignored, because an exception leaving the destructor would end the program.
  explicit StagingFolder(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ~StagingFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::int32_t versionNumber(std::string_view text) {
  const auto value = parseProfileInteger(text);
  if (!value) throw Message(res::kNotAnInteger, {std::string(text)});
  return *value;
}

// env_ is declared before settings_ and so is initialised first; settings_ reads the folder from
// env_ because the parameter has been moved from.
UpdateFlow::UpdateFlow(UpdateEnvironment environment, UpdateView& view)
    : env_(std::move(environment)),
      view_(view),
      settings_(ProfileFile(env_.programFolder / settings::kFileName), settings::ScreenSize{}) {}

UpdateOutcome UpdateFlow::run() {
  const settings::UpdateSource source = settings_.readUpdateSource();
  view_.showAddress(source.url + source.fileName);
  const settings::InstalledVersions installed = settings_.readInstalledVersions();
  view_.showInstalled(installed.program, installed.database);
  // Fetching from an address left empty would fail on a symptom; naming the
  // key tells the user what to set.
  if (source.url.empty()) throw Message(res::kNoUpdateSource, {settings_.path().string(), "URL"});
  if (source.fileName.empty()) throw Message(res::kNoUpdateSource, {settings_.path().string(), "FileName"});
  const settings::UpdateTrust trust = settings_.readUpdateTrust();
  if (!trust.publicKey.empty()) trust_.key = parsePublicKey(trust.publicKey);
  trust_.acceptedSerial = parseUnsigned(trust.acceptedSerial);
  trust_.unsignedLimit = static_cast<std::uint64_t>(std::max(trust.maxFileSizeMB, 1)) * 1024 * 1024;

  // The info file is written before its signature is checked, so the name it
  // gets ("Vantrell.ini/." is Vantrell.ini) may never be one of code, of the
  // settings or of Qt's.
  const std::filesystem::path infoPath = localPathOf(env_.programFolder, source.fileName);
  const std::string infoName = infoPath.filename().string();
  if (hasExecutableExtension(infoName) || steersCode(infoName) || mayBeRun(infoPath))
    throw Message(res::kRefusedFileName, {source.fileName, LoadResString(res::kInfoFileNameTaken)});
  const std::string infoFile = fetchInfoFile(source.url + urlPathOf(source.fileName), infoPath);

  std::string_view infoText = infoFile;
  if (trust_.key) infoText = verifySignedText(infoFile, *trust_.key);
  infoSigned_ = trust_.key.has_value();
  const UpdateInfo info(infoText);
  if (infoSigned_) checkSerial(info);

  const std::string base = info.location();
  view_.showAddress(base);
  const std::string program = info.programVersion();
  const std::string database = info.databaseVersion();
  view_.showPublished(program, database, info.notes());

  UpdateOutcome outcome;
  if (shouldUpdate(installed.program, program, installed.database, database)) {
    const StagingFolder staging(env_.programFolder / kStagingFolder);
    const std::int32_t count = info.numberOfFiles();
    std::vector<std::unique_ptr<StagingFile>> staged;
    for (std::int32_t i = 1; i <= count; ++i) {
      const ListedFile file = info.listedFile(i);
      view_.showAddress(base + file.name);
      staged.push_back(stagedDownload(base, file));
      outcome.installed.push_back(file.name);
    }
    settings::InstalledRelease release{program, database, std::nullopt};
    const auto serial = info.serial();
    if (infoSigned_ && serial && (!trust_.acceptedSerial || *serial > *trust_.acceptedSerial))
      release.serial = std::to_string(*serial);
    installRelease(staged, outcome.installed, [&] { record(release); });
    outcome.updated = true;
  }
  // What is installed is recorded by now; an info file that stays behind is
  // replaced by the next run, and is no reason to report the run as failed.
  std::error_code leftBehind;
  std::filesystem::remove(infoPath, leftBehind);
  return outcome;
}

std::string UpdateFlow::fetchInfoFile(const std::string& url, const std::filesystem::path& local) {
  std::string content;
  http_.get(
      url, TransferLimits{kInfoFileLimit, env_.stall}, [&content](std::string_view block) { content += block; },
      &view_);
  // The copy on disk is not read back; the run goes on with the text in memory.
  replaceFileAtomically(local, content);
  return content;
}

void UpdateFlow::record(const settings::InstalledRelease& release) const {
  try {
    settings_.writeInstalledRelease(release);
  } catch (const ProfileWriteError& error) {
    // Raised and shown within one run, so the cause is worded in the language shown.
    throw Message(res::kNotRecorded, {messageText(error)});
  }
}

void UpdateFlow::checkSerial(const UpdateInfo& info) const {
  const auto serial = info.serial();
  if (!serial) throw VerificationError(res::kNoSerial);
  // An equal serial passes, so the same info file can be used again: with 7 accepted, 7 is fine
  // and 6 is refused.
  if (trust_.acceptedSerial && *serial < *trust_.acceptedSerial)
    throw VerificationError(res::kSerialLower, {std::to_string(*serial), std::to_string(*trust_.acceptedSerial)});
}

bool UpdateFlow::shouldUpdate(std::string_view installedProgram, std::string_view publishedProgram,
                              std::string_view installedDatabase, std::string_view publishedDatabase) const {
  const std::int32_t myProgram = versionNumber(installedProgram);
  // A greater program number decides at once, and the database numbers are then not even parsed.
  // Numbers are compared, not texts, so 9 is less than 10.
  if (myProgram < versionNumber(publishedProgram)) return true;
  const std::int32_t myDatabase = versionNumber(installedDatabase);
  return myDatabase < versionNumber(publishedDatabase);
}

void UpdateFlow::downloadFile(const std::string& url, const ListedFile& file) { stagedDownload(url, file)->commit(); }

std::unique_ptr<StagingFile> UpdateFlow::stagedDownload(const std::string& url, const ListedFile& file) {
  const std::filesystem::path target = localPathOf(env_.programFolder, file.name);
  const bool published = infoSigned_ && file.length && file.digest;
  // A length from an info file nobody signed is the server's word only: it
  // can shorten the user's limit but never lift it.
  const std::uint64_t limit = infoSigned_ && file.length
                                  ? *file.length
                                  : std::min(file.length.value_or(trust_.unsignedLimit), trust_.unsignedLimit);

  const std::filesystem::path stagingFolder = env_.programFolder / kStagingFolder;
  std::filesystem::create_directories(stagingFolder);
  auto staged = std::make_unique<StagingFile>(stagingFolder);
  std::optional<Sha256> hasher;
  if (file.digest) hasher.emplace();
  std::string head;
  std::uint64_t received = 0;
  try {
    http_.get(
        url + urlPathOf(file.name), TransferLimits{limit, env_.stall},
        [&](std::string_view block) {
          if (head.size() < kHeadBytes) head.append(block.substr(0, kHeadBytes - head.size()));
          if (hasher) hasher->update(block);
          staged->append(block);
          received += block.size();
        },
        &view_);
  } catch (const HttpError& error) {
    // Raised and shown within one run, so the cause is worded in the language shown.
    throw HttpError(res::kNotInstalled, {messageText(error), file.name});
  }

  if (file.length && received != *file.length)
    throw VerificationError(res::kLengthMismatch, {file.name, std::to_string(received), std::to_string(*file.length)});
  if (hasher && sodium_memcmp(hasher->finish().data(), file.digest->data(), file.digest->size()) != 0)
    throw VerificationError(res::kDigestMismatch, {file.name});
  // The name checked is the one the file gets here ("a.ini/." is "a.ini"), and
  // a file that may be run now stays code whatever takes its place.
  const std::string localName = target.filename().string();
  const bool executable =
      startsLikeExecutable(head) || hasExecutableExtension(localName) || steersCode(localName) || mayBeRun(target);
  if (executable && !published)
    throw VerificationError(trust_.key ? res::kExecutableNotPublished : res::kExecutableWithoutKey, {file.name});

  staged->complete(target, startsLikeExecutable(head) ? 0755 : 0644);
  return staged;
}

}  // namespace vantrell::update

#include "core/settings/settings.h"

namespace vantrell::settings {
namespace {

std::string readText(const ProfileSnapshot& s, Key k, std::string_view fallback) {
  return s.readString(k.section, k.name, fallback);
}
int readInt(const ProfileSnapshot& s, Key k, int fallback) { return s.readInteger(k.section, k.name, fallback); }
bool readFlag(const ProfileSnapshot& s, Key k, bool fallback) { return s.readBool(k.section, k.name, fallback); }

Header readHeader(const ProfileSnapshot& s) {
  Header header;
  header.programPath = readText(s, key::kProgPath, fallback::kProgPath);
  header.cmdow = readFlag(s, key::kCmdow, fallback::kCmdow);
  header.title = readText(s, key::kTitle, fallback::kTitle);
  return header;
}

struct DialogKeys {
  Key top;
  Key left;
};

DialogKeys keysOf(Dialog dialog) {
  return dialog == Dialog::FromDatabase ? DialogKeys{key::kFromDatabasePosX, key::kFromDatabasePosY}
                                        : DialogKeys{key::kToDatabasePosX, key::kToDatabasePosY};
}

}  // namespace

Settings::Settings(ProfileFile file, ScreenSize primaryScreen) : file_(std::move(file)), screen_(primaryScreen) {}

Placement Settings::defaultPlacement() const {
  return Placement{fallback::kMax, fallback::kWidth, fallback::kHeight, screen_.height / 2 - 182,
                   screen_.width / 2 - 392};
}

DialogPosition Settings::defaultDialogPosition(Dialog dialog) const {
  return dialog == Dialog::FromDatabase ? DialogPosition{screen_.height / 2 - 117, screen_.width / 2 - 190}
                                        : DialogPosition{screen_.height / 2 - 119, screen_.width / 2 - 191};
}

Placement Settings::readPlacement(const ProfileSnapshot& s) const {
  const Placement d = defaultPlacement();
  Placement p;
  p.width = readInt(s, key::kWidth, d.width);
  p.height = readInt(s, key::kHeight, d.height);
  p.top = readInt(s, key::kPosX, d.top);
  p.left = readInt(s, key::kPosY, d.left);
  return p;
}

Startup Settings::readStartup() const {
  const ProfileSnapshot s = file_.read();
  Startup startup;
  if (readFlag(s, key::kMax, fallback::kMax)) {
    startup.placement = defaultPlacement();
    startup.placement.maximised = true;
  } else {
    startup.placement = readPlacement(s);
  }
  startup.header = readHeader(s);
  startup.header.increment = readText(s, key::kIncrement, fallback::kIncrement);
  startup.language = readText(s, key::kLanguageFile, fallback::kLanguage);
  return startup;
}

Placement Settings::readPlacement() const { return readPlacement(file_.read()); }

Header Settings::readNewDocumentHeader() const { return readHeader(file_.read()); }

std::string Settings::readLanguage() const { return readText(file_.read(), key::kLanguageFile, fallback::kLanguage); }

void Settings::writeClose(const Close& v) const {
  auto text = [this](Key k, std::string_view value) { file_.writeString(k.section, k.name, value); };
  auto number = [this](Key k, int value) { file_.writeInteger(k.section, k.name, value); };
  auto flag = [this](Key k, bool value) { file_.writeBool(k.section, k.name, value); };
  flag(key::kMax, v.placement.maximised);
  number(key::kWidth, v.placement.width);
  number(key::kHeight, v.placement.height);
  number(key::kPosX, v.placement.top);
  number(key::kPosY, v.placement.left);
  text(key::kProgPath, v.header.programPath);
  flag(key::kCmdow, v.header.cmdow);
  text(key::kTitle, v.header.title);
  text(key::kIncrement, v.header.increment);
  text(key::kLanguageFile, v.language);
}

DialogPosition Settings::readDialogPosition(Dialog dialog) const {
  const ProfileSnapshot s = file_.read();
  const DialogKeys keys = keysOf(dialog);
  const DialogPosition d = defaultDialogPosition(dialog);
  return DialogPosition{readInt(s, keys.top, d.top), readInt(s, keys.left, d.left)};
}

void Settings::writeDialogPosition(Dialog dialog, DialogPosition position) const {
  const DialogKeys keys = keysOf(dialog);
  file_.writeInteger(keys.top.section, keys.top.name, position.top);
  file_.writeInteger(keys.left.section, keys.left.name, position.left);
}

UpdateSource Settings::readUpdateSource() const {
  const ProfileSnapshot s = file_.read();
  return UpdateSource{readText(s, key::kUpdateUrl, ""), readText(s, key::kUpdateFileName, "")};
}

InstalledVersions Settings::readInstalledVersions() const {
  const ProfileSnapshot s = file_.read();
  return InstalledVersions{readText(s, key::kProgramVersion, ""), readText(s, key::kDatabaseVersion, "")};
}

void Settings::writeProgramVersion(std::string_view version) const {
  file_.writeString(key::kProgramVersion.section, key::kProgramVersion.name, version);
}

void Settings::writeDatabaseVersion(std::string_view version) const {
  file_.writeString(key::kDatabaseVersion.section, key::kDatabaseVersion.name, version);
}

UpdateTrust Settings::readUpdateTrust() const {
  const ProfileSnapshot s = file_.read();
  return UpdateTrust{readText(s, key::kUpdatePublicKey, ""), readText(s, key::kAcceptedSerial, ""),
                     readInt(s, key::kUpdateMaxFileSizeMB, fallback::kUpdateMaxFileSizeMB)};
}

void Settings::writeAcceptedSerial(std::string_view serial) const {
  file_.writeString(key::kAcceptedSerial.section, key::kAcceptedSerial.name, serial);
}

}  // namespace vantrell::settings

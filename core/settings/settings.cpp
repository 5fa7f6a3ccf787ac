#include "core/settings/settings.h"

#include <vector>

namespace vantrell::settings {
namespace {

std::string readText(const ProfileSnapshot& s, Key k, std::string_view fallback) {
  return s.readString(k.section, k.name, fallback);
}
int readInt(const ProfileSnapshot& s, Key k, int fallback) { return s.readInteger(k.section, k.name, fallback); }
bool readFlag(const ProfileSnapshot& s, Key k, bool fallback) { return s.readBool(k.section, k.name, fallback); }

// Leaves header.increment untouched: readStartup fills it in afterwards, while
// readNewDocumentHeader returns the header without it.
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

// Any value but FromDatabase gets the ToDatabase keys, so a further dialog needs its own case here
// and in defaultDialogPosition, or it would share that position.
DialogKeys keysOf(Dialog dialog) {
  return dialog == Dialog::FromDatabase ? DialogKeys{key::kFromDatabasePosX, key::kFromDatabasePosY}
                                        : DialogKeys{key::kToDatabasePosX, key::kToDatabasePosY};
}

}  // namespace

Settings::Settings(ProfileFile file, ScreenSize primaryScreen) : file_(std::move(file)), screen_(primaryScreen) {}

// Centres a window of the fallback size: 182 and 392 are half of 365 (rounded down) and of 784, so
// they must change together with kHeight and kWidth. On a 1920 x 1080 screen this gives top 540 -
// 182 = 358 and left 960 - 392 = 568. A screen narrower than 784 gives a negative left edge.
Placement Settings::defaultPlacement() const {
  return Placement{fallback::kMax, fallback::kWidth, fallback::kHeight, screen_.height / 2 - 182,
                   screen_.width / 2 - 392};
}

// The offsets count from the screen centre: at 1920 x 1080, FromDatabase gets top 423 and left
// 770, ToDatabase top 421 and left 769.
DialogPosition Settings::defaultDialogPosition(Dialog dialog) const {
  return dialog == Dialog::FromDatabase ? DialogPosition{screen_.height / 2 - 117, screen_.width / 2 - 190}
                                        : DialogPosition{screen_.height / 2 - 119, screen_.width / 2 - 191};
}

// Each value has its own default, so a file with only a width still gets a full placement. The
// maximised member stays false here; readStartup decides about it before calling this.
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
    // defaultPlacement carries fallback::kMax, which is false, so the flag has to be set after the
    // copy.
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
  auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
  // The lambda below takes views, so the converted numbers and flags are kept in an array that
  // outlives the writeGroup call. The positions matter: texts[3] is the top edge and goes to
  // kPosX, texts[4] is the left edge and goes to kPosY, as readPlacement expects them.
  const std::string texts[] = {flag(v.placement.maximised),        std::to_string(v.placement.width),
                               std::to_string(v.placement.height), std::to_string(v.placement.top),
                               std::to_string(v.placement.left),   flag(v.header.cmdow)};
  auto at = [](Key k, std::string_view value) { return ProfileValue{k.section, k.name, value}; };
  // The order here is the order of writing. If kPosX fails, for instance, Max, Width and Height
  // are already handed over and everything from PosX on is left out.
  const ProfileValue values[] = {
      at(key::kMax, texts[0]),           at(key::kWidth, texts[1]),       at(key::kHeight, texts[2]),
      at(key::kPosX, texts[3]),          at(key::kPosY, texts[4]),        at(key::kProgPath, v.header.programPath),
      at(key::kCmdow, texts[5]),         at(key::kTitle, v.header.title), at(key::kIncrement, v.header.increment),
      at(key::kLanguageFile, v.language)};
  file_.writeGroup(values);
}

DialogPosition Settings::readDialogPosition(Dialog dialog) const {
  const ProfileSnapshot s = file_.read();
  const DialogKeys keys = keysOf(dialog);
  const DialogPosition d = defaultDialogPosition(dialog);
  return DialogPosition{readInt(s, keys.top, d.top), readInt(s, keys.left, d.left)};
}

void Settings::writeDialogPosition(Dialog dialog, DialogPosition position) const {
  const DialogKeys keys = keysOf(dialog);
  // Named strings rather than temporaries, because the group below is built from them and they
  // must last until it is written.
  const std::string top = std::to_string(position.top);
  const std::string left = std::to_string(position.left);
  const ProfileValue values[] = {{keys.top.section, keys.top.name, top}, {keys.left.section, keys.left.name, left}};
  file_.writeGroup(values);
}

UpdateSource Settings::readUpdateSource() const {
  const ProfileSnapshot s = file_.read();
  return UpdateSource{readText(s, key::kUpdateUrl, ""), readText(s, key::kUpdateFileName, "")};
}

InstalledVersions Settings::readInstalledVersions() const {
  const ProfileSnapshot s = file_.read();
  return InstalledVersions{readText(s, key::kProgramVersion, ""), readText(s, key::kDatabaseVersion, "")};
}

void Settings::writeInstalledRelease(const InstalledRelease& release) const {
  auto at = [](Key k, std::string_view value) { return ProfileValue{k.section, k.name, value}; };
  std::vector<ProfileValue> values{at(key::kProgramVersion, release.program),
                                   at(key::kDatabaseVersion, release.database)};
  if (release.serial) values.push_back(at(key::kAcceptedSerial, *release.serial));
  file_.writeAtOnce(values);
}

// Draws on two sections in one snapshot. No value is judged here, not even a zero or negative size
// limit, so the caller has to check them before use.
UpdateTrust Settings::readUpdateTrust() const {
  const ProfileSnapshot s = file_.read();
  return UpdateTrust{readText(s, key::kUpdatePublicKey, ""), readText(s, key::kAcceptedSerial, ""),
                     readInt(s, key::kUpdateMaxFileSizeMB, fallback::kUpdateMaxFileSizeMB)};
}

}  // namespace vantrell::settings

/*
 * Checks how Settings reads and writes an INI file in a fresh temporary folder: the defaults for
 * missing or odd values, the exact bytes a close writes, and what a failed write leaves behind.
 * settingsIn builds a new Settings for the same path on each call, so a test that writes through
 * one call and reads through another checks what reached the file. Expected positions put the top
 * before the left and are worked out from the fixed screen size.
 */
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include "tests/common/temp_dir.h"

namespace vantrell::settings {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Half of this screen is 640 across and 400 down. The 218 and 248 in the cases below come from it:
// 400 - 182 and 640 - 392.
constexpr ScreenSize kScreen{1280, 800};

// The hook is empty unless a test passes one. ProfileFile calls it with a path when it replaces
// the file, so a hook that throws makes that write fail.
Settings settingsIn(const TempDir& dir, ProfileFile::ReplaceHook hook = {}) {
  return Settings(ProfileFile(dir / "Vantrell.ini", std::move(hook)), kScreen);
}

TEST(Settings, NoFileGivesTheBuiltInDefaults) {
  TempDir dir;
  const Startup s = settingsIn(dir).readStartup();
  // The default window is centred: 392 is half of the width 784, and 182 is half of the height 365
  // rounded down.
  EXPECT_EQ(s.placement, (Placement{false, 784, 365, 800 / 2 - 182, 1280 / 2 - 392}));
  EXPECT_EQ(s.header, (Header{"Installing Programs", "", "1", false}));
  EXPECT_EQ(s.language, "English");
  EXPECT_EQ(settingsIn(dir).readDialogPosition(Dialog::FromDatabase), (DialogPosition{400 - 117, 640 - 190}));
  EXPECT_EQ(settingsIn(dir).readDialogPosition(Dialog::ToDatabase), (DialogPosition{400 - 119, 640 - 191}));
  EXPECT_FALSE(std::filesystem::exists(dir / "Vantrell.ini")) << "reading must not create the file";
}

struct StartupCase {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores and
  // must differ from case to case.
  const char* name;
  std::string file;
  Placement placement;
  Header header;
};

class SettingsStartup : public ::testing::TestWithParam<StartupCase> {};

TEST_P(SettingsStartup, ReadsPlacementAndHeader) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", GetParam().file);
  const Startup s = settingsIn(dir).readStartup();
  EXPECT_EQ(s.placement, GetParam().placement);
  EXPECT_EQ(s.header, GetParam().header);
}

const Header kDefaultHeader{"Installing Programs", "", "1", false};

// A width of 0x200 reads as 512 while the left stays at 248, so the default place follows the
// default width: centring 512 would give 640 - 256 = 384. Text that is no number falls back to
// 784.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStartup,
    ::testing::Values(
        StartupCase{"width_not_a_number", "[FormMain]\r\nWidth=abc\r\n", {false, 784, 365, 218, 248}, kDefaultHeader},
        StartupCase{"width_hexadecimal", "[FormMain]\r\nWidth=0x200\r\n", {false, 512, 365, 218, 248}, kDefaultHeader},
        StartupCase{"posx_is_top_posy_is_left",
                    "[FormMain]\r\nPosX=100\r\nPosY=300\r\n",
                    {false, 784, 365, 100, 300},
                    kDefaultHeader},
        StartupCase{"max_ignores_size_and_place",
                    "[FormMain]\r\nMax=1\r\nWidth=10\r\nPosX=5\r\n",
                    {true, 784, 365, 218, 248},
                    kDefaultHeader},
        StartupCase{"header_as_stored",
                    "[FormMain]\r\nProgPath=%cdrom%\\Apps\\\r\nCMDOW=1\r\nTitle=My apps\r\n",
                    {false, 784, 365, 218, 248},
                    Header{"My apps", "%cdrom%\\Apps\\", "1", true}},
        StartupCase{"increment_kept_as_text",
                    "[FormMain]\r\nIncrement=07x\r\n",
                    {false, 784, 365, 218, 248},
                    Header{"Installing Programs", "", "07x", false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, CloseWritesEveryKeyInOrder) {
  TempDir dir;
  settingsIn(dir).writeClose(
      Close{{true, 900, 500, 20, 30}, Header{" Spaced ", "%SystemDrive%\\", "05", true}, "Deutsch"});
  // The whole file is compared, so key order, line ends and the blank line between sections all
  // count. The quotes keep the title's outer spaces, and the read below gives it back without
  // them.
  EXPECT_EQ(readFile(dir / "Vantrell.ini"),
            "[FormMain]\r\nMax=1\r\nWidth=900\r\nHeight=500\r\nPosX=20\r\nPosY=30\r\nProgPath=%SystemDrive%\\\r\n"
            "CMDOW=1\r\nTitle=\" Spaced \"\r\nIncrement=05\r\n\r\n[Settings]\r\nLanguagefile=Deutsch\r\n");
  const Startup back = settingsIn(dir).readStartup();
  EXPECT_EQ(back.header, (Header{" Spaced ", "%SystemDrive%\\", "05", true}));
  EXPECT_EQ(back.language, "Deutsch");
  EXPECT_EQ(settingsIn(dir).readLanguage(), "Deutsch");
}

TEST(Settings, NewDocumentAndRestoreReadTheirOwnKeys) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini",
            "[FormMain]\r\nMax=1\r\nWidth=700\r\nHeight=300\r\nPosX=1\r\nPosY=2\r\nTitle=T\r\nIncrement=9\r\n");
  // Unlike readStartup, this reports Max as false although the file says 1, and takes the stored
  // size and place.
  EXPECT_EQ(settingsIn(dir).readPlacement(), (Placement{false, 700, 300, 1, 2}));
  // Only the title comes from the file: Increment is 9 there, yet the header's increment stays
  // empty.
  EXPECT_EQ(settingsIn(dir).readNewDocumentHeader(), (Header{"T", "", "", false}));
}

TEST(Settings, FailedCloseWriteStopsTheRestOfTheGroup) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini", "[Update]\r\nURL=http://127.0.0.1/\r\n");
  int replaces = 0;
  const Settings settings = settingsIn(dir, [&](const std::filesystem::path&) {
    // Each key is written by its own replacement of the file. Max is the first, Width the second,
    // and Height the third, which throws.
    if (++replaces == 3) throw std::runtime_error("disk full");
  });
  try {
    settings.writeClose(Close{{false, 800, 400, 10, 20}, Header{"t", "p", "1", false}, "English"});
    FAIL() << "write reported success";
  } catch (const ProfileWriteError& e) {
    // The hook's own text does not come through: the caller sees a ProfileWriteError that names
    // the file.
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + (dir / "Vantrell.ini").string());
  }
  // The two keys written before the failure stay, nothing after Height was tried, and the section
  // that was there first is untouched.
  EXPECT_EQ(readFile(dir / "Vantrell.ini"),
            "[Update]\r\nURL=http://127.0.0.1/\r\n\r\n[FormMain]\r\nMax=0\r\nWidth=800\r\n");
}

TEST(Settings, DialogPositionsRoundTripPerDialog) {
  TempDir dir;
  settingsIn(dir).writeDialogPosition(Dialog::FromDatabase, {11, 12});
  // Both positions are written before either is read, so a key shared by the dialogs would show
  // 21, 22 for both.
  settingsIn(dir).writeDialogPosition(Dialog::ToDatabase, {21, 22});
  EXPECT_EQ(settingsIn(dir).readDialogPosition(Dialog::FromDatabase), (DialogPosition{11, 12}));
  EXPECT_EQ(settingsIn(dir).readDialogPosition(Dialog::ToDatabase), (DialogPosition{21, 22}));
}

TEST(Settings, UpdaterKeysLeaveTheEditorsAlone) {
  TempDir dir;
  writeFile(dir / "Vantrell.ini",
            "[FormMain]\r\nTitle=Mine\r\n[Update]\r\nURL=http://127.0.0.1:8080/up/\r\nFileName=update.inf\r\n");
  const Settings settings = settingsIn(dir);
  EXPECT_EQ(settings.readUpdateSource().url, "http://127.0.0.1:8080/up/");
  EXPECT_EQ(settings.readUpdateSource().fileName, "update.inf");
  EXPECT_EQ(settings.readInstalledVersions().program, "");
  settings.writeInstalledRelease({"12", "3", std::nullopt});
  // The same object gave an empty text before the write, so a read sees the file as it is now.
  EXPECT_EQ(settings.readInstalledVersions().program, "12");
  EXPECT_EQ(settings.readInstalledVersions().database, "3");
  EXPECT_EQ(settings.readNewDocumentHeader().title, "Mine");
}

}  // namespace
}  // namespace vantrell::settings

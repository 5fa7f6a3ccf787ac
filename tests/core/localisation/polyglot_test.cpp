/*
 * Runs the translation engine over language files written into a temporary program folder. The
 * core lists and reads the files, a manager names the folder and the current language, and a
 * translator attached to the manager writes the texts into its window; resource strings are looked
 * up in the same open file. A core has to exist before a manager can choose a language, and there
 * can be one core at a time, so the tests that make their own do without the fixture.
 */
#include "core/localisation/polyglot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "core/localisation/message.h"
#include "tests/common/temp_dir.h"
#include "tests/core/localisation/fake_components.h"

namespace vantrell {
namespace {

using test::FakeForm;

// Extra lines land in the window's section, before the resource strings. For "Deutsch" the file
// sets that caption and gives string 100 the text "Deutsch save?".
std::string lng(const std::string& caption, const std::string& extra = "") {
  return "[TfrmTest]\nCaption='" + caption + "'\n" + extra + "[ResourceStrings]\n100_Save='" + caption + " save?'\n";
}

// A program folder with English.lng and Deutsch.lng beside the program and a
// Language sub-folder holding only Language.lng.
struct Engine : ::testing::Test {
  Engine() {
    test::writeFile(folder / "English.lng", lng("English"));
    test::writeFile(folder / "Deutsch.lng", lng("Deutsch"));
    std::filesystem::create_directory(folder / "Language");
    test::writeFile(folder / "Language" / "Sub.lng", lng("Sub"));
    core = std::make_unique<TbsCorePolyglot>(folder.path());
    manager = std::make_unique<TbsPolyglotManager>();
    manager->SetLangsDir(".\\");
    translator.AttachManager(manager.get());
    // Setting the same name again does nothing, so the name is cleared first to make sure English
    // is read and written into the form that has just been attached.
    manager->SetCurrentLang("");
    manager->SetCurrentLang("English");
    // Hooked up last, so the passes of the set-up are not counted and each test starts at 0.
    translator.AfterTranslate = [this](TbsPolyglotTranslator&) { ++passes; };
  }
  // The translator is detached while its manager still lives, and the manager goes before the core
  // it works through.
  ~Engine() override {
    translator.AttachManager(nullptr);
    manager.reset();
  }

  test::TempDir folder;
  std::unique_ptr<TbsCorePolyglot> core;
  std::unique_ptr<TbsPolyglotManager> manager;
  FakeForm form;
  TbsPolyglotTranslator translator{&form};
  int passes = 0;
};

TEST(EngineStart, TakesTheFirstLanguageWhenTheChosenOneIsNotListed) {
  test::TempDir folder;
  std::filesystem::create_directory(folder / "Language");
  test::writeFile(folder / "Language" / "Sub.lng", lng("Sub"));
  test::writeFile(folder / "Deutsch.lng", lng("Deutsch"));
  TbsCorePolyglot core(folder.path());
  // With no manager yet, the core has taken its language from the Language sub-folder.
  EXPECT_EQ(core.GetLanguage(), "Sub");
  TbsPolyglotManager manager;
  manager.SetLangsDir(".\\");  // "Sub" is not there: the first language there is taken
  EXPECT_EQ(manager.CurrentLang(), "Deutsch");
}

TEST_F(Engine, ListsTheLanguagesOfTheManagersFolder) {
  EXPECT_EQ(core->LanguageCount(), 2);
  EXPECT_EQ(manager->LangsDir(), ".\\");
  EXPECT_EQ(form.caption, "English");
}

TEST_F(Engine, ChangingTheLanguageTranslatesEveryRegisteredWindow) {
  manager->SetCurrentLang("Deutsch");
  EXPECT_EQ(form.caption, "Deutsch");
  EXPECT_EQ(passes, 1);
  manager->SetCurrentLang("English");
  EXPECT_EQ(form.caption, "English");
  EXPECT_EQ(manager->CurrentLang(), "English");
}

TEST_F(Engine, TheSameNameDoesNothingOtherLetterCaseReadsTheFileAgain) {
  manager->SetCurrentLang("Deutsch");
  int events = 0;
  manager->CurrentLangChanging = [&](TbsPolyglotManager&, std::string, std::string, bool&) { ++events; };
  test::writeFile(folder / "Deutsch.lng", lng("Deutsch neu"));
  // The file on disk is new by now, but the name is the same, so the old caption stays. The later
  // "deutsch" still finds Deutsch.lng, reads it again and is kept in the caller's spelling. Two
  // calls give two changing events, though one pass is added.
  manager->SetCurrentLang("Deutsch");
  EXPECT_EQ(form.caption, "Deutsch");
  EXPECT_EQ(passes, 1);
  manager->SetCurrentLang("deutsch");
  EXPECT_EQ(form.caption, "Deutsch neu");
  EXPECT_EQ(manager->CurrentLang(), "deutsch");
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(events, 2);
}

TEST_F(Engine, AnUnlistedNameChangesNothingAndTheEmptyNameClosesTheFile) {
  manager->SetCurrentLang("Deutsch");
  manager->SetCurrentLang("Klingon");
  EXPECT_EQ(manager->CurrentLang(), "Deutsch");
  manager->SetCurrentLang("");
  EXPECT_EQ(manager->CurrentLang(), "");
  // One pass for Deutsch and one for the empty name; the unlisted name adds none.
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(core->FindResourceString(100), std::nullopt);
  form.caption = "kept";
  translator.Translate();
  EXPECT_EQ(form.caption, "kept");
}

TEST_F(Engine, ACancellingHandlerKeepsEverything) {
  manager->SetCurrentLang("Deutsch");
  manager->CurrentLangChanging = [](TbsPolyglotManager&, std::string oldLanguage, std::string newLanguage,
                                    bool& cancel) {
    EXPECT_EQ(oldLanguage, "Deutsch");
    EXPECT_EQ(newLanguage, "English");
    cancel = true;
  };
  manager->SetCurrentLang("English");
  EXPECT_EQ(manager->CurrentLang(), "Deutsch");
  EXPECT_EQ(form.caption, "Deutsch");
}

TEST_F(Engine, TheSameFolderInOtherSpellingDoesNotRescan) {
  test::writeFile(folder / "Nederlands.lng", lng("Nederlands"));
  manager->SetLangsDir(".");
  manager->SetLangsDir("./");
  // Nederlands.lng would make three, so a count of 2 shows that "." and "./" were taken as the
  // folder already scanned.
  EXPECT_EQ(core->LanguageCount(), 2);
  manager->SetLangsDir("Language");
  EXPECT_EQ(manager->LangsDir(), "Language\\");
  EXPECT_EQ(core->LanguageCount(), 1);
  EXPECT_EQ(manager->CurrentLang(), "Sub");  // the old language is not there: the first is taken
  manager->SetLangsDir("LANGUAGE/");
  EXPECT_EQ(manager->LangsDir(), "Language\\");
}

TEST_F(Engine, AFolderKeepsTheCurrentLanguageWhenItListsItAndReadsItsFileFromThere) {
  manager->SetCurrentLang("English");
  std::filesystem::create_directory(folder / "other");
  test::writeFile(folder / "other" / "English.lng", lng("Other English"));
  manager->SetLangsDir((folder / "other").string());
  // The name stays the same, yet the caption changes: a new folder makes the engine read the file
  // again, unlike a repeated name.
  EXPECT_EQ(manager->CurrentLang(), "English");
  EXPECT_EQ(form.caption, "Other English");
}

TEST_F(Engine, TheWorkingDirectoryDoesNotMatter) {
  const auto before = std::filesystem::current_path();
  test::TempDir elsewhere;
  std::filesystem::current_path(elsewhere.path());
  // The folder ".\\" is relative to the program folder. Taken from the working directory it would
  // point into the empty one, where there is no Deutsch.lng.
  manager->SetCurrentLang("Deutsch");
  std::filesystem::current_path(before);
  EXPECT_EQ(form.caption, "Deutsch");
}

TEST_F(Engine, AFolderNamedLikeALanguageIsListedButOpensNoFile) {
  std::filesystem::create_directory(folder / "Ordner.lng");
  // An empty folder name is not taken as the same as ".\\", so the program folder is scanned again
  // and the new entry is listed.
  manager->SetLangsDir("");
  manager->SetCurrentLang("Ordner");
  EXPECT_EQ(manager->CurrentLang(), "Ordner");
  EXPECT_EQ(core->FindResourceString(100), std::nullopt);
}

TEST_F(Engine, AFileWhoseEndingIsInUpperCaseIsRead) {
  test::writeFile(folder / "Upper.LNG", lng("Upper"));
  manager->SetLangsDir("");
  manager->SetCurrentLang("Upper");
  EXPECT_EQ(manager->CurrentLang(), "Upper");
  EXPECT_EQ(form.caption, "Upper");
  EXPECT_EQ(core->FindResourceString(100), "Upper save?");
}

TEST_F(Engine, AnErrorInAPassEndsItAndKeepsTheNewLanguage) {
  test::writeFile(folder / "Broken.lng", "[TfrmTest]\nVisible=Yes\nCaption='after'\n");
  manager->SetLangsDir("");
  FakeForm second;
  TbsPolyglotTranslator secondTranslator(&second);
  secondTranslator.AttachManager(manager.get());
  // The value Yes for Visible raises the error before the caption line is reached. It leaves
  // SetCurrentLang as a Message, but the new name stays set.
  EXPECT_THROW(manager->SetCurrentLang("Broken"), Message);
  EXPECT_EQ(manager->CurrentLang(), "Broken");
  EXPECT_EQ(second.caption, "initial");
  secondTranslator.AttachManager(nullptr);
}

TEST_F(Engine, AWindowBuiltLaterIsTranslatedWhenLoaded) {
  manager->SetCurrentLang("Deutsch");
  FakeForm later;
  TbsPolyglotTranslator laterTranslator(&later);
  laterTranslator.AttachManager(manager.get());
  laterTranslator.Loaded();
  EXPECT_EQ(later.caption, "Deutsch");
}

TEST_F(Engine, AnOwnerThatIsNoRootRaisesTheEventsAndIsNotTranslated) {
  manager->SetCurrentLang("Deutsch");
  test::FakeControl panel("Panel", {"TPanel", "TCustomControl", "TWinControl"}, nullptr);
  panel.AddProperty(stringProperty("Caption", [&](const std::string& v) { panel.caption = v; }));
  TbsPolyglotTranslator panelTranslator(&panel);
  panelTranslator.AttachManager(manager.get());
  int events = 0;
  panelTranslator.BeforeTranslate = [&](TbsPolyglotTranslator&) { ++events; };
  panelTranslator.AfterTranslate = [&](TbsPolyglotTranslator&) { ++events; };
  panelTranslator.Translate();
  EXPECT_EQ(events, 2);
  // The Caption property could be written, and both events came, so the unchanged text shows that
  // the pass skipped the panel itself.
  EXPECT_EQ(panel.caption, "initial");
}

TEST_F(Engine, ResourceStringsFollowTheLanguageWhileTranslated) {
  manager->SetCurrentLang("Deutsch");
  const ResourceString save{100, "Save?"};
  EXPECT_TRUE(manager->TranslateResourceStrings());
  EXPECT_EQ(LoadResString(save), "Deutsch save?");
  EXPECT_EQ(LoadResString(ResourceString{101, "untranslated"}), "untranslated");
  // Cut to 16 bits, 65636 would become 100 and give the Deutsch text; a number above 65535 has to
  // keep its own text.
  EXPECT_EQ(LoadResString(ResourceString{65536 + 100, "above"}), "above");
  EXPECT_EQ(messageText(Message(res::kImportPluginGone, {"im_x.dll", "a.cmd"})),
            "The import plug-in im_x.dll that opened a.cmd is no longer in the program folder.");
  manager->SetTranslateResourceStrings(false);
  EXPECT_EQ(LoadResString(save), "Save?");
}

TEST(EngineCore, IsSingleAndManagersWithoutItReport) {
  test::TempDir folder;
  TbsPolyglotManager orphan;
  EXPECT_EQ(TbsCorePolyglot::GetCorePolyglot(), nullptr);
  try {
    (void)orphan.CurrentLang();
    FAIL();
  } catch (const Message& error) {
    EXPECT_STREQ(error.what(), "Core polyglot is not assigned.");
  }
  try {
    orphan.SetCurrentLang("English");
    FAIL();
  } catch (const Message& error) {
    EXPECT_STREQ(error.what(), "Core multi lang is not assigned");
  }
  orphan.SetTranslateResourceStrings(true);  // nothing happens
  {
    // The core lives in this block alone: its end must clear the single instance, and string
    // lookups then fall back to their built-in texts.
    TbsCorePolyglot core(folder.path());
    EXPECT_EQ(TbsCorePolyglot::GetCorePolyglot(), &core);
    try {
      TbsCorePolyglot second(folder.path());
      FAIL();
    } catch (const Message& error) {
      EXPECT_STREQ(error.what(),
                   "Core Multi Lang is single instance class. Please use GetCorePolyglot class function to obtain an "
                   "instance.");
    }
    EXPECT_EQ(TbsCorePolyglot::GetCorePolyglot(), &core);
    EXPECT_EQ(core.LanguageCount(), 0);
    EXPECT_EQ(core.GetLanguage(), "");
  }
  EXPECT_EQ(TbsCorePolyglot::GetCorePolyglot(), nullptr);
  EXPECT_EQ(LoadResString(res::kConfirm), "Confirm");
}

}  // namespace
}  // namespace vantrell

namespace vantrell {
namespace {

TEST(ResourceStrings, NumbersAreUniqueAndWithinTheTranslatableRange) {
  std::set<std::uint32_t> seen;
  for (const ResourceString& resource : allResourceStrings()) {
    EXPECT_TRUE(seen.insert(resource.id).second) << resource.id;
    // A string with a higher number would keep its built-in text whatever the language file holds.
    EXPECT_LE(resource.id, 65535u) << resource.id;
  }
}

}  // namespace
}  // namespace vantrell

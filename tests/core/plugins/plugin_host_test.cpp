/*
 * Copies small plug-ins into a temporary program folder and checks how the host finds, calls and
 * unloads them. A search keeps the plug-ins that answer properly, joins their description and
 * pattern pairs into one filter and reports broken ones as warnings; a position in that filter,
 * counted from 1, leads back to the file. Loading returns the plug-in's answers, opening puts them
 * into a Document or leaves it as it was, and saving hands a Document over. Failures come back as
 * exceptions. The last test covers the list of recent files.
 */
#include "core/plugins/plugin_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "core/document/recent_files.h"
#include "tests/common/printers.h"
#include "tests/common/program_folder.h"

namespace vantrell {
namespace {

using test::copyPlugins;
using test::TempDir;

// The address space this process has mapped, in bytes.
std::size_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  // The label "VmSize:" has 7 characters, and the number after it is in kB; stoul skips the blanks
  // before it and stops at the unit. So "VmSize:  2048 kB" gives 2,097,152.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

TEST(PluginSearch, FilterPairsFollowTheSearchOrderAndTheDefaultIsFound) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_alpha.dll", "im_default.dll", "ex_record.dll"});
  const PluginSearch search = searchPlugins(folder.path(), PluginKind::Import);
  ASSERT_EQ(search.files.size(), 2u);
  // The order in which the folder lists its files is not fixed, so the test looks up where the
  // default came and accepts either order. As files[1] it has filter index 2, since the filter
  // counts from 1.
  const auto defaultAt = std::find(search.files.begin(), search.files.end(), "im_default.dll") - search.files.begin();
  EXPECT_EQ(search.defaultFilterIndex, defaultAt + 1);
  EXPECT_EQ(search.filter, defaultAt == 1 ? "Alpha files (*.alp)|*.alp|Windows Command (*.cmd)|*.cmd"
                                          : "Windows Command (*.cmd)|*.cmd|Alpha files (*.alp)|*.alp");
  EXPECT_EQ(pluginForFilter(folder.path(), search, 1, PluginKind::Import), folder / search.files[0]);
}

TEST(PluginSearch, OtherLetterCaseIsNoDefault) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_default_case.dll"});
  // The pair differs from the default's in letter case alone, which is enough: it stays in the
  // filter, but no default is reported, and that is an empty optional, not 0.
  const PluginSearch search = searchPlugins(folder.path(), PluginKind::Import);
  EXPECT_EQ(search.filter, "windows command (*.cmd)|*.cmd");
  EXPECT_EQ(search.defaultFilterIndex, std::nullopt);
}

TEST(PluginSearch, NoPluginGivesAnEmptyFilterAndAClearError) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_default.dll"});
  const PluginSearch search = searchPlugins(folder.path(), PluginKind::Export);
  EXPECT_EQ(search.filter, "");
  EXPECT_TRUE(search.files.empty());
  try {
    // Position 1 belongs to no file here. The error has to be a message that names the kind looked
    // for, not a read beyond the empty list.
    pluginForFilter(folder.path(), search, 1, PluginKind::Export);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No export plug-in"), std::string::npos);
  }
}

TEST(PluginSearch, BadPluginsAreLeftOutWithAWarningAndTheOthersKeepTheirPlaces) {
  TempDir folder;
  // A plug-in with two pairs would take two positions in the filter but one place in files: put
  // before im_alpha.dll, it would make position 2 its own second pair while files[1] is
  // im_alpha.dll. Leaving it out keeps the two in step.
  copyPlugins(folder.path(), {"im_alpha.dll", "im_twopairs.dll", "im_default.dll", "im_noexports.dll"});
  test::writeFile(folder / "im_bad.dll", "MZ this is not a library");
  const PluginSearch search = searchPlugins(folder.path(), PluginKind::Import);

  std::vector<std::string> files = search.files;
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"im_alpha.dll", "im_default.dll"}));
  // Position n of the filter still belongs to files[n].
  const auto defaultAt = std::find(search.files.begin(), search.files.end(), "im_default.dll") - search.files.begin();
  EXPECT_EQ(search.defaultFilterIndex, defaultAt + 1);
  EXPECT_EQ(search.filter, defaultAt == 1 ? "Alpha files (*.alp)|*.alp|Windows Command (*.cmd)|*.cmd"
                                          : "Windows Command (*.cmd)|*.cmd|Alpha files (*.alp)|*.alp");

  std::vector<std::string> warnings = search.warnings;
  // Sorting gives the warnings a fixed order whatever order the folder was read in: "Could" comes
  // before "The", so the load failure is first.
  std::sort(warnings.begin(), warnings.end());
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_TRUE(warnings[0].starts_with("Could not load dll im_bad.dll: ")) << warnings[0];
  EXPECT_GT(warnings[0].size(), std::string("Could not load dll im_bad.dll: ").size()) << "the loader's reason";
  EXPECT_EQ(warnings[1], "The plug-in im_noexports.dll has no export \"Registreer\".");
  EXPECT_NE(warnings[2].find("im_twopairs.dll"), std::string::npos) << warnings[2];
  EXPECT_NE(warnings[2].find("one \"description|pattern\" pair"), std::string::npos) << warnings[2];

  // The chosen plug-in itself failing is still the call's error.
  EXPECT_THROW(loadWithPlugin(folder / "im_bad.dll", "x.cmd"), std::runtime_error);
}

// A program folder's name is only a name: ";" and a blank at its end are
// characters of it. Anything named like a plug-in that is no regular file
// (a pipe, whose open would wait for a writer forever) is left out.
TEST(PluginSearch, AnyFolderNameServesAndOnlyRegularFilesAreLoaded) {
  TempDir parent;
  const auto folder = parent / "plug;ins ";
  std::filesystem::create_directory(folder);
  copyPlugins(folder, {"im_alpha.dll"});
  // The pipe has no writer, so a plain open for reading would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder / "im_pipe.dll").c_str(), 0644), 0);
  std::filesystem::create_directory(folder / "im_folder.dll");

  const PluginSearch search = searchPlugins(folder, PluginKind::Import);
  EXPECT_EQ(search.files, (std::vector<std::string>{"im_alpha.dll"}));
  // One warning, for the pipe: a folder named like a plug-in is passed over in silence.
  ASSERT_EQ(search.warnings.size(), 1u);
  EXPECT_EQ(search.warnings[0], "Could not load dll im_pipe.dll: it is no regular file");
  EXPECT_THROW(loadWithPlugin(folder / "im_pipe.dll", "x.alp"), std::runtime_error);
}

// A plug-in whose copy broke off keeps its headers but not the code and data
// they describe; the loader would map those parts past the file's end, and
// touching them would end the process.
TEST(PluginSearch, APluginCutShortIsLeftOutWithTheReason) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_alpha.dll"});
  const std::string whole = test::readFile(folder / "im_alpha.dll");
  // In the order of their names, as the warnings are compared.
  const struct {
    const char* name;
    std::size_t length;
  } cuts[] = {{"im_half_code.dll", 8192}, {"im_headers.dll", 1024}, {"im_no_data.dll", 16384}};
  // Each file keeps the first bytes of a working library, so the headers still promise more than
  // the file holds.
  for (const auto& cut : cuts) test::writeFile(folder / cut.name, whole.substr(0, cut.length));

  const PluginSearch search = searchPlugins(folder.path(), PluginKind::Import);
  EXPECT_EQ(search.files, (std::vector<std::string>{"im_alpha.dll"}));
  std::vector<std::string> warnings = search.warnings;
  std::sort(warnings.begin(), warnings.end());
  ASSERT_EQ(warnings.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The full length depends on how the plug-in was built, so the comparison stops before it: for
    // im_headers.dll at "it holds 1024 of the ".
    const std::string expected = "Could not load dll " + std::string(cuts[i].name) +
                                 ": the file is cut short: it holds " + std::to_string(cuts[i].length) + " of the ";
    EXPECT_TRUE(warnings[i].starts_with(expected)) << warnings[i];
  }
  EXPECT_THROW(loadWithPlugin(folder / "im_headers.dll", "x.alp"), std::runtime_error);
}

// Whatever a plug-in throws out of an export, of its own class or no
// std::exception at all, reaches the caller as a message naming the plug-in.
TEST(PluginCalls, WhatAPluginLetsOutOfAnyExportBecomesAMessageNamingIt) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_default.dll", "im_rogue_registreer.dll", "im_rogue_registreer_int.dll",
                              "im_rogue_lasterror.dll", "im_rogue_lasterror_int.dll"});
  const PluginSearch search = searchPlugins(folder.path(), PluginKind::Import);
  std::vector<std::string> files = search.files;
  std::sort(files.begin(), files.end());
  // Registreer is called during the search, so plug-ins that throw there drop out. Those that
  // throw from LastError pass the search and fail when a file is opened.
  EXPECT_EQ(files, (std::vector<std::string>{"im_default.dll", "im_rogue_lasterror.dll", "im_rogue_lasterror_int.dll"}));
  std::vector<std::string> warnings = search.warnings;
  std::sort(warnings.begin(), warnings.end());
  // A std::exception adds its text after the colon; a thrown int has none, so the message ends
  // after "failed".
  EXPECT_EQ(warnings, (std::vector<std::string>{"im_rogue_registreer.dll: Registreer failed: no filter today",
                                                "im_rogue_registreer_int.dll: Registreer failed."}));

  const struct {
    const char* plugin;
    const char* message;
  } cases[] = {
      {"im_rogue_lasterror.dll", "im_rogue_lasterror.dll: LastError failed: no message today"},
      {"im_rogue_lasterror_int.dll", "im_rogue_lasterror_int.dll: LastError failed."},
  };
  for (const auto& c : cases) {
    Document document;
    document.append({"Kept", "kept.exe", ""});
    try {
      openWithPlugin(folder / c.plugin, "/docs/a.rog", document);
      ADD_FAILURE() << c.plugin << " reported success";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(document.rowCount(), 1u) << c.plugin;
  }
}

// A plug-in built with all its symbols visible is unloaded after its call
// too: nothing the SDK's C++ helpers define keeps it in the process.
TEST(PluginLoad, APluginBuiltWithEverySymbolVisibleIsUnloadedAfterItsCall) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_plain_build.dll"});
  const auto plugin = folder / "im_plain_build.dll";
  EXPECT_EQ(loadWithPlugin(plugin, "/docs/set.cmd").title, "From /docs/set.cmd");
  // RTLD_NOLOAD returns a handle if the library is still in the process and does not load it, so a
  // null result proves the unloading. A handle that does come back counts as one more reference
  // and has to be closed.
  void* stillLoaded = ::dlopen(plugin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_EQ(stillLoaded, nullptr);
  if (stillLoaded) ::dlclose(stillLoaded);
}

TEST(PluginLoad, ResultsCrossTheBoundaryIntact) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_default.dll"});
  const sdk::Document loaded = loadWithPlugin(folder / "im_default.dll", "/docs/set.cmd");
  EXPECT_EQ(loaded.rows, (std::vector<sdk::Row>{{"First", "setup.exe", "/S"}, {"*", "reg.exe", ""}}));
  EXPECT_EQ(loaded.programPath, "%cdrom%\\Apps\\");
  EXPECT_EQ(loaded.title, "From /docs/set.cmd");
  EXPECT_TRUE(loaded.cmdow);
  EXPECT_EQ(loaded.increment, 5);
}

TEST(PluginLoad, EmptyAnswers) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_empty.dll"});
  const sdk::Document loaded = loadWithPlugin(folder / "im_empty.dll", "x");
  EXPECT_TRUE(loaded.rows.empty());
  EXPECT_EQ(loaded.programPath, "");
  EXPECT_EQ(loaded.title, "");
  // This is the plug-in's own answer; the change from 0 to "1" happens when it goes into a
  // Document.
  EXPECT_EQ(loaded.increment, 0);
}

// Blocks a plug-in answers from its own image, though the contract asks for
// heap blocks, are read and released before the plug-in is unloaded:
// afterwards they are gone.
TEST(PluginLoad, TextsOfThePluginsOwnImageAreReadWhileItIsLoaded) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_constant.dll"});
  const sdk::Document loaded = loadWithPlugin(folder / "im_constant.dll", "a.con");
  // The plug-in is unloaded by now, so a title that still pointed into its image would be read
  // from memory that is gone.
  EXPECT_EQ(loaded.title, "Constant");
  EXPECT_EQ(loaded.rows, (std::vector<sdk::Row>{{"Constant", "", ""}}));

  Document document;
  openWithPlugin(folder / "im_constant.dll", "a.con", document);
  EXPECT_EQ(document.header().title, "Constant");
  ASSERT_EQ(document.rowCount(), 1u);
  EXPECT_EQ(document.row(0), (CommandRow{"Constant", "", ""}));
}

TEST(PluginLoad, FailuresAreClearErrors) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_throws.dll", "im_noload.dll"});
  const struct {
    const char* plugin;
    const char* message;
  } cases[] = {
      {"im_throws.dll", "cannot read /docs/bad.cmd"},
      {"im_noload.dll", "The plug-in im_noload.dll has no export \"Load\"."},
      {"im_missing.dll", "Could not load dll"},
  };
  for (const auto& c : cases) {
    try {
      loadWithPlugin(folder / c.plugin, "/docs/bad.cmd");
      ADD_FAILURE() << c.plugin << " reported success";
    } catch (const std::runtime_error& e) {
      // The whole message is compared. A plug-in's own complaint comes through without a prefix,
      // and a file that is not there gives the bare text with neither name nor reason.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(PluginOpen, ReplacesTheDocumentOrLeavesItAsItWas) {
  TempDir folder;
  copyPlugins(folder.path(), {"im_default.dll", "im_empty.dll", "im_throws.dll"});
  Document document;
  document.setHeader({"Old title", "%SystemDrive%\\Old\\", "10", false});
  document.append({"Old row", "old.exe", "/q"});
  document.edit(0, {"Old row", "old.exe", "/q /norestart"});

  EXPECT_THROW(openWithPlugin(folder / "im_throws.dll", "/docs/bad.cmd", document), std::runtime_error);
  EXPECT_EQ(document.header(), (DocumentHeader{"Old title", "%SystemDrive%\\Old\\", "10", false}));
  ASSERT_EQ(document.rowCount(), 1u);
  EXPECT_EQ(document.row(0), (CommandRow{"Old row", "old.exe", "/q /norestart"}));

  openWithPlugin(folder / "im_default.dll", "/docs/set.cmd", document);
  EXPECT_EQ(document.header(), (DocumentHeader{"From /docs/set.cmd", "%cdrom%\\Apps\\", "5", true}));
  ASSERT_EQ(document.rowCount(), 2u);
  EXPECT_EQ(document.row(0), (CommandRow{"First", "setup.exe", "/S"}));
  EXPECT_EQ(document.row(1), (CommandRow{"*", "reg.exe", ""}));

  // An empty Program Path keeps the one before; increment 0 shows as "1".
  openWithPlugin(folder / "im_empty.dll", "x", document);
  // The empty answers are not treated alike: an empty title replaces the old one, while the
  // program path from im_default.dll stays.
  EXPECT_EQ(document.header(), (DocumentHeader{"", "%cdrom%\\Apps\\", "1", false}));
  EXPECT_EQ(document.rowCount(), 0u);
}

// Memory running out while the rows are copied into the document leaves the
// document as it was. Run in a child process with a limit on its address
// space, which the address sanitizer's own reservations would exceed.
TEST(PluginOpen, RunningOutOfMemoryLeavesTheDocumentAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  TempDir folder;
  copyPlugins(folder.path(), {"im_huge.dll"});
  const DocumentHeader before{"Old title", "%SystemDrive%\\Old\\", "10", false};
  const auto openWithLittleMemory = [&] {
    Document document;
    document.setHeader(before);
    document.append({"Old row", "old.exe", "/q"});
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    // The call gets one GiB on top of what is mapped already. Counting from the present use keeps
    // that margin the same however much the test program itself has mapped.
    limit.rlim_cur = addressSpaceInUse() + (std::size_t{1} << 30);
    ::setrlimit(RLIMIT_AS, &limit);
    bool ranOut = false;
    try {
      openWithPlugin(folder / "im_huge.dll", "a.huge", document);
    } catch (const std::bad_alloc&) {
      ranOut = true;
    }
    const bool unchanged = document.header() == before && document.rowCount() == 1 &&
                           document.row(0) == CommandRow{"Old row", "old.exe", "/q"};
    // The exit code carries the result out of the child: 2 if memory did not run out, 1 if it did
    // and the document changed, 0 if it did and the document is intact. _Exit ends the process at
    // once, without running destructors under the limit.
    std::_Exit(!ranOut ? 2 : unchanged ? 0 : 1);
  };
  // The lambda runs in a child process, so the lowered limit cannot reach the tests that follow.
  EXPECT_EXIT(openWithLittleMemory(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(PluginSave, TheWholeDocumentIsHandedOver) {
  TempDir folder;
  copyPlugins(folder.path(), {"ex_record.dll", "ex_throws.dll"});
  Document document;
  // The number handed over is the last argument of saveWithPlugin and not the header's increment
  // text, so "ignored" must not show up and the file says 20.
  document.setHeader({"My title", "%SystemDrive%\\", "ignored", true});
  document.append({"Editor", "ed.exe", "/S"});
  document.append({"*", "reg.exe", ""});
  saveWithPlugin(folder / "ex_record.dll", (folder / "out.txt").string(), document, 20);
  EXPECT_EQ(test::readFile(folder / "out.txt"),
            "title=My title\npath=%SystemDrive%\\\ncmdow=1\nincrement=20\nrows=2\nEditor|ed.exe|/S\n*|reg.exe|\n");

  saveWithPlugin(folder / "ex_record.dll", (folder / "empty.txt").string(), Document{}, 1);
  EXPECT_EQ(test::readFile(folder / "empty.txt"), "title=\npath=\ncmdow=0\nincrement=1\nrows=0\n");

  EXPECT_THROW(saveWithPlugin(folder / "ex_throws.dll", "x", document, 1), std::runtime_error);
}

TEST(RecentFiles, NewestFirstFiveAtMostKnownNamesKeepTheirPlace) {
  RecentFiles recent;
  EXPECT_TRUE(recent.add({"a.cmd", "im_cmd.dll"}));
  EXPECT_TRUE(recent.add({"b.cmd", "im_cmd.dll"}));
  // The path alone decides: a.cmd is known, so add answers false and the entry keeps its place and
  // its im_cmd.dll, although another plug-in was given.
  EXPECT_FALSE(recent.add({"a.cmd", "im_other.dll"}));
  EXPECT_EQ(recent.entries(), (std::vector<RecentFile>{{"b.cmd", "im_cmd.dll"}, {"a.cmd", "im_cmd.dll"}}));
  // The list before is b.cmd, a.cmd. With c, d and e it holds five, and f then pushes out the
  // oldest, a.cmd.
  for (const char* name : {"c", "d", "e", "f"}) recent.add({name, "im_cmd.dll"});
  std::vector<std::string> paths;
  for (const auto& e : recent.entries()) paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"f", "e", "d", "c", "b.cmd"}));
}

}  // namespace
}  // namespace vantrell

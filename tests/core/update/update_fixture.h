/*
 * Sets up one program folder and one published site folder, and lets a test run the updater
 * between them. A test writes files under pub(), describes them with unsignedInfo or signedInfo,
 * writes the program's settings, and then calls run or failureOf. signedInfo has to come after the
 * files it covers are in place, since a file altered later no longer matches. What the flow
 * reports is gathered in view, while the files and the server's request list show what it did.
 */
#pragma once
// One update run against a real HTTP server on 127.0.0.1: a program folder
// with its settings file, and a site folder the server publishes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/update/publisher.h"
#include "core/update/update_flow.h"
#include "tests/common/http_server.h"
#include "tests/common/temp_dir.h"

namespace vantrell::test {

// Records what the flow shows, as the window would show it.
struct RecordingView : update::UpdateView {
  void showAddress(std::string_view address) override { addresses.emplace_back(address); }
  void showInstalled(std::string_view program, std::string_view database) override {
    installed = {std::string(program), std::string(database)};
  }
  void showPublished(std::string_view program, std::string_view database, std::string_view notes) override {
    published = {std::string(program), std::string(database)};
    this->notes = notes;
  }
  void transferBegins(std::int64_t expected) override { expectedLengths.push_back(expected); }
  // Each report overwrites the last, so after a run this is the final count of the latest
  // transfer.
  void transferAdvanced(std::int64_t received) override { lastCount = received; }

  std::vector<std::string> addresses;
  std::pair<std::string, std::string> installed;
  std::pair<std::string, std::string> published;
  std::string notes;
  std::vector<std::int64_t> expectedLengths;
  std::int64_t lastCount = 0;
};

// Trailing newlines are removed so that the key fits on one line of the settings file.
inline std::string testPublicKey() {
  std::string text = readFile(std::filesystem::path(VANTRELL_TEST_DATA_DIR) / "update/test-publisher.pub");
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

inline update::SecretKey testSecretKey() {
  return update::readSecretKey(std::filesystem::path(VANTRELL_TEST_DATA_DIR) / "update/test-publisher.key");
}

class UpdateTest : public ::testing::Test {
 public:
  TempDir program;
  TempDir site;
  // The server is given the site folder's path, so site must be declared before it; as members are
  // destroyed in reverse order, the server goes before the folder it serves.
  HttpServer server{site.path()};
  RecordingView view;

  std::filesystem::path pub() const { return site / "pub"; }

  void SetUp() override { std::filesystem::create_directories(pub()); }

  // Settings pointing at site/pub/update.ini with the given installed numbers.
  void settingsFile(std::string_view program, std::string_view database, std::string_view extra = {}) {
    // extra lands at the end of [Update], before [Version], so each line in it must end in CR LF.
    // The whole file is replaced, which also drops a Serial recorded by an earlier run.
    writeFile(this->program / "Vantrell.ini", "[Update]\r\nURL=" + server.url("pub/") + "\r\nFileName=update.ini\r\n" +
                                                  std::string(extra) + "[Version]\r\nProgram=" + std::string(program) +
                                                  "\r\nDatabase=" + std::string(database) + "\r\n");
  }
  void settingsWithKey(std::string_view program, std::string_view database, std::string_view extra = {}) {
    settingsFile(program, database, "PublicKey=" + testPublicKey() + "\r\n" + std::string(extra));
  }
  std::string settingsText() { return readFile(program / "Vantrell.ini"); }

  // An unsigned info file in the site's pub folder.
  void unsignedInfo(std::string_view location, std::string_view programNumber, std::string_view databaseNumber,
                    const std::vector<std::string>& files, std::string_view notes = "Fixes") {
    std::string text =
        "[Location]\r\nURL=" + std::string(location) + "\r\n[Version]\r\nProgram=" + std::string(programNumber) +
        "\r\nDatabase=" + std::string(databaseNumber) + "\r\n[Notes]\r\nNotes=" + std::string(notes) + "\r\n";
    if (!files.empty()) {
      text += "[Files]\r\nNumOfFiles=" + std::to_string(files.size()) + "\r\n";
      // Names are written without escaping, with numbers starting at 1. A test can therefore put a
      // line break into a name to add a further key, as with File1Length.
      for (std::size_t i = 0; i < files.size(); ++i) text += "File" + std::to_string(i + 1) + "=" + files[i] + "\r\n";
    }
    writeFile(pub() / "update.ini", text);
  }

  // Signs every file of site/pub, as the publisher's tool does.
  std::string signedInfo(std::string_view programNumber, std::string_view databaseNumber, std::uint64_t serial,
                         const update::SecretKey& key = testSecretKey()) {
    update::Publication publication{"update.ini",
                                    server.url("pub/"),
                                    std::string(programNumber),
                                    std::string(databaseNumber),
                                    "Signed notes",
                                    serial,
                                    {}};
    const std::string text = update::signedInfoFor(pub(), publication, key);
    writeFile(pub() / "update.ini", text);
    return text;
  }

  update::UpdateOutcome run(std::chrono::seconds stall = std::chrono::seconds(60)) {
    // A new flow for each run leaves the files to carry state from one run to the next, while view
    // keeps adding up addresses and lengths.
    update::UpdateFlow flow({program.path(), stall}, view);
    return flow.run();
  }

  // The message of the failure the run ends with, or "" when it succeeds.
  std::string failureOf(std::chrono::seconds stall = std::chrono::seconds(60)) {
    try {
      run(stall);
    } catch (const std::exception& error) {
      return error.what();
    }
    // An unexpected success gives an empty text, which fails a check for a non-empty part of a
    // message.
    return "";
  }
};

}  // namespace vantrell::test

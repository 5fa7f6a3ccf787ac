/*
 * Makes random documents from a seed and works out the command line each of their rows stands for.
 * The document's fields are filled from random texts and program names, and all draws go through
 * one generator, so a document depends on the seed and on every draw made before it. Adding,
 * removing or moving a draw therefore changes what a known seed gives.
 */
#pragma once
// Generated documents whose texts hold what troubles file formats: quotes,
// ampersands, angle brackets, percent signs, backslashes, non-ASCII UTF-8,
// empty fields and "*" rows.

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::sdk {
// GoogleTest finds this printer through the namespace of Row, so it has to stay in vantrell::sdk.
inline void PrintTo(const Row& r, std::ostream* os) {
  *os << "{\"" << r.description << "\", \"" << r.programFile << "\", \"" << r.parameters << "\"}";
}
}  // namespace vantrell::sdk

namespace vantrell::test {

class AwkwardDocuments {
 public:
  explicit AwkwardDocuments(unsigned seed) : random_(seed) {}

  // maxPieces counts pieces, not bytes. None may be drawn, which gives an empty text.
  std::string text(std::size_t maxPieces) {
    static const std::string kPieces[] = {"a",
                                          "Z",
                                          "9",
                                          " ",
                                          "\"",
                                          "'",
                                          "&",
                                          "&amp;",
                                          "<",
                                          ">",
                                          "]]>",
                                          "%",
                                          "%PP%",
                                          "\\",
                                          "\\\"",
                                          "/S",
                                          "=",
                                          "\t",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9F\x98\x80",
                                          "(x86)",
                                          "^",
                                          "{}"};
    std::string out;
    const std::size_t pieces = pick(maxPieces + 1);
    for (std::size_t i = 0; i < pieces; ++i) out += kPieces[pick(std::size(kPieces))];
    return out;
  }

  // A program file as one token: quoted when it holds blanks, and never
  // empty, so that "program parameters" splits back the same way.
  std::string programFile() {
    std::string name;
    for (char c : text(3))
      if (c != ' ' && c != '\t' && c != '"') name += c;
    // One name in three is quoted and holds the blank of "Program Files". Quotes come from here
    // alone, since drawn ones were dropped above.
    if (pick(3) == 0) return "\"C:\\Program Files\\" + name + "setup.exe\"";
    return name + "setup.exe";
  }

  sdk::Document document(std::size_t maxRows, bool textsEverywhere = true) {
    sdk::Document d;
    // Without textsEverywhere these four fields keep their defaults and only the rows are random.
    if (textsEverywhere) {
      d.title = text(6);
      d.programPath = pick(2) ? "" : "%SystemDrive%\\Apps\\" + text(2);
      d.cmdow = pick(2) == 1;
      d.increment = static_cast<std::int32_t>(pick(20));
    }
    const std::size_t rows = pick(maxRows + 1);
    for (std::size_t i = 0; i < rows; ++i) {
      // A "*" row continues the entry above it, so the first row must not be one.
      std::string description = i > 0 && pick(3) == 0 ? "*" : text(4);
      if (description == "*" && i == 0) description = "x";
      d.rows.push_back(sdk::Row{description, programFile(), text(5)});
    }
    return d;
  }

 private:
  // n must be at least 1, because 0 - 1 would wrap around to the largest size_t. Callers with a
  // limit that may be 0 add 1 to it.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  std::mt19937 random_;
};

// Each row's command line, with "%PP%" written out as the answer file does.
inline std::vector<std::string> commandLines(const sdk::Document& d, const std::string& programPath = {}) {
  std::vector<std::string> out;
  for (const sdk::Row& r : d.rows) {
    std::string line = r.parameters.empty() ? r.programFile : r.programFile + " " + r.parameters;
    for (std::size_t at = 0; (at = line.find("%PP%", at)) != std::string::npos; at += programPath.size())
      line.replace(at, 4, programPath);
    out.push_back(line);
  }
  return out;
}

}  // namespace vantrell::test

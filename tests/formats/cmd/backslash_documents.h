#pragma once
// Documents whose commands hold the backslashes ex_cmd.dll doubles for reg:
// before a quote, at the end, and where %PP% expands just before either with
// a Program Path that ends in backslashes. Every program file ends at its
// first blank, so the built-in reader splits each command where the editor did.

#include <string>
#include <vector>

#include "sdk/vantrell_plugin.hpp"

namespace vantrell::test {

inline std::vector<sdk::Document> backslashDocuments() {
  const std::vector<sdk::Row> rows = {
      {"Copy", "xcopy", R"(C:\Data\)"},
      {"*", "robocopy", R"(C:\a\\ D:\b\\)"},
      {"*", "a.exe", R"(/d \"C:\x\\")"},
      {"*", "a.exe", R"(/p \\\"x)"},
      {"*", "a.exe", R"(C:\a\\b \\x)"},
      {"Path", "xcopy.exe", "/Y %PP%"},
      {"*", "xcopy.exe", R"(/Y /I %PP%\)"},
      {"*", "msiexec", R"(/i \"%PP%\" /qn)"},
      {"*", "x.exe", "%pp%"},
      {"*", "echo", R"(100%%PP%%\)"},
      {"*", "%PP%", ""},
      {"*", "%PP%setup.exe", "/S"},
      {"*", "reg.exe", R"(import \"%PP%w.reg\")"},
  };
  std::vector<sdk::Document> documents;
  for (const char* path : {"", R"(C:\Apps\)", R"(C:\Apps\\)", R"(C:\R&D\)"})
    documents.push_back({rows, path, "Backslashes", false, 5});
  return documents;
}

}  // namespace vantrell::test

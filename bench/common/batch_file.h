#pragma once
// A generated install batch file of about 50 MB, shared by the benchmarks
// that read one, and what the rows read from it hold in memory.

#include <filesystem>
#include <fstream>
#include <string>

#include "core/document/document.h"

namespace vantrell::bench {

constexpr std::size_t kTargetBytes = 50u << 20;

inline void writeBatchFile(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "@ECHO OFF\r\ncmdow @ /HID\r\nSET KEY=HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\r\n"
         "SET PP=%CDROM%\\Install\\\r\nREG ADD %KEY% /V TITLE /D \"Installing Programs\" /f\r\n";
  std::size_t written = 0;
  for (int entry = 0; written < kTargetBytes; ++entry) {
    const std::string name = std::to_string(100 + entry % 900).substr(0, 3);
    std::string lines = "REG ADD %KEY%\\" + name + " /VE /D \"Application number " + std::to_string(entry) +
                        "\" /f\r\n" + "REG ADD %KEY%\\" + name + " /V 1 /D \"%PP%setup" + std::to_string(entry) +
                        ".exe /S /norestart /log=%TEMP%\\install.log\" /f\r\n";
    if (entry % 3 == 0) lines += "REG ADD %KEY%\\" + name + " /V 2 /D \"REGEDIT /S %PP%settings.reg\" /f\r\n";
    if (entry % 10 == 0) lines += "REM ---------------------------------------------------------\r\n";
    out << lines;
    written += lines.size();
  }
  out << "EXIT\r\n";
}

// What the rows hold: per row a pointer and a block of three lengths and the
// texts (rows read from a file share large chunks, so there is no per-row
// allocator bookkeeping).
inline std::size_t rowBytes(const Document& d) {
  std::size_t bytes = d.rowCount() * (sizeof(void*) + 12);
  for (std::size_t i = 0; i < d.rowCount(); ++i) {
    const RowView r = d.row(i);
    bytes += r.description.size() + r.programFile.size() + r.parameters.size();
  }
  return bytes;
}

}  // namespace vantrell::bench

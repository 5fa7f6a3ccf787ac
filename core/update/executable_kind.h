#pragma once
// Whether a downloaded file holds code that something may run or load: such a
// file is installed only when its digest was verified against a signed
// update-info file.

#include <filesystem>
#include <string_view>

namespace vantrell::update {

// By the name's extension (.exe, .dll, .so, .bat, .ps1, ...), any letter case.
bool hasExecutableExtension(std::string_view name);

// By the first bytes: PE ("MZ"), ELF, Mach-O and scripts ("#!").
bool startsLikeExecutable(std::string_view head);

// The settings file decides which publisher key is trusted, and a qt.conf
// beside a program where Qt loads its plug-ins from (a folder anyone may
// write, or none, which stops both programs from starting): both are guarded
// like code.
bool steersCode(std::string_view name);

// An existing file with an execute permission: what replaces it keeps that
// permission, so it is code too, whatever its name and first bytes.
bool mayBeRun(const std::filesystem::path& file);

}  // namespace vantrell::update

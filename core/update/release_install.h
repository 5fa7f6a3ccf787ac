#pragma once
// A release's staged files put in place as one: all of them and then the
// record of the release, or none.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/staging_file.h"

namespace vantrell::update {

// Renames every staged file into place and then records the release, or,
// when a file cannot take its place or the record cannot be written, leaves
// the old release: the files already in place are taken back, and the error
// goes on. Recording last means a run cut short at any moment, a crash
// included, at worst installs the same release again; the numbers never
// claim files that are not there. Where a file cannot be taken back, the
// error names the files (`names`, in the order of `staged`) that were not,
// so the user is never told that nothing changed.
void installRelease(const std::vector<std::unique_ptr<StagingFile>>& staged, const std::vector<std::string>& names,
                    const std::function<void()>& record);

}  // namespace vantrell::update

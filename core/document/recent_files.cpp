/*
 * Puts a file with a new path at the front and cuts the list to kCapacity; a known path keeps its
 * place.
 */
#include "core/document/recent_files.h"

#include <algorithm>

namespace vantrell {

bool RecentFiles::add(RecentFile file) {
  const bool known =
      std::any_of(entries_.begin(), entries_.end(), [&](const RecentFile& e) { return e.path == file.path; });
  if (known) return false;
  entries_.insert(entries_.begin(), std::move(file));
  if (entries_.size() > kCapacity) entries_.resize(kCapacity);
  return true;
}

}  // namespace vantrell

#pragma once
// The recent-files list: the last five files opened, newest first. A file
// already in the list keeps its place. Each entry remembers the import
// plug-in that opened it, so choosing the entry can open it the same way.

#include <string>
#include <vector>

namespace vantrell {

struct RecentFile {
  std::string path;
  std::string importPlugin;
  bool operator==(const RecentFile&) const = default;
};

class RecentFiles {
 public:
  static constexpr std::size_t kCapacity = 5;

  // False when the path is already listed (then nothing changes).
  bool add(RecentFile file);
  const std::vector<RecentFile>& entries() const { return entries_; }

 private:
  std::vector<RecentFile> entries_;
};

}  // namespace vantrell

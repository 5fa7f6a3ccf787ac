#pragma once
// The rows' texts side by side in fresh 256 KB chunks and an index entry per
// text, its address (a text ends where the next begins): the least memory any
// reader or Open must fill to keep the rows.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vantrell::bench {

class FloorRows {
 public:
  void add(std::string_view text) {
    if (static_cast<std::size_t>(end_ - next_) < text.size()) {
      const std::size_t size = std::max<std::size_t>(text.size(), 256 * 1024);
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      next_ = chunks_.back().get();
      end_ = next_ + size;
    }
    std::memcpy(next_, text.data(), text.size());
    index_.push_back(next_);
    next_ += text.size();
  }
  std::size_t count() const { return index_.size(); }

 private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::vector<const char*> index_;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace vantrell::bench

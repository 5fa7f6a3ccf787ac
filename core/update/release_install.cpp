/*
 * Commits the staged files in list order and calls the record last; an exception from either step
 * undoes the finished commits in reverse before it leaves.
 */
#include "core/update/release_install.h"

#include <exception>

#include "core/localisation/message.h"

namespace vantrell::update {

void installRelease(const std::vector<std::unique_ptr<StagingFile>>& staged, const std::vector<std::string>& names,
                    const std::function<void()>& record) {
  // Counts finished commits: if staged[2] throws, this is still 2, so putBack undoes 1 and then 0.
  std::size_t installed = 0;
  // The names of the files that stayed new, in the order of `staged`.
  const auto putBack = [&] {
    std::string notPutBack;
    while (installed > 0) {
      --installed;
      // Prepending keeps the names in list order, since the loop runs backwards.
      if (!staged[installed]->undo()) notPutBack = names[installed] + (notPutBack.empty() ? "" : ", ") + notPutBack;
    }
    return notPutBack;
  };
  try {
    for (; installed < staged.size(); ++installed) staged[installed]->commit();
    record();
  } catch (const std::exception& error) {
    const std::string notPutBack = putBack();
    if (notPutBack.empty()) throw;
    throw Message(res::kNotPutBack, {messageText(error), notPutBack});
  } catch (...) {
    putBack();
    throw;
  }
}

}  // namespace vantrell::update

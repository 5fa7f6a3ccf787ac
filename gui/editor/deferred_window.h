#pragma once
// A window made the first time it is reached. Copies name the same window, so
// the main window and the list of the program's windows share one.

#include <functional>
#include <memory>

namespace vantrell {

template <typename Window>
class DeferredWindow {
 public:
  DeferredWindow() = default;
  explicit DeferredWindow(std::function<Window*()> make)
      : state_(std::make_shared<State>(State{std::move(make), nullptr})) {}

  Window* get() const {
    if (!state_->window) state_->window = state_->make();
    return state_->window;
  }
  Window* operator->() const { return get(); }
  Window& operator*() const { return *get(); }
  operator Window*() const { return get(); }

 private:
  struct State {
    std::function<Window*()> make;
    Window* window;
  };
  std::shared_ptr<State> state_;
};

}  // namespace vantrell

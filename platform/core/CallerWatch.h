// Whether the one a piece of work is done for is still there. An automation client's call runs
// under a watch that looks at the client's connection; long work (a print's pages) asks between
// two of its steps and stops after the step under way once nobody is left to read its answer,
// so the clients waiting behind it are not held up by it.
#pragma once

#include <functional>

namespace kadro::platform {

// True while the innermost TCallerWatch says its caller has gone; false without a watch.
bool CallerGone();

class TCallerWatch {
 public:
  // `gone` answers, without waiting, whether the caller has gone.
  explicit TCallerWatch(std::function<bool()> gone);
  ~TCallerWatch();
  TCallerWatch(const TCallerWatch&) = delete;
  TCallerWatch& operator=(const TCallerWatch&) = delete;

  bool Gone() const { return gone_ && gone_(); }

 private:
  std::function<bool()> gone_;
  const TCallerWatch* outer_;
};

}  // namespace kadro::platform

#include "platform/core/CallerWatch.h"

#include <utility>

namespace kadro::platform {

namespace {
// The innermost watch: a call that pumps the loop may serve another caller's call meanwhile, and
// work done for that one asks about that one alone.
const TCallerWatch* g_watch = nullptr;
}  // namespace

TCallerWatch::TCallerWatch(std::function<bool()> gone) : gone_(std::move(gone)), outer_(g_watch) { g_watch = this; }

TCallerWatch::~TCallerWatch() { g_watch = outer_; }

bool CallerGone() { return g_watch != nullptr && g_watch->Gone(); }

}  // namespace kadro::platform

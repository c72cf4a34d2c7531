/*
 * Keeps the single menu command owner in a function-local static, so it is built before its first
 * use.
 */
#include "platform/framework/MenuCommandOwner.h"

#include <utility>

namespace kadro::platform {

namespace {
TMenuCommandOwner& Owner() {
  static TMenuCommandOwner owner;
  return owner;
}
}  // namespace

void SetMenuCommandOwner(TMenuCommandOwner owner) { Owner() = std::move(owner); }

const TMenuCommandOwner& MenuCommandOwner() { return Owner(); }

}  // namespace kadro::platform

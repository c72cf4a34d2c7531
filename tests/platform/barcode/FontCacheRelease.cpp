// The font caches of text drawing live until the process ends; release them before the leak
// check runs so that only our own leaks show.
#include "platform/barcode/TBarCanvas.h"

#include <gtest/gtest.h>

namespace {

class ReleaseFontCaches : public ::testing::Environment {
 public:
  void TearDown() override { TBarRasterCanvas::ReleaseFontCaches(); }
};

[[maybe_unused]] ::testing::Environment* const kRelease =
    ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

}  // namespace

// The display tests: each test program starts its own X server (Xvfb) when its tests run, so
// test programs running side by side never share a display, and installs the GTK back end on it.
// Input comes through the X server's test extension (xdotool), as a person's would.
#pragma once

#include "platform/framework/TApplication.h"
#include "platform/framework/gtk/TGtkBackend.h"
#include "tests/support/KadroFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace kadro::test {

// The display number of this process's X server, or -1 when none could be started.
int PrivateDisplay();

class GtkTest : public KadroTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  TGtkBackend& Backend() const { return *backend_; }
  // Runs the display and the framework queue until pred holds (true) or the time is up (false).
  bool WaitFor(const std::function<bool()>& pred, int maxMs = 10000);
  // Runs a command against the private display; answers its exit status. A command that needs
  // this process to answer it (clipboard readers) runs while the display is served.
  int Run(const std::string& command, std::string* output = nullptr);
  // Where a window's client point is on the real screen.
  POINT OnScreen(const TWindow& w, POINT client);
  std::unique_ptr<TApplication> app_;

 private:
  void InstallFindWindow();
  TGtkBackend* backend_ = nullptr;
  std::string savedPath_;
};

}  // namespace kadro::test

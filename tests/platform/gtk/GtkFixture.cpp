#include "tests/platform/gtk/GtkFixture.h"

#include "platform/framework/ModalResponder.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kadro::test {

namespace {

pid_t serverPid = 0;
int displayNumber = -1;

// Starts Xvfb on a free display it chooses itself and reads the number back from it.
class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    if (::pipe(fds) != 0) return;
    serverPid = ::fork();
    if (serverPid == 0) {
      ::close(fds[0]);
      // The server goes with the test program, however that ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    size_t got = 0;
    while (got < sizeof buf - 1) {
      const ssize_t n = ::read(fds[0], buf + got, sizeof buf - 1 - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
      if (buf[got - 1] == '\n') break;
    }
    ::close(fds[0]);
    if (got == 0) return;
    displayNumber = std::atoi(buf);
    const std::string display = ":" + std::to_string(displayNumber);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GTK_THEME", "Adwaita", 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    SetWindowBackend(nullptr);
    if (serverPid > 0) {
      ::kill(serverPid, SIGTERM);
      ::waitpid(serverPid, nullptr, 0);
    }
  }
};

[[maybe_unused]] ::testing::Environment* const xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

int PrivateDisplay() { return displayNumber; }

void GtkTest::SetUp() {
  KadroTest::SetUp();
  if (PrivateDisplay() < 0) GTEST_SKIP() << "no X server (Xvfb) to run on";
  if (!dynamic_cast<TGtkBackend*>(&GetWindowBackend())) {
    if (!InstallGtkBackend()) GTEST_SKIP() << "GTK could not open the display";
  }
  backend_ = dynamic_cast<TGtkBackend*>(&GetWindowBackend());
  app_ = std::make_unique<TApplication>("gtk-test");
  InstallFindWindow();
}

// "findwin SECONDS PATTERN" prints the first visible window whose name matches, waiting for it.
// xdotool's own waiting search gives up for good on an X error, which a window closing while
// the search walks the tree raises on a busy display; this one searches again. The program's
// splash (504 x 424) carries the program's name while it starts and is passed over: a script
// that waits for the main window must not get the splash that is about to go.
void GtkTest::InstallFindWindow() {
  const std::string folder = InHome("test-bin");
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/findwin";
  WriteFile(path,
            "#!/bin/sh\n"
            "end=$(( $(date +%s) + ${1:-20} ))\n"
            "while :; do\n"
            "  for w in $(xdotool search --onlyvisible --name \"$2\" 2>/dev/null); do\n"
            "    size=$(xdotool getwindowgeometry $w 2>/dev/null | sed -n 's/.*Geometry: //p')\n"
            "    [ -n \"$size\" ] && [ \"$size\" != 504x424 ] && { echo \"$w\"; exit 0; }\n"
            "  done\n"
            "  [ \"$(date +%s)\" -ge \"$end\" ] && exit 1\n"
            "  sleep 0.2\n"
            "done\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  const char* old = std::getenv("PATH");
  savedPath_ = old ? old : "";
  ::setenv("PATH", (folder + ":" + savedPath_).c_str(), 1);
}

void GtkTest::TearDown() {
  SetDialogResponder(nullptr);
  SetMessageBoxResponder(nullptr);
  app_.reset();
  if (!savedPath_.empty()) ::setenv("PATH", savedPath_.c_str(), 1);
  KadroTest::TearDown();
}

bool GtkTest::WaitFor(const std::function<bool()>& pred, int maxMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  for (;;) {
    backend_->Flush(50);
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int GtkTest::Run(const std::string& command, std::string* output) {
  std::atomic<bool> done{false};
  int status = -1;
  std::string out;
  std::thread runner([&] {
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      status = ::pclose(p);
    }
    done = true;
  });
  while (!done) backend_->Flush(20);
  runner.join();
  backend_->Flush(50);
  if (output) *output = out;
  return status;
}

POINT GtkTest::OnScreen(const TWindow& w, POINT client) {
  const auto origin = backend_->ClientOriginOnScreen(w);
  return origin ? POINT{origin->x + client.x, origin->y + client.y} : POINT{-1, -1};
}

}  // namespace kadro::test

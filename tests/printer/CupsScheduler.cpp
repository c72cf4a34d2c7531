/*
 * Builds a whole CUPS server tree in a fresh temporary folder, runs cupsd on it as a child process
 * and takes both away again. Start writes the configuration, the printer entry and its PPD before
 * it launches the daemon, then polls until the socket file appears or the child dies. The members
 * folder_ and pid_ record what exists at the moment, and Stop undoes just that, so it also cleans
 * up after a Start that got only part of the way.
 */
#include "tests/printer/CupsScheduler.h"

#include "tests/support/KadroFixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives cupsd the
// environment of the test process.
extern char** environ;

namespace kadro::test {

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete before the
// daemon is started.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A PDF queue: the scheduler's own pdftopdf passes the pages on to the device unchanged.
constexpr const char* kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KADROPDF.PPD"
*Manufacturer: "Kadro"
*Product: "(Kadro PDF File)"
*ModelName: "Kadro PDF File"
*ShortNickName: "Kadro PDF File"
*NickName: "Kadro PDF File"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

}  // namespace

// Each failure leaves its reason in error_. When a step before the polling fails, a folder already
// made stays until Stop or the destructor removes it.
bool CupsScheduler::Start() {
  const std::string daemon = "/usr/sbin/cupsd";
  if (::access(daemon.c_str(), X_OK) != 0) {
    error_ = "cupsd is not installed (packages cups, cups-filters)";
    return false;
  }
  folder_ = MakeTempFolder("kadro-cups-");
  if (folder_.empty()) {
    error_ = "no temporary folder";
    return false;
  }
  // The scheduler runs its filters as another user when started by root: they must reach the
  // spool and write the output and temporary folders.
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  for (const char* sub : {"spool", "cache", "state", "log", "ppd"}) fs::create_directories(folder_ + "/" + sub);
  for (const char* sub : {"out", "tmp"}) {
    fs::create_directories(folder_ + "/" + sub);
    // Mode 1777, as /tmp has: any user may create files here but not delete those of others. It is
    // set explicitly because the umask would trim the mode of a new folder.
    fs::permissions(folder_ + "/" + sub, fs::perms::all | fs::perms::sticky_bit);
  }
  socket_ = folder_ + "/cups.sock";
  output_ = folder_ + "/out/page.pdf";

  std::string user = "lp", groupName = "lp";
  // Without root the daemon cannot change to another user, so it is configured with the user and
  // group running the tests. An id without a name, as in some containers, is written as its
  // number, such as "1000".
  if (::geteuid() != 0) {
    const passwd* pw = ::getpwuid(::geteuid());
    const struct group* gr = ::getgrgid(::getegid());
    user = pw ? pw->pw_name : std::to_string(::geteuid());
    groupName = gr ? gr->gr_name : std::to_string(::getegid());
  }
  Write(folder_ + "/cupsd.conf",
        "Listen " + socket_ + "\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  // FileDevice must be on, or cupsd refuses a queue whose device is a plain file. The paths it
  // writes to lie inside folder_, while filters and data come from the installed CUPS.
  Write(folder_ + "/cups-files.conf",
        "FileDevice Yes\nServerRoot " + folder_ + "\nRequestRoot " + folder_ + "/spool\nCacheDir " + folder_ +
            "/cache\nStateDir " + folder_ + "/state\nTempDir " + folder_ + "/tmp\nErrorLog " + folder_ +
            "/log/error_log\nAccessLog " + folder_ + "/log/access_log\nPageLog " + folder_ +
            "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup " +
            (::geteuid() == 0 ? std::string("root") : groupName) + "\nUser " + user + "\nGroup " + groupName + "\n");
  // The DefaultPrinter section makes this queue the default one. MakeModel matches the NickName in
  // the PPD, and the queue test expects that same text as the driver name.
  Write(folder_ + "/printers.conf", std::string("<DefaultPrinter ") + QueueName +
                                        ">\nInfo Kadro test queue\nMakeModel Kadro PDF File\nDeviceURI file://" +
                                        output_ + "\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n");
  // CUPS finds a queue's PPD by name, so the file must be called after the queue, in the ppd
  // folder under ServerRoot.
  Write(folder_ + "/ppd/" + QueueName + ".ppd", kPpd);

  // These strings need names because argv keeps pointers into them until the spawn.
  const std::string conf = folder_ + "/cupsd.conf", files = folder_ + "/cups-files.conf";
  // With -f cupsd stays in the foreground, so pid_ is the daemon itself. If it went to the
  // background, Stop would signal and wait for the wrong process.
  std::vector<char*> argv = {const_cast<char*>(daemon.c_str()), const_cast<char*>("-f"), const_cast<char*>("-c"),
                             const_cast<char*>(conf.c_str()), const_cast<char*>("-s"), const_cast<char*>(files.c_str()),
                             nullptr};
  if (::posix_spawn(&pid_, daemon.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = 0;
    error_ = "cupsd cannot be started";
    return false;
  }
  // At most 100 rounds of 100 ms, about ten seconds.
  for (int i = 0; i < 100; ++i) {
    if (fs::exists(socket_)) return true;
    int status = 0;
    // WNOHANG answers the pid only once the child has ended, and that call also reaps it. Clearing
    // pid_ keeps Stop from signalling a number the system may have given to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The log has to be read before Stop, which deletes it along with the folder.
  std::ifstream log(folder_ + "/log/error_log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  error_ = "cupsd did not open its socket: " + text;
  Stop();
  return false;
}

// The daemon is ended and reaped first, so that it no longer writes into the folder being removed.
// Both parts reset their member, which makes a second call, such as the destructor's, do nothing.
void CupsScheduler::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  if (!folder_.empty()) {
    // The error_code form does not throw on a file it cannot remove; an exception leaving the
    // destructor would end the test program.
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
  }
}

}  // namespace kadro::test

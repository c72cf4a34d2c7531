#include "app/AppMain.h"

#include "automation/AutomationServer.h"
#include "platform/ole/TAutoClass.h"

#include "app/LanguageSelection.h"
#include "app/ModuleRegistration.h"
#include "services/RunLog.h"
#include "app/StartFlags.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "platform/dbengine/SqliteBackend.h"
#include "app/kadroApp.h"
#include "platform/core/CrashFilter.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TCmdLine.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/TXOwl.h"
#include "platform/framework/gtk/TGtkBackend.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/registry/Registry.h"
#include "platform/servers/QuickPrintDialogServer.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/FormatVersionText.h"


#include <csignal>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <sstream>

using kadro::platform::EqualsNoCase;
using kadro::platform::StartsWithNoCase;

void StartRunLog() {
  using namespace kadro::platform;
  RunLogPath = JoinPath(ProgramFolder(), "KADRORUN.LOG");
  if (!TFile(RunLogPath, TFile::Mode::CreateWrite).IsOpen()) RunLogPath = JoinPath(TempDir(), "KADRORUN.LOG");
  WriteRunLog("LOG FILE BEGIN\r\n");
  WriteRunLog("Program version: %d.%d.%d Build: %d\r\n", KADRO_VERSION_MAJOR, KADRO_VERSION_MINOR,
              KADRO_VERSION_PATCH, KADRO_BUILD_NUMBER);
}

void InstallHeadlessMessageDisplay() {
  SetMessageBoxDisplay([](const TMessageBoxInfo& box) {
    // One message, one line: the box's line breaks become a blank (none after a blank), so that
    // every line on standard error starts with the program's name.
    std::string text;
    for (char c : box.text) {
      const bool lineBreak = c == '\r' || c == '\n';
      if (lineBreak && (text.empty() || text.back() == ' ')) continue;
      text += lineBreak ? ' ' : c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A box captioned with the program's name says the name once.
    const bool ownName = box.caption.empty() || EqualsNoCase(box.caption, "kadro");
    std::fprintf(stderr, "kadro: %s%s%s\n", ownName ? "" : box.caption.c_str(), ownName ? "" : ": ", text.c_str());
    WriteRunLog("MessageBox %s: %s\r\n", box.caption.c_str(), text.c_str());
  });
}

namespace {

// The switch of the program that shows a crashed program's closing box.
constexpr const char* kCrashBoxSwitch = "-crashreport";

// Walks the option tokens of the command line, a fresh tokenizer for each pass.
template <class F>
void ForEachOption(const std::string& commandLine, F&& f) {
  TCmdLine line(commandLine);
  for (auto kind = line.NextToken(); kind != TCmdLine::Done; kind = line.NextToken())
    if (kind == TCmdLine::Option) f(line.GetToken());
}

// The job search: a job file together with a print switch means nobody is watching.
bool LooksLikeJobRun(const std::string& text) {
  if (text.find("job") == std::string::npos && text.find("JOB") == std::string::npos) return false;
  for (const char* s : {"-i", "-I", "/i", "/I", "-x", "-X", "/x", "/X"})
    if (text.find(s) != std::string::npos) return true;
  return false;
}

std::string LanguageFromCommandLine(const std::string& text) {
  const std::string upper = kadro::platform::ToUpperAscii(text.substr(0, 259));
  for (const char* key : {"/LANG=", "-LANG="}) {
    const auto pos = upper.find(key);
    if (pos == std::string::npos) continue;
    if (upper.size() - pos >= 9) return upper.substr(pos + 6, 3);
    return {};
  }
  return {};
}

}  // namespace

void StartRunLogWhenAsked(int argc, char** argv) {
  bool asked = false;
  ForEachOption(JoinCommandLine(argc, argv, 1), [&](const std::string& opt) { asked = asked || EqualsNoCase(opt, "log"); });
  if (asked) StartRunLog();
}

namespace {

// Whether someone may be watching: not a silent run, a job run, an automation or embedding
// start, or a switch that ends without a window (registration, the type library).
bool IsInteractiveRun(const std::string& commandLine) {
  bool interactive = !LooksLikeJobRun(commandLine);
  ForEachOption(commandLine, [&](const std::string& opt) {
    for (const char* quiet : {"silent", "automation", "embedding", "regserver", "unregserver"})
      if (StartsWithNoCase(opt, quiet)) interactive = false;
    if (EqualsNoCase(opt, "TypeLib")) interactive = false;
  });
  return interactive;
}

// Whether the command line asks for work that needs no window: to print the labels it names (the
// switch with a file after it) or to run a job file.
bool AsksToPrint(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  for (size_t i = 1; i + 1 < arguments.size(); ++i)
    if (EqualsNoCase(arguments[i], "-p") || EqualsNoCase(arguments[i], "/p")) return true;
  return NamesFileOfKind(arguments, {".job"});
}

// A job switch (-x, -i) with a folder where the job file should be: said as it is, before any
// window is looked for. True when it was said.
bool JobSwitchNamesAFolder(int argc, char** argv) {
  bool jobSwitch = false;
  for (int i = 1; i < argc; ++i)
    for (const char* s : {"-x", "/x", "-i", "/i"})
      if (argv[i] != nullptr && EqualsNoCase(argv[i], s)) jobSwitch = true;
  if (!jobSwitch) return false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] == '-' || !NamesAnyFile({std::string(), argv[i]})) continue;
    std::error_code ec;
    if (!std::filesystem::is_directory(argv[i], ec)) continue;
    std::fprintf(stderr, "kadro: %s: the job file is a folder, not a file of job commands.\n", argv[i]);
    return true;
  }
  return false;
}

// The display: GTK for an interactive run when a display opens; KADRO_BACKEND=headless or gtk
// decides instead when set. Answers false when the run wants the design window and no display
// opens: without one there is nothing it could do.
bool ChooseWindowBackend(int argc, char** argv) {
  const std::string commandLine = JoinCommandLine(argc, argv, 1);
  const char* choice = std::getenv("KADRO_BACKEND");
  if (choice && EqualsNoCase(choice, "headless")) return true;
  const bool forced = choice && EqualsNoCase(choice, "gtk");
  if (!forced && !IsInteractiveRun(commandLine)) return true;
  if (InstallGtkBackend()) return true;
  if (forced) {
    std::fprintf(stderr, "kadro: no display for KADRO_BACKEND=gtk\n");
    return true;
  }
  if (AsksToPrint(argc, argv)) return true;
  std::fprintf(stderr,
               "kadro: no display to show the design window on (DISPLAY is not set, or it cannot be opened).\n"
               "Without one, print labels with -p, run a job file with -x, or drive kadro with kadro-auto.\n");
  return false;
}

std::unique_ptr<TApplication> MakeApplication(TOcRegistrar& registrar) {
  return std::make_unique<kadroApp>(&registrar);
}

// The quick-print dialog asks no one in a run that nobody watches: a job run, a silent start, an
// automation launch, or while an automation or job command works (it answers from its request).
void InstallUnattendedPrintDialog() {
  kadro::platform::QuickPrintDialogServer::SetUnattended(NobodyWatches);
}

}  // namespace

int AppMain(int argc, char** argv) {
  // First of all: a crash from here on leaves a report in the temporary folder, and a fresh
  // program started with the switch below shows the closing box.
  kadro::platform::InstallCrashFilter(kadro::platform::TempDir(), kadro::platform::ProgramFile(), kCrashBoxSwitch,
                                      FormatVersionText(HINSTANCE{}, 0));
  // A file size limit (ulimit -f) makes a write fail with EFBIG, which every writer handles as a
  // full disk (the old file kept, no temporary left, whole pages only), instead of ending the
  // program in the middle of a save or a page.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader that went away (the pager standard error was piped to, a printer port that is a
  // pipe, a client of a socket) makes a write fail with EPIPE, handled where it is written;
  // by default the signal would end the program at once, its window gone without a word.
  std::signal(SIGPIPE, SIG_IGN);
  if (JobSwitchNamesAFolder(argc, argv)) return 1;
  if (!ChooseWindowBackend(argc, argv)) return 1;
  // A program without a display shows its messages on standard error and in the run log,
  // unless whoever runs it installed a display of its own.
  if (!GetWindowBackend().HasDisplay() && !HasMessageBoxDisplay()) InstallHeadlessMessageDisplay();
  // Printer DCs made by name reach the declared printers' drivers from here on.
  kadro::platform::InstallPrintDriverFactory();
  if (argc == 2 && argv[1] && std::string(argv[1]) == kCrashBoxSwitch) {
    kadro::platform::MessageBox(0, kadro::platform::kCrashMessageText, kadro::platform::kCrashMessageCaption, MB_OK);
    return 0;
  }

  // Nothing registers for a restart: the system restarts no program after an update.
  ProgramPath = argc > 0 && argv[0] ? std::string(argv[0]).substr(0, 259) : std::string();
  const std::string commandLine = JoinCommandLine(argc, argv, 1);

  ForEachOption(commandLine, [](const std::string& opt) {
    if (StartsWithNoCase(opt, "unregserver") || StartsWithNoCase(opt, "regserver")) RegistrationSwitch = true;
  });

  try {
    // The settings read and written before the application runs go to the hive files in one
    // write; the batch ends before the message loop, so the running program writes at once.
    std::optional<kadro::platform::RegistryBatch> settingsBeforeRun(std::in_place);
    bool unregisterAsked = false;
    ForEachOption(commandLine, [&](const std::string& opt) {
      AutomationStart = false;
      if (StartsWithNoCase(opt, "automation") || StartsWithNoCase(opt, "embedding")) {
        DeskTop.AutomationLaunch = true;
        DeskTop.UnattendedStart = true;
        AutomationStart = true;
      }
      if (StartsWithNoCase(opt, "unregserver")) unregisterAsked = true;
    });
    StartRunLogWhenAsked(argc, argv);

    if (AutomationStart) ReadLanguageList();

    MachineKeyWritable = kadro::platform::IsMachineHiveWritable();
    MachineKeyReadOnly = !MachineKeyWritable;

    SingleUse = false;
    if (!unregisterAsked) {
      TRegProfile special("Special", false, false);
      SingleUse = special.GetInt("SingleUse", 0) != 0;
      WriteRunLog(".SingleUse Registered\r\n");
    }
    {
      // How long one database query may run before it is ended (seconds; 0: no limit).
      TRegProfile database("Database", false, false);
      kadro::platform::dbengine::SetQueryTimeLimit(std::chrono::seconds(database.GetInt("QueryTimeLimit", 30)));
    }
    if (SingleUse) {
      AppRegInfo.Set("usage", "1");
      WriteRunLog(".SingleUse Written\r\n");
    }

    Registrar = std::make_unique<TOcRegistrar>(AppRegInfo, MakeApplication, commandLine, DocumentTemplates());

    if (Registrar->IsUnregisterRequested()) {
      if (RegistrationSwitch) UnRegisterInfo();
      WriteRunLog(".UnRegisterInfo called\r\n");
    }
    if (Registrar->IsRegisterRequested()) {
      if (RegistrationSwitch) RegisterInfo();
      WriteRunLog(".RegisterInfo called\r\n");
    }
    if (Registrar->IsOptionSet(TOcRegistrar::amTypeLib)) {
      // The type library in readable form: every class with its members, ids and types.
      MakeAutomationClasses();
      std::ostringstream text;
      TAutoClass::WriteTypeLibrary(text);
      std::fputs(text.str().c_str(), stdout);
    }
    if (Registrar->AnyRegOption()) return 0;
    if (Registrar->IsEmbedding()) DeskTop.UnattendedStart = true;

    ProgramArguments.clear();
    for (int i = 0; i < argc; ++i) ProgramArguments.push_back(argv[i] ? argv[i] : "");
    WriteRunLog(".Arguments added\r\n");

    ForEachOption(commandLine, [](const std::string& opt) {
      if (StartsWithNoCase(opt, "silent")) {
        DeskTop.UnattendedStart = true;
        SilentSwitch = true;
      }
      if (opt == "nokadro") NoKadroDriver = true;
    });

    CommandLineLanguage.clear();
    if (LooksLikeJobRun(commandLine)) DeskTop.UnattendedStart = true;
    CommandLineLanguage = LanguageFromCommandLine(commandLine);

    WriteRunLog(".CommandLine pre-processed\r\n");
    InstallUnattendedPrintDialog();
    settingsBeforeRun.reset();
    return Registrar->Run();
  } catch (const xmsg& e) {
    kadro::platform::MessageBox(0, e.why(), "Exception", MB_OK);
    return -1;
  }
}

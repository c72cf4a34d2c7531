// The second pass over the command line, run once the main window, the MDI client and the
// document manager exist: job files, label files to open, the print switch.
#include "app/kadroApp.h"
#include "labelfile/kadroDocManager.h"

#include "app/JobFileRunner.h"
#include "app/JobLabelDocuments.h"
#include "app/ModuleRegistration.h"
#include "app/StartFlags.h"
#include "app/TOpenWizard.h"
#include "app/ToolbarCalls.h"
#include "designwin/TKadroFrame.h"
#include "printrun/PrintTarget.h"
#include "printrun/TPrintRunner.h"
#include "label/TLabel.h"
#include "label/TLabelDocument.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/SessionEnd.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/TXOwl.h"
#include "services/DownloaderCheck.h"
#include "services/CommandIds.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/MessageIds.h"
#include "services/ReportCount.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TKadroProfile.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

bool Contains(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (text.find(w) != std::string::npos) return true;
  return false;
}

// Whether the command line holds the switch as an option of its own ("-unregister",
// "/UnRegister..."), compared over the length of the word in any letter case.
bool HasOptionStartingWith(const std::string& word) {
  for (size_t i = 1; i < ProgramArguments.size(); ++i) {
    const std::string& a = ProgramArguments[i];
    if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && kadro::platform::StartsWithNoCase(a.substr(1), word))
      return true;
  }
  return false;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// An unquoted path with blanks arrives split at its blanks: when argument i is no file of its own, the
// text from an earlier argument to the end of argument i is tried, as the command line holds it.
std::string RebuildSplitName(const std::string& commandLine, size_t i) {
  const std::string& arg = ProgramArguments[i];
  if (IsFile(arg)) return arg;
  const size_t end = commandLine.find(arg);
  if (end == std::string::npos) return arg;
  for (size_t j = i - 1; j >= 1; --j) {
    const size_t start = commandLine.find(ProgramArguments[j]);
    if (start == std::string::npos || start > end) break;
    const std::string joined = commandLine.substr(start, end + arg.size() - start);
    if (IsFile(joined)) return joined;
  }
  return arg;
}

// A file named on the command line is kept by its full path: the window, the recent files and the
// copy kept at the session's end then name it wherever the program is started next.
std::string FullPathOf(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(name, ec);
  return ec ? name : full.lexically_normal().string();
}

bool HasKnownExtension(const std::string& arg) {
  return Contains(arg, {".lbl", ".LBL", ".lbt", ".LBT", ".stk", ".STK", ".job", ".JOB"});
}

// Whether argument i begins a name that arrived split at its blanks: with later arguments it
// names a file (or a label without its extension).
bool BeginsSplitName(const std::string& commandLine, size_t i) {
  const size_t start = commandLine.find(ProgramArguments[i]);
  if (start == std::string::npos) return false;
  for (size_t k = i + 1; k < ProgramArguments.size(); ++k) {
    const size_t at = commandLine.find(ProgramArguments[k], start);
    if (at == std::string::npos) return false;
    const std::string joined = commandLine.substr(start, at + ProgramArguments[k].size() - start);
    if (IsFile(joined) || IsFile(joined + ".lbl")) return true;
  }
  return false;
}

// A label named as it was saved, without its extension ("kadro shelf/price"), is the ".lbl" file
// of that name; such an argument is given its extension, so that the label opens as any other.
// A name of nothing at all is reported as not found, instead of being passed over.
void CompleteLabelNames(const std::string& commandLine) {
  for (size_t i = 1; i < ProgramArguments.size(); ++i) {
    std::string& arg = ProgramArguments[i];
    if (!NamesAnyFile({std::string(), arg}) || HasKnownExtension(arg) || IsFile(arg)) continue;
    if (IsFile(arg + ".lbl")) {
      arg += ".lbl";
    } else if (std::error_code ec; !std::filesystem::exists(arg, ec) && !BeginsSplitName(commandLine, i) &&
               (i == 1 || !BeginsSplitName(commandLine, i - 1))) {
      ReportError(nullptr, Msg::FileNotFound, nullptr, arg.c_str());
      JobRunFailed = true;
    }
  }
}

// With the print switch, a name of something that is there but no label (a folder, a device, a
// text file) prints nothing: the run says so and fails instead of ending as if it had printed.
void ReportNamesThatAreNoLabels(const std::string& commandLine) {
  for (size_t i = 1; i < ProgramArguments.size(); ++i) {
    const std::string& arg = ProgramArguments[i];
    std::error_code ec;
    if (!NamesAnyFile({std::string(), arg}) || HasKnownExtension(arg) || !std::filesystem::exists(arg, ec)) continue;
    // A piece of a name that arrived split at its blanks is no name of its own.
    if (BeginsSplitName(commandLine, i) || (i > 1 && BeginsSplitName(commandLine, i - 1))) continue;
    const char* why = std::filesystem::is_directory(arg, ec) ? "It is a folder, not a label file." : "The file is not a label.";
    ExtKadroError().Add(TKadroContents(why), TKadroContents(""));
    ReportError(nullptr, Msg::LabelFileCannotBeOpened, nullptr, arg.c_str());
    JobRunFailed = true;
  }
}

// A label file named on the command line that did not open: a name of nothing is not found, a
// file that is there cannot be read.
void ReportLabelNotOpened(const std::string& name) {
  std::error_code ec;
  const bool there = std::filesystem::exists(name, ec);
  ReportError(nullptr, there ? Msg::LabelFileCannotBeOpened : Msg::FileNotFound, nullptr, name.c_str());
  JobRunFailed = true;
}

// Documents the system closed with the program come back from their temporary copies under their
// own paths, modified as they were; the copies and the restart file go in every case.
void RecoverClosedDocuments(TDocManager* manager) {
  const std::string file = (std::filesystem::path(DeskTop.SystemDir) / "RestartManager.ini").string();
  RestartRecoveryActive = TKadroProfile("GENERAL", file).GetInt("WasRMClosed", 0) != 0;
  if (RestartRecoveryActive && manager != nullptr) {
    const TKadroProfile files("FILES", file);
    const int count = std::clamp(files.GetInt("nFiles", 0), 0, 1000);
    for (int n = 1; n <= count; ++n) {
      const std::string number = std::to_string(n);
      const std::string orig = files.ReadString(("FileOrig" + number).c_str()).substr(0, 255);
      const std::string temp = files.ReadString(("FileTemp" + number).c_str()).substr(0, 255);
      const bool dirty = files.GetInt(("FileDirty" + number).c_str(), 0) != 0;
      if (!temp.empty() && manager->MatchTemplate(temp) != nullptr) OpenRecoveredLabelDocument(*manager, temp, orig, dirty);
      std::error_code ec;
      if (!temp.empty()) std::filesystem::remove(temp, ec);
    }
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

}  // namespace

TJobFileRunner* kadroApp::GetJobRunner() {
  if (!jobRunner_) jobRunner_ = std::make_unique<TJobFileRunner>(GetDocManager());
  return jobRunner_.get();
}

bool kadroApp::RunJobFile(const std::string& path, int mode) {
  TJobFileRunner* runner = GetJobRunner();
  runner->QuitEndsProgram = !AutomationStart;
  const bool ok = runner->RunJobFile(path, mode);
  if (const int signal = std::exchange(runner->StopSignal, 0); signal != 0) {
    // Stopped from outside: the program ends as that signal ends it when idle, the end of the
    // session keeping the open labels for a restart.
    if (TFrameWindow* main = GetMainWindow()) {
      if (signal == SIGTERM || signal == SIGHUP) kadro::platform::DeliverSessionEnd(*main);
      else main->PostMessage(WM_CLOSE);
    }
    runner->QuitRequested = false;
    return ok;
  }
  if (runner->QuitRequested) {
    runner->QuitRequested = false;
    if (TFrameWindow* main = GetMainWindow()) main->PostMessage(WM_CLOSE);
  }
  return ok;
}

bool kadroApp::RunJobCommand(int mode, const std::u16string& line, bool oemFlag) {
  return GetJobRunner()->RunJobCommand(mode, line, oemFlag);
}

void kadroApp::HideUnofferedCommands() {
  auto* frame = dynamic_cast<TKadroFrame*>(GetMainWindow());
  if (DeskTop.UnattendedStart || frame == nullptr) return;
  // The two commands of the design window that this program leaves out, and the font download
  // where its server is not installed.
  frame->HiddenCommands.push_back(744);
  frame->HiddenCommands.push_back(748);
  if (!IsDownloaderRegistered()) frame->HiddenCommands.push_back(198);
  BarsHideCommands(frame->HiddenCommands.data(), static_cast<int>(frame->HiddenCommands.size()));
  BarsUpdateBarPositions(0);
  frame->Invalidate();
  frame->UpdateWindow();
}

std::vector<kadroDocument*> kadroApp::OpenNamedLabels(const std::string& text) {
  std::vector<kadroDocument*> opened;
  if (GetDocManager() == nullptr) return opened;
  for (size_t i = 1; i < ProgramArguments.size(); ++i) {
    if (!Contains(ProgramArguments[i], {".lbl", ".LBL", ".lbt", ".LBT"})) continue;
    const std::string name = FullPathOf(RebuildSplitName(text, i));
    kadroDocument* doc = FindLabelDocument(*GetDocManager(), name);
    const long reportsBefore = ReportsMade();
    LabelOpenCancelled = false;
    if (doc == nullptr) doc = OpenLabelDocument(*GetDocManager(), name);
    if (doc == nullptr) {
      // The list stops at a file that cannot be opened. An open that said why (a printer that
      // cannot be prepared, a file that is no label), or that the user called off, is not
      // followed by a report.
      if (ReportsMade() == reportsBefore && !std::exchange(LabelOpenCancelled, false)) ReportLabelNotOpened(name);
      JobRunFailed = true;
      break;
    }
    opened.push_back(doc);
    // Opened for the user (from the file manager or a shell), the label joins the recent files
    // as File Open's would; an unattended run leaves the list alone.
    AddToRecentFiles(doc->OpenedFilePath().IsEmpty() ? doc->GetDocPath() : doc->OpenedFilePath().Narrow());
  }
  return opened;
}

void kadroApp::OpenNamedStocks(const std::string& text) {
  auto* manager = dynamic_cast<kadroDocManager*>(GetDocManager());
  if (manager == nullptr) return;
  for (size_t i = 1; i < ProgramArguments.size(); ++i) {
    if (!Contains(ProgramArguments[i], {".stk", ".STK"})) continue;
    const std::string name = FullPathOf(RebuildSplitName(text, i));
    // One message for a stock that does not open: the reader's own, which says why, with the
    // file's name under it; else the one below. The open road's general "could not be opened"
    // after the reader's message is not said as well.
    std::error_code ec;
    TDocument* stock = nullptr;
    const long reportsBefore = ReportsMade();
    if (std::filesystem::exists(name, ec)) {
      ExtKadroError().Add(TKadroContents(name), TKadroContents("Command line"));
      const bool keptSuppression = std::exchange(SuppressOpenFailureMessage, true);
      stock = manager->OpenFile(name);
      SuppressOpenFailureMessage = keptSuppression;
      ExtKadroError().Clear();
    }
    if (stock == nullptr) {
      if (ReportsMade() == reportsBefore) ReportLabelNotOpened(name);
      JobRunFailed = true;
      break;
    }
  }
}

void kadroApp::PrintNamedLabels(const std::vector<kadroDocument*>& opened) {
  // Somebody at the program: the print command of the label in front, as from the menu, with its
  // dialog (how many labels, copies, the prompted values).
  if (GetWindowBackend().HasDisplay() && !DeskTop.UnattendedStart && !AutomationStart) {
    if (TFrameWindow* main = GetMainWindow()) main->PostMessage(WM_COMMAND, Cmd::Print, 0);
    return;
  }
  // Nobody to answer a dialog: one label of each label opened, printed at once. A printer whose
  // port is a file keeps every label's job: the labels after the first are added to the file (a
  // label printer takes one job after another; a PDF becomes one document of all the labels).
  std::vector<std::string> portsWritten;
  for (kadroDocument* doc : opened) {
    TKadroPrinter& printer = doc->GetLabel()->GetPrinter();
    const std::string& port = printer.GetPort();
    std::string output;
    if (!port.empty() && port.front() == '/' && port.rfind("/dev/", 0) != 0) {
      if (std::find(portsWritten.begin(), portsWritten.end(), port) != portsWritten.end())
        output = FormatPrintTarget(port, true);
      else
        portsWritten.push_back(port);
    }
    printer.SetUnattended(true);
    try {
      TPrintRunner::Program().PrintWithOptions(1, 0, 1, 1, output.empty() ? nullptr : output.c_str(), RunPrint, doc,
                                               std::string());
    } catch (const TXOwl& e) {
      if (e.ResId() != 0) ReportError(nullptr, static_cast<int>(e.ResId()));
      JobRunFailed = true;
    }
    printer.SetUnattended(false);
  }
}

void kadroApp::CmProcessCommandLine() {
  // Commands the toolbars do not offer in this installation.
  HideUnofferedCommands();
  std::string text;
  for (size_t i = 1; i < ProgramArguments.size(); ++i) text += (i > 1 ? " " : "") + ProgramArguments[i];
  // An unregistration request does nothing else; with a registration switch the registrar did
  // not take as its own ("-RegServerX"), it undoes the registration here.
  if (HasOptionStartingWith("unregister")) {
    if (RegistrationSwitch) UnRegisterInfo();
    return;
  }
  if (RegistrationSwitch) RegisterInfo();
  // The system that ended the session does not start us again with the switch: a restart file
  // left behind by that ending is taken at the next interactive start as well.
  const bool restart = text.find("/restartmanager") != std::string::npos ||
                       (!AutomationStart && !SilentSwitch &&
                        kadro::platform::FileExists(kadro::platform::JoinPath(DeskTop.SystemDir, "RestartManager.ini")));
  // The print switch wants its trailing blank: "-p" at the very end prints nothing.
  const bool print = Contains(text, {"-p ", "-P ", "/p ", "/P "});
  if (restart) RecoverClosedDocuments(GetDocManager());
  CompleteLabelNames(text);
  if (print) ReportNamesThatAreNoLabels(text);
  text.clear();
  for (size_t i = 1; i < ProgramArguments.size(); ++i) text += (i > 1 ? " " : "") + ProgramArguments[i];
  if (Contains(text, {"-i", "-I", "/i", "/I"})) JobModeSwitch = 1;
  if (Contains(text, {"-x", "-X", "/x", "/X"})) JobModeSwitch = 2;
  // The files named: the first kind found is taken, the others are left (a job file and a label
  // together run the job only; labels and stocks together open the labels).
  std::vector<kadroDocument*> opened;
  bool dde = false;
  if (Contains(text, {".job", ".JOB"})) {
    // The first job file; later arguments are not looked at.
    for (size_t i = 1; i < ProgramArguments.size(); ++i) {
      if (!Contains(ProgramArguments[i], {".job", ".JOB"})) continue;
      RunJobFile(ProgramArguments[i], 1);
      break;
    }
    if (JobModeSwitch > 0)
      if (TFrameWindow* main = GetMainWindow()) main->PostMessage(WM_CLOSE);
  } else if (Contains(text, {".lbl", ".LBL", ".lbt", ".LBT"})) {
    opened = OpenNamedLabels(text);
  } else if (Contains(text, {".stk", ".STK"})) {
    OpenNamedStocks(text);
  } else {
    dde = Contains(text, {"/dde", "/DDE"});
  }
  if (print) PrintNamedLabels(opened);
  // Nothing open, somebody at the display, and nobody started it for another program: the
  // open wizard offers a new label, a recent file or another file, unless the user turned it off
  // with its "show at start" box.
  const bool nothingOpen = (client_ == nullptr || client_->GetMDIChildren().empty()) &&
                           (GetDocManager() == nullptr || GetDocManager()->GetDocuments().empty());
  if (!dde && nothingOpen && !DeskTop.UnattendedStart && !AutomationStart && GetWindowBackend().HasDisplay() &&
      (DeskTop.WizardUsage & TDeskTop::WizardOpen) != 0) {
    TOpenWizard wizard(GetMainWindow());
    if (wizard.Execute() == IDOK) {
      TFrameWindow* main = GetMainWindow();
      const int result = wizard.OpenWizardResult;
      if ((result == TOpenWizard::NewFileCommand || result == TOpenWizard::OpenFileCommand) && main != nullptr) {
        main->PostMessage(WM_COMMAND, static_cast<WPARAM>(result), 0);
      } else if (result == TOpenWizard::OpenChosenCommand) {
        // A recent file opens as a dropped one does; one that cannot be opened is reported.
        std::vector<TFileDrop> files;
        if (Contains(wizard.ChosenPath, {".lbl", ".LBL"}))
          files.push_back(TFileDrop{wizard.ChosenPath, POINT{0, 0}, true, programModule_.get()});
        OpenFiles(files);
      }
    }
  }
}

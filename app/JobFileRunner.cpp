#include "app/JobFileRunner.h"

#include "app/JobLabelDocuments.h"
#include "app/TImporter.h"
#include "label/TExportDef.h"
#include "label/TLabel.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/ConfinedFiles.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/OutputFailure.h"
#include "platform/core/StopSignals.h"
#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "printrun/JobCommand.h"
#include "printrun/PrintCounts.h"
#include "printrun/PrintTarget.h"
#include "printrun/TAutoPreviewData.h"
#include "printrun/TPrintRunner.h"
#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/ReportCount.h"
#include "services/JobState.h"
#include "services/MessageIds.h"
#include "services/ReferencedFiles.h"
#include "services/RunLog.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TRegProfile.h"
#include "variables/TVar.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A LABEL line that could not open its file says which file and why, and fails.
bool NotOpened(const std::string& name, const char* why) {
  ExtKadroError().Add(TKadroContents(why), TKadroContents(""));
  ReportError(nullptr, Msg::LabelFileCannotBeOpened, nullptr, name.c_str());
  return false;
}

// Message ids of the runner.
constexpr int kJobFileUnreadable = 1136;
constexpr int kJobSyntaxMessage = 1137;
constexpr int kJobBadSetValue = 1138;
constexpr int kJobPathNotAllowed = 1139;
constexpr int kJobNoLabel = 1141;
constexpr int kJobFileRefused = 1143;
constexpr int kJobStopped = 1145;
constexpr int kJobStoppedAtLine = 1146;
constexpr int kJobPortIsJobFile = 1147;
constexpr int kJobSessionOpen = 1275;
constexpr int kJobNoSession = 1276;
constexpr int kJobPrinterNotFound = 1289;
constexpr int kJobStoreNumber = 1574;
constexpr int kJobImportFailed = 1144;
constexpr int kJobQuantityUnreadable = 1277;
constexpr int kJobQuitRefused = 5506;
constexpr int kJobVariableDetail = 15019;
constexpr int kJobPrinterNoSettings = 32742;
constexpr int kJobExportFailed = 40001;

// A code-page or UTF-8 line is read up to this many bytes; the rest is the next line.
constexpr size_t kJobLineBytes = 4299;

std::string LowerPath(const std::string& path) { return kadro::platform::ToLowerAscii(path); }

// The name a LABEL command opens: ".lbl" added unless the name holds ".lbl" or ".lbt".
std::string LabelFileName(const std::string& name) {
  const std::string lower = LowerPath(name);
  if (lower.find(".lbl") != std::string::npos || lower.find(".lbt") != std::string::npos) return name;
  return name + ".lbl";
}

// Whether the line carries an identification or credentials that no log may show.
bool IsPrivateLine(const std::u16string& line) {
  std::u16string upper;
  for (char16_t c : line) upper.push_back(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
  const size_t start = upper.find_first_not_of(u" \t[");
  if (start == std::u16string::npos) return false;
  return upper.compare(start, 5, u"LOGIN") == 0 || upper.compare(start, 8, u"USERNAME") == 0 ||
         upper.find(u"PASSWORD") != std::u16string::npos;
}

// Reads the job file's lines into wide text. False when the file cannot be opened or is too
// large.
bool ReadJobLines(const std::string& path, std::vector<std::u16string>& lines) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size > static_cast<uintmax_t>(kJobFileSizeLimit)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  SplitJobText(bytes, lines);
  return true;
}

// A run that broke off because a file of it could not be written says which and why.
void AddOutputFailureDetail() {
  const std::string cause = kadro::platform::TakeOutputFailure();
  if (!cause.empty()) ExtKadroError().Add(TKadroContents(cause), TKadroContents(""));
}

// A printer the job names that gives no settings: its name, and why, so that the report says
// more than that the print did not happen.
void AddNoSettingsDetail(const std::string& printer) {
  ExtKadroError().Add(TKadroContents(printer), TKadroContents(""));
  std::string listed;
  const int why = FindPrinterByNameOrPort(printer, listed) ? Msg::PrinterGivesNoSettings
                  : listed.empty()                         ? Msg::NoInstalledPrinterName
                                                           : Msg::PrinterCannotUsed;
  ExtKadroError().AddEntry(why, TKadroContents());
}

// A line as a message shows it: a line with a login, a user name or a password shows only its
// keyword, and a NUL character (which would end the text) is shown by name.
std::string ShownLine(const std::u16string& line) {
  std::string shown = kadro::platform::Utf16ToUtf8(line);
  if (IsPrivateLine(line)) return shown.substr(0, shown.find_first_of(" \t=,", shown.find_first_not_of(" \t["))) + " ...";
  for (size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at)) shown.replace(at, 1, "<NUL>");
  return shown;
}

bool IsBlank(const std::u16string& line) {
  for (char16_t c : line)
    if (c != u' ' && c != u'\t' && c != u'\r') return false;
  return true;
}

}  // namespace

void SplitJobText(const std::string& bytes, std::vector<std::u16string>& lines) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    // UTF-16, low byte first: a line ends after its line feed; a carriage return before one is
    // dropped, and one on its own ends the line as a line feed would.
    std::u16string line;
    bool comment = false;  // the line being cut is a comment: so is every piece of it
    const auto at = [&bytes](size_t i) {
      return static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    };
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      char16_t c = at(i);
      if (c == u'\r') {
        if (i + 3 < bytes.size() && at(i + 2) == u'\n') continue;
        c = u'\n';
      }
      if (line.empty() && comment) line.push_back(u';');
      line.push_back(c);
      if (c == u'\n' || line.size() >= kJobLineBytes) {
        comment = c != u'\n' && line.front() == u';';
        lines.push_back(std::move(line));
        line.clear();
      }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return;
  }
  size_t pos = 0;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  // Without a byte-order mark the text is in the system code page, which is UTF-8 here.
  bool comment = false;
  while (pos < bytes.size()) {
    // A line ends at a line feed, a carriage return and line feed, or a carriage return alone (a
    // file from a system that ends lines so must not read as one line).
    size_t end = bytes.find_first_of("\r\n", pos);
    bool loneReturn = false;
    if (end != std::string::npos && bytes[end] == '\r') {
      if (end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
      else loneReturn = true;
    }
    end = end == std::string::npos ? bytes.size() : end + 1;
    if (end - pos > kJobLineBytes) end = pos + std::string(kadro::platform::CutUtf8(std::string_view(bytes).substr(pos), kJobLineBytes)).size();
    if (end == pos) end = pos + 1;
    std::string line = bytes.substr(pos, end - pos);
    if (loneReturn && line.back() == '\r') line.back() = '\n';
    // The rest of a cut line is the next line, as peers expect; but the rest of a cut comment
    // stays a comment, so that a long comment cannot carry a command.
    const bool cut = line.back() != '\n';
    if (comment) line.insert(0, ";");
    comment = cut && line.front() == ';';
    // Text mode: a CR LF ending reads as LF.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.erase(line.size() - 2, 1);
    lines.push_back(kadro::platform::Utf8ToUtf16(line));
    pos = end;
  }
}

std::vector<std::string> TJobFileRunner::AllowedFolders() const {
  std::vector<std::string> folders;
  TRegProfile desktop("DESKTOP", true, true);
  const std::string setting = desktop.GetString("Job File Folders", "");
  size_t start = 0;
  while (start <= setting.size()) {
    size_t end = setting.find(';', start);
    if (end == std::string::npos) end = setting.size();
    if (end > start) folders.push_back(setting.substr(start, end - start));
    start = end + 1;
  }
  if (!folders.empty()) return folders;
  if (!jobFolder_.empty()) folders.push_back(jobFolder_);
  if (!DeskTop.LabelsDir.empty()) folders.push_back(DeskTop.LabelsDir);
  return folders;
}

bool TJobFileRunner::IsAllowedPath(const std::string& path) const {
  const kadro::platform::TWriteConfinement confinement(AllowedFolders());
  return confinement.Check(JobPath(path)) == kadro::platform::ConfinedCheck::Inside;
}

std::string TJobFileRunner::JobPath(const std::string& name) const {
  if (name.empty() || jobFolder_.empty() || fs::path(name).is_absolute()) return name;
  return (fs::path(jobFolder_) / name).string();
}

bool TJobFileRunner::CheckWritablePath(const std::string& path, std::string* resolved) {
  const kadro::platform::TWriteConfinement confinement(AllowedFolders());
  const kadro::platform::ConfinedCheck where = confinement.Check(JobPath(path), resolved);
  if (where == kadro::platform::ConfinedCheck::Inside) return true;
  // The path is the detail: the folders themselves are the user's own.
  ExtKadroError().Add(TKadroContents(path), TKadroContents(""));
  ReportError(nullptr, where == kadro::platform::ConfinedCheck::LinkInTheWay ? kJobFileRefused : kJobPathNotAllowed);
  return false;
}

void TJobFileRunner::ReportFileRefused(const std::string& path) {
  if (JobIgnoreErrors) return;
  ExtKadroError().Add(TKadroContents(path), TKadroContents(std::strerror(errno)));
  ReportError(nullptr, kJobFileRefused);
}

const std::vector<std::string>& TJobFileRunner::PrinterPortFolders() {
  if (!portFolders_) {
    portFolders_.emplace();
    for (const kadro::platform::PrinterInfo& p : kadro::platform::EnumPrinters())
      if (!p.IsCupsQueue && !p.Port.empty() && p.Port.front() == '/')
        portFolders_->push_back(fs::path(p.Port).parent_path().string());
  }
  return *portFolders_;
}

bool TJobFileRunner::RunJobFile(const std::string& path, int mode) {
  JobPort.clear();
  portFolders_.reset();
  StopSignal = 0;
  std::vector<std::u16string> lines;
  if (!ReadJobLines(path, lines)) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) ExtKadroError().Add(TKadroContents("It is a folder."), TKadroContents(""));
    ReportError(nullptr, kJobFileUnreadable, nullptr, path.c_str());
    JobRunFailed = true;
    return false;
  }
  std::error_code ec;
  jobFolder_ = fs::absolute(fs::path(path), ec).parent_path().string();
  jobFile_ = path;
  JobFileRunning = true;
  bool ok = true;
  // SIGTERM, SIGHUP and SIGINT end the job after the line (and the page) under way.
  const kadro::platform::TStopSignals stopSignals;
  size_t lineNumber = 0;
  for (std::u16string& line : lines) {
    ++lineNumber;
    if (!line.empty() && line.back() == u'\n') line.pop_back();
    if (line.empty() || IsBlank(line) || line.front() == u';') continue;
    const long reportsBefore = ReportsMade();
    const bool goOn = RunJobCommand(mode, line, true);
    if (kadro::platform::StopRequested()) {
      if (JobSessionActive) {
        EndSessionAfterFailure();
        JobSessionActive = false;
      }
      // Said even when errors are ignored: the job did less than it was asked.
      ReportError(nullptr, kJobStopped);
      StopSignal = kadro::platform::TakeStopRequest();
      ok = false;
      lastStopPlanned_ = false;
      break;
    }
    if (goOn) continue;
    // A line that failed without a word (its errors were ignored) still says that the job
    // stopped there: an exit code alone does not tell the user which line to look at.
    if (!lastStopPlanned_ && !QuitRequested && ReportsMade() == reportsBefore) {
      ExtKadroError().Add(TKadroContents("Line " + std::to_string(lineNumber) + ": " + ShownLine(line)), TKadroContents(""));
      if (JobIgnoreErrors)
        ExtKadroError().Add(TKadroContents("Errors are ignored (IGNOREERROR ON): the line's own message is not shown."),
                            TKadroContents(""));
      ReportError(nullptr, kJobStoppedAtLine);
    }
    // A failed line ends the file and any session it left open.
    if (JobSessionActive) {
      EndSessionAfterFailure();
      JobSessionActive = false;
    }
    ok = false;
    break;
  }
  JobFileRunning = false;
  jobFolder_.clear();
  jobFile_.clear();
  // A RETURN or a QUIT ends the file as planned; anything else that stopped it failed.
  if (!ok && (StopSignal != 0 || (!QuitRequested && !lastStopPlanned_))) JobRunFailed = true;
  const bool succeeded = ok || (StopSignal == 0 && (lastStopPlanned_ || QuitRequested));
  lastStopPlanned_ = false;
  return succeeded;
}

void TJobFileRunner::EndSessionAfterFailure() {
  try {
    TPrintRunner::Program().EndSession();
  } catch (const TXOwl&) {
    // The session is given up; its failure was the line's.
  }
  JobPrinting = false;
}

bool TJobFileRunner::SessionCheck() {
  if (!JobSessionActive) return true;
  ReportError(nullptr, kJobSessionOpen);
  return false;
}

bool TJobFileRunner::NoCurrentLabel() {
  if (JobDocument != nullptr) return false;
  ReportError(nullptr, kJobNoLabel);
  return true;
}

void TJobFileRunner::AdoptActiveLabel() {
  if (JobDocument != nullptr || Manager == nullptr) return;
  JobDocument = ActiveLabelDocument(*Manager);
  JobLabelOpened = false;
}

bool TJobFileRunner::CloseCurrentLabel() {
  if (JobDocument == nullptr) return true;
  if (Manager == nullptr || !CloseLabelDocument(*Manager, JobDocument)) return false;
  JobDocument = nullptr;
  return true;
}

bool TJobFileRunner::ReportSyntax(int id, const std::u16string& line) {
  if (JobReportGuard || JobIgnoreErrors) return false;
  JobReportGuard = true;
  if (id == kJobSyntaxMessage) ExtKadroError().Add(TKadroContents(ShownLine(line)), TKadroContents(""));
  ReportError(nullptr, id);
  JobReportGuard = false;
  return false;
}

bool TJobFileRunner::RunJobCommand(int mode, const std::u16string& line, bool oemFlag) {
  (void)oemFlag;  // handed on by the callers; the parser does not act on it
  if (mode == 5 || mode == 6) mode = 1;
  const bool direct = !AutoPreviewDataFile.empty() || mode == 2 || mode == 3;
  const JobCommand cmd = ParseJobCommand(line);
  // Every file the command makes is opened from the allowed folders, with no link followed; the
  // program's own temporary folder holds the pieces of a print that is added to a file. A print
  // that names no file goes to its printer's own port, which the user declared: its folder is
  // reachable too (the names a job gives are checked against the allowed folders alone).
  std::vector<std::string> writable = AllowedFolders();
  writable.push_back(kadro::platform::TempDir());
  for (const std::string& folder : PrinterPortFolders()) writable.push_back(folder);
  const kadro::platform::TWriteConfinement confinement(writable);
  switch (cmd.Code) {
    case JobCmdLabel:
      return OpenLabel(cmd.Text1, cmd.Text2);
    case JobCmdSet: {
      if (NoCurrentLabel()) return false;
      const int r = JobDocument->GetLabel()->SetVariableValue(cmd.Text1, kadro::platform::Utf16ToUtf8(cmd.WideValue),
                                                              cmd.Number1, cmd.Number2);
      if (r == 0 || JobIgnoreErrors) return true;
      ExtKadroError().AddEntry(kJobVariableDetail, TKadroContents("VarName=" + cmd.Text1));
      ReportError(nullptr, r);
      return false;
    }
    case JobCmdPrint:
    case JobCmdSessionPrint:
      if (cmd.QuantityUnreadable) {
        if (!JobIgnoreErrors) ReportError(nullptr, kJobQuantityUnreadable);
        return false;
      }
      if (cmd.Code == JobCmdSessionPrint) return SessionPrint(mode, cmd, direct);
      return Print(mode, cmd, direct);
    case JobCmdQuit:
      if (!SessionCheck()) return false;
      if (AutomationStart || !QuitEndsProgram) return lastStopPlanned_ = true, false;
      if (DeskTop.UnattendedStart || mode == 1) {
        QuitRequested = true;
        return false;
      }
      ReportError(nullptr, kJobQuitRefused);
      return false;
    case JobCmdReturn:
      if (!SessionCheck()) return false;
      lastStopPlanned_ = true;
      return false;
    case JobCmdPort:
      if (!SessionCheck()) return false;
      if (mode == 3) return true;
      if (cmd.Text1.empty()) {
        JobPort.clear();
        return true;
      }
      {
        // Checked as the print will read it: the file without its quotes and option words, and
        // kept resolved, so what was checked is what is written.
        const TPrintTarget target = ParsePrintTarget(cmd.Text1.c_str());
        std::string resolved;
        if (!CheckWritablePath(target.File, &resolved)) return false;
        // A folder cannot take the print; found now, the job prints nothing to find it out.
        std::error_code ec;
        if (fs::is_directory(resolved, ec)) {
          errno = EISDIR;
          ReportFileRefused(resolved);
          return false;
        }
        if (PortOverwritesJobFiles(resolved)) return false;
        JobPort = FormatPrintTarget(resolved, target.Append);
      }
      return true;
    case JobCmdFileClose:
      if (!SessionCheck()) return false;
      if (JobPrinting) {
        JobClosePending = true;
        return true;
      }
      if (JobDocument != nullptr) {
        JobLabelOpened = false;
        CloseCurrentLabel();
      }
      return true;
    case JobCmdSyntaxError:
      return ReportSyntax(kJobSyntaxMessage, line);
    case JobCmdBadSetValue:
      return ReportSyntax(kJobBadSetValue, line);
    case JobCmdMessageBox:
      kadro::platform::MessageBox(0, cmd.Text1, cmd.Text2, MB_OK);
      return true;
    case JobCmdDeleteFile: {
      std::string path;
      if (!CheckWritablePath(cmd.Text1, &path)) return false;
      // A file that is not there is no failure; a folder is never deleted.
      if (kadro::platform::RemoveOutputFile(path) || errno == ENOENT) return true;
      ReportFileRefused(path);
      return false;
    }
    case JobCmdCreateFile: {
      std::string path;
      if (!CheckWritablePath(cmd.Text1, &path)) return false;
      // Made only when it is not there: an existing file (or a link) is left as it is.
      static constexpr char kCreatedFileText[] = "KadroLabel";
      kadro::platform::TFile made(kadro::platform::OpenOutputFile(path, kadro::platform::OutputMode::CreateNew));
      if (!made.IsOpen()) {
        if (errno == EEXIST) return true;
      } else if (made.Write(kCreatedFileText, sizeof kCreatedFileText - 1)) {
        return true;
      } else {
        const int error = errno;
        made.Close();
        kadro::platform::RemoveOutputFile(path);  // a file cut short is no file
        errno = error;
      }
      ReportFileRefused(path);
      return false;
    }
    case JobCmdLogin:
      return true;  // nothing to log in to; the value is never kept
    case JobCmdOemToAnsi:
      OemFlag = cmd.Flag != 0;
      return true;
    case JobCmdPrinter: {
      if (!SessionCheck()) return false;
      if (NoCurrentLabel()) return false;
      // A printer that is not installed is this command's error, not the label's.
      const bool hasSettings = PrinterHasDevMode(cmd.Text1);
      if (hasSettings && JobDocument->GetLabel()->Binding.SetPrinterByName(cmd.Text1)) return true;
      if (!JobIgnoreErrors) {
        if (hasSettings)
          ExtKadroError().Add(TKadroContents(cmd.Text1), TKadroContents(""));
        else
          AddNoSettingsDetail(cmd.Text1);
        ReportError(nullptr, kJobPrinterNotFound);
      }
      return false;
    }
    case JobCmdPrintJobName:
      if (!SessionCheck()) return false;
      if (mode != 3) TPrintRunner::PrintJobName = cmd.Text1;
      return true;
    case JobCmdSessionStart:
      return SessionStart(mode, direct);
    case JobCmdSessionEnd:
      return SessionEnd(direct);
    case JobCmdImportLabel:
      return ImportLabel(cmd.Text1, cmd.Text2, cmd.Number1, cmd.Number2);
    case JobCmdSetDatabase:
    case JobCmdSetTable:
    case JobCmdMissingTableName:
    case JobCmdTextQualifier:
      return true;
    case JobCmdSetPrintParam: {
      if (NoCurrentLabel()) return false;
      const int r = JobDocument->GetLabel()->Binding.SetPrintParam(cmd.Text1, cmd.Text2);
      if (r == 0) return true;
      if (!JobIgnoreErrors) ReportError(nullptr, r);
      return false;
    }
    case JobCmdExportLabel:
      return ExportLabel(cmd.Text1, cmd.Number1, cmd.Flag != 0);
    case JobCmdUserName:
      JobUserName = cmd.Text1;
      return true;
    case JobCmdWorkstation:
      JobWorkstation = cmd.Text2;
      return true;
    case JobCmdParentPrintJobId:
      ParentPrintJobId = cmd.Text3;
      return true;
    case JobCmdIgnoreError:
      JobIgnoreErrors = cmd.Flag != 0;
      return true;
    case JobCmdClearVariableValues:
      if (NoCurrentLabel()) return false;
      return JobDocument->GetLabel()->ResetVariableValues();
    default:
      return true;
  }
}

bool TJobFileRunner::OpenLabel(const std::string& text1, const std::string& printer) {
  if (!SessionCheck()) return false;
  // A bare name is looked for in the labels folder.
  std::string name = text1;
  if (text1.find('/') == std::string::npos && text1.find('\\') == std::string::npos &&
      !IsHttpPathW(kadro::platform::Utf8ToUtf16(text1)))
    name = (fs::path(DeskTop.LabelsDir) / text1).string();
  // The file library names the local file: a version query after "?" is not part of it.
  const std::string local = LabelFileName(LookUpDocFile(JobPath(name)));
  // A printer named on the line must be there before anything is opened or taken.
  if (!printer.empty() && !PrinterHasDevMode(printer)) {
    AddNoSettingsDetail(printer);
    ReportError(nullptr, kJobPrinterNoSettings);
    return false;
  }
  // A label already open keeps its values, but goes to the printer the line names.
  const auto takeOpenLabel = [&](kadroDocument* doc) {
    TLabel* label = doc->GetLabel();
    if (printer.empty() || label == nullptr || kadro::platform::ToLowerAscii(label->GetPrinter().GetDevice()) ==
                                                   kadro::platform::ToLowerAscii(printer))
      return true;
    if (label->Binding.SetPrinterByName(printer)) return true;
    ExtKadroError().Add(TKadroContents(printer), TKadroContents(""));
    ReportError(nullptr, kJobPrinterNotFound);
    return false;
  };
  // The label the job opened before goes, unless it is this one.
  if (JobLabelOpened) {
    if (JobDocument != nullptr) {
      if (JobDocument->GetDocPath().empty() || LowerPath(JobDocument->GetDocPath()) != LowerPath(local)) {
        if (CloseCurrentLabel()) JobLabelOpened = false;
      }
    } else {
      JobLabelOpened = false;
    }
    if (JobLabelOpened) return takeOpenLabel(JobDocument);
  }
  // A label the user has open already is taken as it is.
  if (Manager == nullptr) return false;
  if (kadroDocument* open = FindLabelDocument(*Manager, local)) {
    JobDocument = open;
    JobLabelOpened = false;
    return takeOpenLabel(open);
  }
  std::error_code ec;
  if (!fs::is_regular_file(local, ec)) return NotOpened(name, "The file does not exist.");
  if (!printer.empty()) ForcedPrinter = printer;
  // A file another program is still writing may open a moment later.
  OpeningLabelPath = name;
  const long reportsBefore = ReportsMade();
  kadroDocument* doc = OpenLabelDocument(*Manager, local);
  // An open that said why it failed (a printer that cannot be prepared, a file that is no label)
  // would only say it again: the line fails with that one report.
  const bool toldWhy = doc == nullptr && ReportsMade() != reportsBefore;
  if (doc == nullptr && !toldWhy) {
    WriteRunLog("...CM_LABEL Create doc fail.  Doc == NULL FileName = %s\r\n", local.c_str());
    // A file that went away while it was opened will not come back by trying again.
    const bool gone = !fs::exists(local, ec);
    if (gone) WriteRunLog("...CM_LABEL File %s does not exists. \r\n", local.c_str());
    for (int i = 0; i < 5 && doc == nullptr && !gone; ++i) {
      WriteRunLog("...CM_LABEL File %s exists. Attempting to open the file - attempt %i.\r\n", local.c_str(), i);
      doc = OpenLabelDocument(*Manager, local);
      if (doc != nullptr) {
        WriteRunLog("...CM_LABEL Atempt %i to open the file %s was a success.\r\n", i, local.c_str());
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (doc == nullptr && !gone) WriteRunLog("...CM_LABEL All attempts to open file :%s ware unsuccessful.\r\n", local.c_str());
  }
  OpeningLabelPath.clear();
  ForcedPrinter.clear();
  if (toldWhy) return false;
  // An open that stayed quiet: the job says why its line failed.
  if (doc == nullptr) return NotOpened(name, "The file is damaged or is not a label.");
  if (doc->GetLabel() == nullptr || doc->GetLabel()->IsStockLabel()) {
    CloseLabelDocument(*Manager, doc);
    return NotOpened(name, "The file holds a label stock, not a label.");
  }
  JobDocument = doc;
  doc->SetOpenedFilePath(kadro::platform::Utf8ToUtf16(name));
  JobLabelOpened = true;
  return true;
}

bool TJobFileRunner::PortOverwritesJobFiles(const std::string& file) {
  if (file.empty()) return false;
  // The same file under any name: a link, "..", another spelling of the folder.
  const auto same = [&file](const std::string& other) {
    std::error_code ec;
    return !other.empty() && fs::equivalent(file, other, ec);
  };
  const bool label = JobDocument != nullptr && same(JobDocument->GetDocPath());
  if (!same(jobFile_) && !label) return false;
  ExtKadroError().Add(TKadroContents(file), TKadroContents(""));
  ReportError(nullptr, kJobPortIsJobFile);
  return true;
}

bool TJobFileRunner::CountsInRange(const JobCommand& cmd) {
  // A count that prints nothing, or other than asked, is no success: the line fails and says
  // which count and what it may be.
  const TLabelSettings& s = JobDocument->GetLabel()->GetSettings();
  const int64_t perSheet = std::max<int64_t>(1, static_cast<int64_t>(s.WebX) * s.WebY);
  const std::string why = PrintCountsOutOfRange(JobPrintCounts(cmd), perSheet);
  if (why.empty()) return true;
  if (!JobIgnoreErrors) {
    ExtKadroError().Add(TKadroContents(why), TKadroContents(""));
    ReportError(nullptr, kPrintCountOutOfRange);
  }
  return false;
}

namespace {

// The print run a job's print makes. The runs that print at once (the menu's "printing at once",
// modes 2 and 3) print as a normal job does; only their sessions differ.
int PrintRunModeOfJob(int mode) { return mode == 2 || mode == 3 ? RunPrint : mode; }

}  // namespace

bool TJobFileRunner::Print(int mode, const JobCommand& cmd, bool) {
  if (!SessionCheck()) return false;
  AdoptActiveLabel();
  if (NoCurrentLabel()) return false;
  if (!CountsInRange(cmd)) return false;
  if (PortOverwritesJobFiles(ParsePrintTarget(JobPort.c_str()).File)) return false;
  const int quantity = cmd.Quantity, skip = cmd.Skip, copies = cmd.Copies, sets = cmd.LabelSets;
  if (TPrintRunner::QuantityVariableMissing(*JobDocument->GetLabel(), quantity)) return false;
  JobPrinting = true;
  TKadroPrinter& printer = JobDocument->GetLabel()->GetPrinter();
  printer.SetUnattended(true);
  bool failed = false;
  try {
    TPrintRunner::Program().PrintWithOptions(quantity, skip, copies, sets, JobPort.empty() ? nullptr : JobPort.c_str(),
                                             PrintRunModeOfJob(mode), JobDocument, std::string());
  } catch (const TXOwl& e) {
    failed = true;
    if (!JobIgnoreErrors && e.ResId() != 0) {
      AddOutputFailureDetail();
      ReportError(nullptr, static_cast<int>(e.ResId()));
    }
  }
  printer.SetUnattended(false);
  JobPrinting = false;
  if (failed) return false;
  if (JobClosePending) {
    JobLabelOpened = false;
    CloseCurrentLabel();
    JobClosePending = false;
  }
  return true;
}

bool TJobFileRunner::SessionStart(int mode, bool direct) {
  if (direct) return true;
  // A second start would end the first session's job with the labels it still owes unprinted:
  // refused as every other command that would change the job under an open session. The line
  // fails, and the first session ends printing what it was asked.
  if (!SessionCheck()) return false;
  if (NoCurrentLabel()) return false;
  if (PortOverwritesJobFiles(ParsePrintTarget(JobPort.c_str()).File)) return false;
  JobPrinting = true;
  try {
    TPrintRunner::Program().BeginSession(JobPort.empty() ? nullptr : JobPort.c_str(), mode, JobDocument);
  } catch (const TXOwl&) {
    JobPrinting = false;
    return false;
  }
  if (JobPrinting) JobSessionActive = true;
  return true;
}

bool TJobFileRunner::SessionPrint(int mode, const JobCommand& cmd, bool direct) {
  if (!JobSessionActive && !direct) {
    ReportError(nullptr, kJobNoSession);
    return false;
  }
  if (NoCurrentLabel()) return false;
  if (!CountsInRange(cmd)) return false;
  const int quantity = cmd.Quantity, skip = cmd.Skip;
  if (TPrintRunner::QuantityVariableMissing(*JobDocument->GetLabel(), quantity)) return false;
  try {
    if (direct)
      TPrintRunner::Program().PrintWithOptions(quantity, skip, 1, 1, nullptr, PrintRunModeOfJob(mode), JobDocument,
                                               std::string());
    else TPrintRunner::Program().SessionPrint(quantity, skip);
  } catch (const TXOwl& e) {
    if (!JobIgnoreErrors && e.ResId() != 0) {
      AddOutputFailureDetail();
      ReportError(nullptr, static_cast<int>(e.ResId()));
    }
    EndSessionAfterFailure();
    JobSessionActive = false;
    return false;
  }
  return true;
}

bool TJobFileRunner::SessionEnd(bool direct) {
  if (direct) return true;
  if (!JobSessionActive) {
    ReportError(nullptr, kJobNoSession);
    return false;
  }
  if (NoCurrentLabel()) return false;
  bool ok = true;
  try {
    TPrintRunner::Program().EndSession();
  } catch (const TXOwl& e) {
    // The last sheets did not print: the session is given up, and the job did not print all.
    ok = false;
    if (!JobIgnoreErrors && e.ResId() != 0) {
      AddOutputFailureDetail();
      ReportError(nullptr, static_cast<int>(e.ResId()));
    }
    EndSessionAfterFailure();
  }
  JobSessionActive = false;
  JobPrinting = false;
  return ok;
}

bool TJobFileRunner::ImportLabel(const std::string& source, const std::string& target, int importer, int format) {
  // The label written goes where a job may write, like every other output of a job.
  std::string targetPath;
  if (Manager == nullptr || !CheckWritablePath(target, &targetPath)) return false;
  // An importer that is not there cannot say so itself.
  if (importer < 0 || importer >= DeskTop.ImportFilterCount) {
    if (!JobIgnoreErrors) ReportError(nullptr, kJobImportFailed);
    return false;
  }
  const std::string converted = ImportToTemporaryFile(importer, format, JobPath(source));
  if (converted.empty()) return false;
  struct TRemoveAtEnd {
    std::string path;
    ~TRemoveAtEnd() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } temporary{converted};
  // The importer wrote the text form; the label read from it is written in the compound form.
  auto text = std::make_unique<kadroDocument>(nullptr, dynamic_cast<kadroDocManager*>(Manager));
  if (!text->SetDocPath(converted) || !text->InitDoc() || !text->Open(0) || text->GetLabel() == nullptr) {
    if (!JobIgnoreErrors) ReportError(nullptr, kJobImportFailed);
    return false;
  }
  TLabel* label = text->GetLabel();
  text->DetachLabel();
  text->SetDirty(false);
  text->Close();
  text.reset();
  label->SetTextFormat(false);
  TCommonDocData::SetPendingLabel(label);
  auto written = std::make_unique<kadroDocument>(nullptr, dynamic_cast<kadroDocManager*>(Manager));
  if (written->GetLabel() != label) {
    // Nobody adopted the label: it is ours to free.
    TCommonDocData::SetPendingLabel(nullptr);
    delete label;
    return false;
  }
  written->SetDocPath(targetPath);
  const bool ok = written->Commit(false);
  written->Close();
  if (!ok && !JobIgnoreErrors) ReportError(nullptr, kJobImportFailed);
  return ok;
}

bool TJobFileRunner::ExportLabel(const std::string& file, int storeNumber, bool variableFile) {
  if (!SessionCheck()) return false;
  AdoptActiveLabel();
  if (NoCurrentLabel()) return false;
  TLabel* label = JobDocument->GetLabel();
  std::string exportPath;
  int id = label->CheckExportSupport(3);
  if (id == 0) {
    // The store places the label's export definition allows: those the printer's driver offers
    // where the definition leaves the limits to the printer, else the one place.
    const int places = std::max(1, label->GetExportDef().GetPrinterStoreValue(TExportDef::LimitPrinter));
    if (storeNumber < 0 || storeNumber >= places) {
      id = kJobStoreNumber;
    } else if (!file.empty() && !CheckWritablePath(file, &exportPath)) {
      return false;
    } else {
      label->GetPrinter().SetUnattended(true);
      try {
        // A stopped export reported why itself; the job fails without a second word.
        if (!TPrintRunner::Program().ExportVariableFile(*label, storeNumber, exportPath, variableFile)) {
          label->GetPrinter().SetUnattended(false);
          return false;
        }
      } catch (const TXOwl&) {
        id = kJobExportFailed;
      }
      label->GetPrinter().SetUnattended(false);
    }
  }
  if (id != 0 && !JobIgnoreErrors) ReportError(nullptr, id);
  return id == 0;
}

// Runs job files: text files of job commands (LABEL, SET, PRINT, sessions, ...), read line by
// line in the system code page, UTF-8 or UTF-16 with a byte-order mark, each line parsed and
// carried out on the job's current label. The application owns one runner; automation hands it
// the commands it does not carry out itself.
//
// Files a job writes or deletes (DELETEFILE, CREATEFILE, the print file of PORT with its
// ".part" and page pictures, the export file of EXPORTLABEL) must lie inside the allowed folders:
// the folders of the setting DESKTOP "Job File Folders" (separated by ";"), else the job file's
// folder and the user's labels folder. Relative names are taken from the job file's folder. A
// path is resolved once, as the print reads it, and every file is opened from the folder's
// descriptor with no symbolic link followed: a link on the way is an error, never a way out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Splits the bytes of a job file into its lines as wide text: UTF-16 after its byte-order mark,
// else UTF-8 (a UTF-8 mark dropped); a line longer than a peer sends is cut and its rest read as
// the next line, except that the rest of a comment stays a comment.
void SplitJobText(const std::string& bytes, std::vector<std::u16string>& lines);

class TDocManager;
struct JobCommand;
class kadroDocument;

// A job file larger than this is not run.
inline constexpr int64_t kJobFileSizeLimit = 16 * 1024 * 1024;

class TJobFileRunner {
 public:
  explicit TJobFileRunner(TDocManager* manager) : Manager(manager) {}

  // Runs the file; false when it could not be read or a line failed (the file stops there).
  // mode: 1 normal; 2 and 3 print sessions' prints at once (3 also ignores PORT and
  // PRINTJOBNAME); 5 and 6 are read as 1.
  bool RunJobFile(const std::string& path, int mode);
  // Parses and carries out one line; true: go on with the next line.
  bool RunJobCommand(int mode, const std::u16string& line, bool oemFlag);

  // A document is closing (whoever closes it): when it is the job's label, the job has none.
  void DocumentClosing(const kadroDocument* doc) {
    if (doc != nullptr && doc == JobDocument) JobDocument = nullptr, JobLabelOpened = false;
  }
  // Whether a path lies inside the folders a job may write to.
  bool IsAllowedPath(const std::string& path) const;
  std::vector<std::string> AllowedFolders() const;
  // A name as the job means it: relative names are taken from the job file's folder.
  std::string JobPath(const std::string& name) const;

  // The job's current label.
  kadroDocument* JobDocument = nullptr;
  bool JobLabelOpened = false;
  // Where every print goes (PORT); empty: the printer's port.
  std::string JobPort;
  bool JobSessionActive = false;
  // The last OEMTOANSI value, handed to the parser with later lines.
  bool OemFlag = true;
  // Whether QUIT may end the program (a run started for automation may not).
  bool QuitEndsProgram = true;
  // Set by QUIT when the program is to end.
  bool QuitRequested = false;
  // The signal (SIGTERM, SIGINT) that stopped the last job file; 0 when none did. The caller
  // ends the program as the signal would have.
  int StopSignal = 0;

  TDocManager* Manager;

 private:
  bool SessionCheck();
  bool NoCurrentLabel();
  void AdoptActiveLabel();
  bool CloseCurrentLabel();
  bool ReportSyntax(int id, const std::u16string& line);
  // A file the job writes or deletes; false (reported) when it lies outside the allowed folders
  // or a link stands in its way. resolved: the path to write, resolved once.
  bool CheckWritablePath(const std::string& path, std::string* resolved = nullptr);
  // A file inside the folders that the system refused (errno says why).
  void ReportFileRefused(const std::string& path);
  bool OpenLabel(const std::string& text1, const std::string& printer);
  // Whether the counts of a PRINT or SESSIONPRINT line are in range for the job's label; false
  // (reported) when one is not.
  bool CountsInRange(const JobCommand& cmd);
  // Whether the print file is the job file being run or the label the job has open (a print
  // would overwrite it); reported when it is.
  bool PortOverwritesJobFiles(const std::string& file);
  bool Print(int mode, const JobCommand& cmd, bool direct);
  bool SessionStart(int mode, bool direct);
  bool SessionPrint(int mode, const JobCommand& cmd, bool direct);
  bool SessionEnd(bool direct);
  bool ExportLabel(const std::string& file, int storeNumber, bool variableFile);
  // Converts a foreign label file with an importer of the preferences (from 0) and one of its
  // formats (from 1) into a label file of ours at target.
  bool ImportLabel(const std::string& source, const std::string& target, int importer, int format);
  void EndSessionAfterFailure();

  // The folders of the declared printers' own ports (a file of the user's, a device), read once
  // a job file: a print that names no file goes there, and the confinement lets it.
  const std::vector<std::string>& PrinterPortFolders();

  // The folder of the job file being run; empty between files.
  std::string jobFolder_;
  // The job file being run; empty between files.
  std::string jobFile_;
  std::optional<std::vector<std::string>> portFolders_;
  // The last line ended the file as planned (RETURN, or QUIT in a run that stays open).
  bool lastStopPlanned_ = false;
};

// The print runner: every print of a label goes through it, whoever asks for it — the design
// window's print command, a job file, an automation client, the command line's print switch or
// the example of the first start. It owns the runs under way, the one print session that may be
// open, the simulation of a run, and the attachment of a run's production to its label; it needs
// no window, and reports progress and asks its questions through the run's host.
#pragma once

#include "services/PrintRunMode.h"
#include "printrun/IPrintRunHost.h"
#include "services/TPrintOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TLabel;
class TVar;
class kadroDocument;

// Whether the simulated page is the last side of its sheet (the end test of the simulation and
// of its dialog look at it).
bool SimulationPageIsLast(const TLabel& label);

// The errors a broken run throws (as TXOwl) to the program that asked for it.
inline constexpr unsigned kRunAbortedError = 6515;
inline constexpr unsigned kRunFailedError = 32742;

// Where a print session stands: its options (the quantity printed so far), the labels that wait
// for a full sheet, and its print file. After the session ended it stays as the session left it.
struct TPrintSessionState {
  TPrintOptions Options;
  bool FirstPrint = true;
  int PendingLabels = 0;
  int PendingSkip = 0;
  // The session's print file; Append: its job goes on the end of the file.
  std::string TargetFile;
  bool Append = false;
};

class TPrintRunner {
 public:
  // The program's runner. Creating it makes every label that goes away end its session first.
  static TPrintRunner& Program();
  // The host of runs whose caller names none; the design window installs itself, and without
  // it runs get the answers of a run nobody watches.
  static void InstallHost(IPrintRunHost* host);
  // Takes the host away when it is the one installed.
  static void UninstallHost(IPrintRunHost* host);
  static IPrintRunHost& DefaultHost();

  ~TPrintRunner();
  TPrintRunner(const TPrintRunner&) = delete;
  TPrintRunner& operator=(const TPrintRunner&) = delete;

  // Prints the label's production on its printer (or into outputFile) in one job. Runs for a
  // program (RunPrint, RunComputeQuietly) throw TXOwl kRunAbortedError for an aborted job and
  // kRunFailedError for a failed one. Answers whether the job printed every label it was asked
  // for (the print dialog's runs, which report for themselves, learn it from the answer).
  // nextLabelSet: several sets of the labels in this one job (APXPrintOut::NextLabelSet).
  // appendToFile: the job goes on the end of outputFile.
  bool RunPrintJob(TLabel& label, TPrintOptions& options, int runMode, const char* outputFile,
                   IPrintRunHost* host = nullptr, std::function<bool()> nextLabelSet = {},
                   bool appendToFile = false);
  // Runs the production without a printer; quiet: every label's values computed page by page,
  // else the host shows sheet after sheet. Leaving a shown simulation early throws
  // kRunAbortedError.
  void Simulate(TLabel& label, TPrintOptions& options, int runMode, bool quiet, IPrintRunHost* host = nullptr);

  // The objects that lie on a side of the label its printer does not print (a label printer
  // prints one side; a binding to one leaves a two-sided label its front only), by name, with
  // their sides: "Name (side 2)". Empty when every object prints.
  static std::vector<std::string> ObjectsOnUnprintedSides(const TLabel& label);
  // A run that would lose objects does not begin: says which (message 6534 with the objects as
  // its detail) and answers false.
  static bool EverySidePrints(TLabel& label);
  // The pictures whose files were not there when the label was read or their file was named,
  // by name with the file: "Logo (/srv/logo.png)". A run that would print them without their
  // picture does not begin: says which (message 15030 with the objects as its detail) and
  // answers false.
  static std::vector<std::string> PicturesNotThere(const TLabel& label);
  static bool EveryPictureIsThere(TLabel& label);

  // Prints one request of a program without the print dialog: quantity (-1 unlimited, -2 from a
  // variable, 0 or another negative nothing), skipped positions, copies, label sets; output: a
  // file name and option words separated by commas ("APPEND" appends to the file), null for
  // the printer's port; RunPrint prints, RunComputeQuietly computes the labels quietly, any
  // other mode simulates; jobOptions: key=value lines ("RecallPrinting", "StoreLocation",
  // "NormalPrinting", "WriteRFID", "PurePrint"). Throws the run's TXOwl when a print broke
  // off, after the label is set back.
  void PrintWithOptions(int quantity, int skip, int copies, int labelSets, const char* output, int runMode,
                        kadroDocument* doc, const std::string& jobOptions);

  // A print of quantity VARIABLE (-2) takes its count from the label's quantity variable; a
  // label without one would print without end. Says so and answers true when it is missing.
  static bool QuantityVariableMissing(TLabel& label, int quantity);

  // A print session keeps one job open over many prints, each with the variables' values of
  // its moment; only whole sheets print until the session ends. SessionPrint and EndSession
  // throw TXOwl kRunAbortedError or kRunFailedError (SessionPrint also when no session is
  // open). A session whose label goes away ends first, printing what it was asked for.
  void BeginSession(const char* output, int runMode, kadroDocument* doc);
  void SessionPrint(int quantity, int skip);
  void EndSession();
  bool SessionOpen() const;
  TLabel* SessionLabel() const;
  const TPrintSessionState& SessionState() const { return sessionState_; }
  // The label's session, if it has one, ends now (its label or the window it reports to is
  // going away), printing what it was asked for.
  void LabelGoingAway(TLabel& label);
  // A variable's value of the moment queued for the session's next print of quantity labels.
  void QueueSessionQuantity(TVar* variable, int quantity);

  // Exports the label into its printer's store (store number), printing into exportFile when
  // not empty; with createVariableFile the variables go to a ".lvr" file beside exportFile.
  // Answers whether the printer took the label: false when its job failed or was stopped (it
  // reported why itself) or no job ran.
  bool ExportVariableFile(TLabel& label, int storeNumber, const std::string& exportFile, bool createVariableFile,
                          IPrintRunHost* host = nullptr);
  // After a program's print of a label whose stock asks for it: the stock server counts the
  // labels printed and warns, outside silent runs, when the stock runs low.
  void CheckStockAfterRun(TLabel& label);

  // Print runs under way (raised for the duration of each run and of an open session).
  static int PrintRuns;
  // The name the next print job takes (set by a job command or a program), used once.
  static std::string PrintJobName;

 private:
  TPrintRunner();
  class TSession;
  IPrintRunHost& HostOr(IPrintRunHost* host) const;

  std::unique_ptr<TSession> session_;
  TPrintSessionState sessionState_;
};

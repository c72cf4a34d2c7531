// The application commands that start with a file chosen in the open dialog: running a job
// file, new labels from templates and the import of a foreign label.
#include "app/JobFileRunner.h"
#include "app/ModuleRegistration.h"
#include "app/TImporter.h"
#include "app/kadroApp.h"
#include "designwin/kadroClient.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TXOwl.h"
#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/TDeskTop.h"

#include <filesystem>
#include <utility>

namespace fl = kadro::platform::filelib;

namespace {

// Reported in two cases: no import filter is configured, or the configured ones offer no format.
constexpr unsigned kNoImporters = 1169;
// The kind of job is taken from the chosen file by GetJobFileKind, not from the filter row picked,
// so the order of these entries decides nothing but the dialog's list.
constexpr const char* kJobFileFilter = "Job files|*.job|XML files|*.xml|CSV (comma separated) files|*.csv|";

}  // namespace

// Fills a dialog block, shows the dialog and reads the choice back out of the same block.
// Cancelling, an empty choice and a name that is no regular file all answer "", so callers need a
// single test.
std::string kadroApp::ChooseFileToOpen(const std::string& filter, const std::string& folder, int* filterPosition) {
  std::vector<uint8_t> block = fl::NewDialogBlock();
  TFrameWindow* main = GetMainWindow();
  fl::PutBlockValue(block, fl::OwnerOffset, static_cast<uint32_t>(main ? main->GetHandle() : 0));
  fl::PutBlockText(block, fl::FilterOffset, kadro::platform::Utf8ToUtf16(filter));
  fl::PutBlockText(block, fl::InitialFolderOffset, kadro::platform::Utf8ToUtf16(folder));
  fl::PutBlockValue(block, fl::FlagsOffset, fl::DialogHideReadOnly);
  if (DocFileOpenDialog(block) != 0) return std::string();
  const std::vector<std::u16string> chosen = fl::GetChosenList(block);
  if (chosen.empty()) return std::string();
  const std::string path = kadro::platform::Utf16ToUtf8(chosen.front());
  // The dialog's own check of an existing file: a name typed in that is not there is no choice.
  if (!std::filesystem::is_regular_file(path)) return std::string();
  // Written only when a file is returned; after a cancel the caller's own starting value stays.
  if (filterPosition != nullptr) *filterPosition = static_cast<int>(fl::GetBlockValue(block, fl::FilterIndexOffset));
  return path;
}

void kadroApp::CmRunJobFile() { RunChosenJobFile(1, 112); }
void kadroApp::CmRunJobFileMode3() { RunChosenJobFile(3, 119); }

// Both job commands end here and differ in mode and help topic. The clean-up at the end also runs
// when the dialog is cancelled or a conversion fails, so the runner keeps no document pointer
// between two jobs.
void kadroApp::RunChosenJobFile(int mode, unsigned commandId) {
  if (ShowContextHelpInstead(GetMainWindow() ? GetMainWindow()->GetHandle() : 0, commandId)) return;
  TJobFileRunner* runner = GetJobRunner();
  const std::string chosen = ChooseFileToOpen(kJobFileFilter, DeskTop.CurrentLabelsDir);
  if (!chosen.empty()) {
    DeskTop.CurrentLabelsDir = std::filesystem::path(chosen).parent_path().string();
    // The label of the active window is the job's label until the job opens another.
    if (auto* label = dynamic_cast<kadroDocument*>(GetDocManager() ? GetDocManager()->GetCurrentDoc() : nullptr)) {
      // JobLabelOpened stays false for the label the user already had open, which keeps the
      // clean-up below from closing it.
      runner->JobDocument = label;
      runner->JobLabelOpened = false;
    }
    const int kind = GetJobFileKind(chosen);
    // Kinds 2 and 3 run from a converted copy, other kinds from the chosen file itself. An empty
    // name means there is nothing to run.
    const std::string name = kind == 2 || kind == 3 ? ConvertJobFile(chosen, kind) : chosen;
    if (!name.empty()) {
      RunJobFile(name, mode);
      if (kind == 2 || kind == 3) {
        // Only the converted copy is removed, under the same test that made it; the user's own
        // file must never reach this line. With the error code, a failed removal does not throw.
        std::error_code ec;
        std::filesystem::remove(name, ec);
      }
    }
  }
  // A label the job opened is closed and deleted here. When Close refuses, the document stays with
  // the manager and only the runner's pointer to it is dropped.
  if (runner->JobLabelOpened && runner->JobDocument != nullptr && GetDocManager() != nullptr) {
    kadroDocument* doc = runner->JobDocument;
    if (doc->Close()) GetDocManager()->DeleteDocument(doc);
  }
  runner->JobLabelOpened = false;
  runner->JobDocument = nullptr;
}

// Borrows the manager's ordinary open command: its settings are changed for the one call and then
// put back, and whatever it opened is turned into unnamed labels.
void kadroApp::CmNewFromTemplate() {
  auto* manager = dynamic_cast<kadroDocManager*>(GetDocManager());
  if (manager == nullptr) return;
  // Documents from this index on are taken as the new ones: with 2 open before, the first template
  // opened is docs[2]. This relies on the manager adding at the end of its list.
  const size_t before = manager->GetDocuments().size();
  const bool keptPrompt = manager->GetNoSavePrompt();
  manager->SetNoSavePrompt(true);
  manager->HideTextLabelTemplate();
  TDocTemplate* label = GetLabelTemplate();
  const std::string keptFolder = label->GetDirectory();
  const bool fromTemplates = !DeskTop.TemplatesDir.empty();
  if (fromTemplates) label->SetDirectory(DeskTop.TemplatesDir);
  // A template is only read: one that is open in a window serves as well.
  const bool keptCopies = std::exchange(manager->OpenCopiesOfOpenFiles, true);
  // Templates are labels: stock files are not offered here.
  const bool keptStocks = std::exchange(manager->OpenOffersStocks, false);
  manager->CmFileOpen();
  manager->OpenOffersStocks = keptStocks;
  manager->OpenCopiesOfOpenFiles = keptCopies;
  if (fromTemplates) label->SetDirectory(DeskTop.LabelsDir);
  manager->ShowTextLabelTemplate();
  manager->SetNoSavePrompt(keptPrompt);
  // Each template opened becomes a new, unnamed label that asks to be saved.
  const auto& docs = manager->GetDocuments();
  for (size_t i = before; i < docs.size(); ++i) {
    docs[i]->SetDocPath(std::string());
    SetDocumentDirty(docs[i].get(), true);
  }
}

// Works in two stages: the importer writes a temporary label file, which is read into a document
// without a view, and that document's label is then handed to a new, unnamed one.
void kadroApp::CmImport() {
  if (DeskTop.ImportFilters.empty()) {
    ReportError(nullptr, static_cast<int>(kNoImporters));
    return;
  }
  std::string converted;
  {
    // The importer list lives only in this block and is gone before the converted file is read.
    TImporterList importers(DeskTop.ImportFilters);
    if (importers.TotalFormats() == 0) {
      ReportError(nullptr, static_cast<int>(kNoImporters));
      return;
    }
    int position = 0;
    const std::string chosen = ChooseFileToOpen(importers.FilterText(), DeskTop.ImportDir, &position);
    int importer = 0, format = 0;
    // A filter position of 0 is treated as the first format.
    if (chosen.empty() || !importers.Find(position == 0 ? 1 : position, importer, format)) return;
    converted = ImportToTemporaryFile(importer, format, chosen);
  }
  if (converted.empty()) return;
  auto* manager = dynamic_cast<kadroDocManager*>(GetDocManager());
  TDocument* read = manager ? manager->CreateDoc(GetAltLabelTemplate(), converted, nullptr, dtNoAutoView) : nullptr;
  if (auto* doc = dynamic_cast<kadroDocument*>(read)) {
    doc->SetDocPath(std::string());
    TLabel* label = doc->GetLabel();
    // The label must be detached before its document is deleted, because it goes on living in the
    // new document.
    doc->DetachLabel();
    doc->SetDirty(false);
    manager->DeleteDocument(doc);
    TCommonDocData::SetPendingLabel(label);
    label->SetTextFormat(false);
    // A label still pending after a failure was taken by no document, so it is deleted here. If it
    // is no longer pending, it has another owner and must not be touched.
    if (manager->CreateDoc(GetLabelTemplate(), std::string(), nullptr, dtNewDoc) == nullptr &&
        TCommonDocData::PendingLabel() == label) {
      TCommonDocData::SetPendingLabel(nullptr);
      delete label;
    }
  }
  std::error_code ec;
  std::filesystem::remove(converted, ec);
}

// The label's data and requests that automation clients reach: exports with store/recall
// options, the print state, preview pictures of one page and side, the files the label depends
// on, its last revision, visibility by name, the GS1-128 function's variable and the editing
// requests posted to the label's window.
#include "label/TLabel.h"
#include "services/PrintRunMode.h"

#include "database/TKadroDatabase.h"
#include "database/TSeekOperator.h"
#include "functions/TEan128Operator.h"
#include "functions/TSubsetOperator.h"
#include "label/TLabelDocument.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/framework/TWindow.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "services/CommandIds.h"
#include "services/ErrorReport.h"
#include "services/ReferencedFiles.h"
#include "services/TKadroProfile.h"
#include "services/TextConversions.h"
#include "variables/TVar.h"
#include "platform/framework/TDocManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

bool PrintSessionActive = false;

namespace {

// Raises the silent flag for one call and puts the old value back.
struct SilentForCall {
  bool old = SilentMode;
  SilentForCall() { SilentMode = true; }
  ~SilentForCall() { SilentMode = old; }
};

bool ProfileSaysYes(const TKadroProfile& profile, const char* key) {
  std::string value = profile.ReadString(key, "NO");
  for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return value == "YES";
}

}  // namespace

// --- exports ---------------------------------------------------------------------------------

bool TLabel::GeneralExport(const std::string&) {
  if (AsLabelDocument(Document) == nullptr) return false;
  SilentForCall silent;
  // The document's export into a folder has nothing to write yet.
  return false;
}

bool TLabel::GeneralExportEx(const std::string& folder, const std::string& parameters) {
  const TKadroProfile profile(parameters);
  const int keptMode = CurrentStoreMode, keptPhase = StoreRecallPhase;
  const auto refuse = [this] {
    SilentForCall silent;
    ReportUnsupportedFeatures();
    return false;
  };
  if (ProfileSaysYes(profile, "RecallPrinting")) {
    if (!UsesNoAdvancedFeatures()) return refuse();
    CurrentStoreMode = 1;
    StoreRecallPhase = 2;
    const std::string location = profile.ReadString("StoreLocation", "");
    if (!location.empty()) {
      const int index = Binding.FindStoreLocation(location);
      if (index >= 0) {
        CurrentStoreLocationName = location.substr(0, 259);
        CurrentStoreLocation = index;
      }
    }
  } else if (CurrentStoreMode == 1) {
    if (!UsesNoAdvancedFeatures()) return refuse();
    StoreRecallPhase = 2;
  }
  if (ProfileSaysYes(profile, "NormalPrinting")) {
    CurrentStoreMode = 0;
    StoreRecallPhase = 0;
    CurrentStoreLocation = -1;
    CurrentStoreLocationName.clear();
  }
  const bool result = GeneralExport(folder);
  CurrentStoreMode = keptMode;
  StoreRecallPhase = keptPhase;
  return result;
}

// --- print state and previews --------------------------------------------------------------------

int TLabel::GetCurrentState() const {
  if (Production == nullptr) return 0;
  const int mode = Production->GetRunMode();
  if (mode != RunFromDialog && mode != RunPrint) return 2;
  return PrintSessionActive ? 3 : 1;
}

bool TLabel::GetLabelPreviewEx(const std::string& file, int32_t width, int32_t height, int32_t page, int32_t side,
                               bool border) {
  if (side > 1) return false;
  // A negative side is the front; a picture needs a size it can have.
  side = std::max(side, 0);
  if (width < 1 || height < 1 || width > 10000 || height > 10000) return false;
  int plane = page;
  if (side == 1 && !Settings.TwoSided) {
    if (Settings.PlaneCount != 2 || Settings.Plane2 || Settings.Plane3) return false;
    plane = 2;
    side = 0;
  } else if (!(page == 1 || (page == 2 && Settings.Plane2) || (page == 3 && Settings.Plane3))) {
    return false;
  }
  const int keptPlane = Settings.CurrentPlane, keptSide = Settings.CurrentSide;
  Settings.CurrentPlane = plane;
  Settings.CurrentSide = side;
  const bool keptRendering = RenderingPreview;
  RenderingPreview = true;
  std::optional<TDib> picture;
  try {
    picture = MakePreviewDib(width, height, true, border);
  } catch (...) {
    picture.reset();
  }
  RenderingPreview = keptRendering;
  Settings.CurrentPlane = keptPlane;
  Settings.CurrentSide = keptSide;
  if (SampleDisplayMode == 1) PropagateVariable(nullptr, true, true);
  if (!picture) return false;
  namespace img = kadro::platform::imaging;
  return img::WriteImageFile(*picture, file, img::FormatOfPath(file));
}

// --- the files a label depends on ------------------------------------------------------------------

std::string TLabel::GetDependantFilesList(int listType) {
  std::string out;
  std::vector<std::string> pictures, databases;
  const auto add = [&out](std::string entry) {
    QuoteValue(entry);
    out += entry + ",";
  };
  if ((listType == 1 || listType < 1 || listType > 3) && !Settings.FormFileName.empty()) add(Settings.FormFileName);
  if (listType == 2 || listType < 1 || listType > 3) {
    for (TObject* o : Objects) {
      auto* picture = dynamic_cast<TGraphics*>(o);
      if (!picture || o->Kind != KindPicture || o->Variable || picture->OnMemoryCard || picture->FileName.empty())
        continue;
      if (std::find(pictures.begin(), pictures.end(), picture->FileName) != pictures.end()) continue;
      pictures.push_back(picture->FileName);
      add(picture->FileName);
    }
  }
  if (listType == 3 || listType < 1 || listType > 3) {
    const std::string labelPath = Document ? Document->GetDocPath() : std::string();
    for (TOperator* f : Functions.All()) {
      auto* lookup = dynamic_cast<TSeekOperator*>(f);
      if (!lookup || f->OperatorKind != OpDatabaseLookup || !lookup->Database || !lookup->Database->IsFileDatabase())
        continue;
      const TKadroDatabase& db = *lookup->Database;
      std::string path = db.Alias;
      // An SQLite database, like an Access one, is a single file that the alias names; the
      // other engines keep one file per table in the alias's folder.
      if (db.DriverType != "MSACCESS" && db.DriverType != "SQLITE") {
        if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
        path += lookup->TableName;
        if (db.DriverType == "DBASE") path += ".DBF";
        else if (db.DriverType == "ASCIIDRV") path += ".TXT";
        else if (db.DriverType == "TEXT") path += db.FileMask.size() > 1 ? db.FileMask.substr(1, 9) : std::string();
        else path += ".DB";
      }
      // A Windows path is looked for in its local form, and listed as found.
      std::string found = kadro::platform::ResolveLocalPath(path);
      if (!kadro::platform::FileExists(found)) {
        found = ResolveDependentFile(path, labelPath, "database", "");
        if (!kadro::platform::FileExists(found)) continue;
      }
      if (std::find(databases.begin(), databases.end(), found) != databases.end()) continue;
      databases.push_back(found);
      add(found);
    }
  }
  return out;
}

// --- label data ------------------------------------------------------------------------------------

int32_t TLabel::GetLastRevisionID() const {
  if (Settings.Revisions.empty()) return 0;
  try {
    const std::string field = ExtractDelimitedField(Settings.Revisions.back(), 1, '"', ',');
    return static_cast<int32_t>(std::atol(field.c_str()));
  } catch (...) {
    return 0;
  }
}

bool TLabel::GetIsLabelReadOnly() const {
  const TLabelDocument* doc = AsLabelDocument(Document);
  return doc != nullptr && (doc->GetOpenMode() & 2) == 0;
}

void TLabel::SetDirty(bool flag) {
  if (AsLabelDocument(Document) == nullptr) return;
  const bool was = Document->IsDirty();
  Document->SetDirty(flag);
  // The window shows the mark of unsaved changes; a change it did not make itself must reach it.
  if (was != flag) Document->NotifyModifiedChanged();
}

void TLabel::SetLocalActiveX(bool on) {
  const bool was = LocalActiveX;
  LocalActiveX = on;
  if (was || !on) return;
  for (TVar* v : Vars) {
    if (v->InputType != VarGiven) continue;
    v->InputType = v->SavedKind;
    v->Lifetime = v->GetSavedValue();
  }
}

bool TLabel::SetObjectVisible(const std::string& name, bool visible) {
  const auto it = std::find_if(Objects.begin(), Objects.end(), [&](TObject* o) { return o->Name == name; });
  const auto report = [](int id) {
    SilentForCall silent;
    ReportError(nullptr, id);
    return false;
  };
  if (it == Objects.end()) return report(1610);
  TObject* o = *it;
  if (o->Status != 0 && o->Status != 2) return report(1611);
  o->Status = visible ? 0 : 2;
  return true;
}

int32_t TLabel::GetGenVariableForFunction(int32_t functionId) const {
  for (TOperator* f : Functions.All()) {
    if (f->ID != functionId || f->OperatorKind != 5 || !dynamic_cast<TEan128Operator*>(f)) continue;
    return f->OutVars.Size() > 0 && f->OutVars[0] ? f->OutVars[0]->ID : -1;
  }
  return -1;
}

bool TLabel::PostEditRequest(unsigned message, int32_t id) {
  if (Window == nullptr) return false;
  // A deletion is done before the answer, which tells whether the object went: a client reads
  // the object list right after. The properties open a dialog, later, for an object that exists.
  // The function requests have no editor to open yet; their answer only tells there is a view.
  if (message == EditRequest::DeleteObject) return Window->SendMessage(message, static_cast<WPARAM>(id), 0) != 0;
  if (message == EditRequest::ObjectProperties && FindObjectById(static_cast<uint32_t>(id)) == nullptr) return false;
  Window->PostMessage(message, static_cast<WPARAM>(id), 0);
  return true;
}

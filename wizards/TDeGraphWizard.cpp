#include "wizards/TDeGraphWizard.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TUndoData.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TXOwl.h"
#include "platform/imaging/TPictureOpenDialog.h"
#include "platform/utility/DeviceScale.h"
#include "printer/TSVisor.h"
#include "richobjects/TGraphics.h"
#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/MessageIds.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"

namespace fl = kadro::platform::filelib;

namespace {

// Where the picture chooser opens: the folder the last picture came from, else the picture folder
// of the preferences, else (none set, as after installing) the user's own picture folder.
std::string PictureStartFolder(const std::string& last) {
  if (!last.empty()) return last;
  if (!DeskTop.CurrentGraphicsDir.empty()) return DeskTop.CurrentGraphicsDir;
  return DeskTop.GraphicsDir.empty() ? kadro::platform::PicturesDir() : DeskTop.GraphicsDir;
}

constexpr unsigned kGraphCaption = 9197, kGraphFileMissing = 15030, kGraphNoName = 1551;
constexpr unsigned kGraphNotStored = 1176, kGraphNotLoaded = 1013;
// Longest stored-graphic name the list shows unshortened.
constexpr std::size_t kGraphShortLimit = 40;
// The side of a stored graphic whose size the printer does not say (label units: 10 mm).
constexpr LONG kUnsizedStoredGraphic = 1000;

bool GraphSameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether the file is the stand-in the program keeps in its system folder for graphics that
// live in the printer.
bool GraphIsPlaceholder(const std::string& file) {
  std::string dir = DeskTop.SystemDir;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  const std::string name = TDeGraphWizard::DownloadPlaceholder;
  return GraphSameText(file, dir + "\\" + name) || GraphSameText(file, dir + "/" + name);
}

void GraphSetStoredName(TGraphics& g, const std::string& name) {
  // The entry holds the name from byte 4, zero-terminated.
  std::fill(g.StoredGraphic.begin() + 4, g.StoredGraphic.end(), uint8_t{0});
  const std::size_t room = g.StoredGraphic.size() - 5;
  std::memcpy(g.StoredGraphic.data() + 4, name.data(), std::min(room, name.size()));
}

// Whether the picture would take the file: read once on a copy that follows no variable, so
// that nothing of the picture itself changes.
bool GraphReadable(const TGraphics& g, const std::string& name) {
  TGraphics probe(g);
  probe.Variable = nullptr;
  probe.FileName = name;
  probe.OnMemoryCard = false;
  probe.Missing = false;
  probe.Status = StatusNormal;
  try {
    probe.LoadPicture(true);
    return true;
  } catch (const xmsg&) {
    return false;
  }
}

TWindow* GraphMainWindow() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(TDeGraphWizard, TWizzard)
EV_CHILD_NOTIFY(TDeGraphWizard::BrowseId, BN_CLICKED, Browse),
EV_CHILD_NOTIFY(TDeGraphWizard::ExportId, BN_CLICKED, Export),
END_RESPONSE_TABLE;

TWizzardCategory TDeGraphWizard::DefaultPage() { return TWizzardCategory{"IDSEC_GRAOBJ_GENERAL", 7523}; }
TWizzardSection TDeGraphWizard::DefaultSection() { return TWizzardSection{1535, 1536}; }

TDeGraphWizard::TDeGraphWizard(TWindow* parent, TLabel* label, TModule* module)
    : TDeGraphWizard(parent, label, DefaultPage(), DefaultSection(), PictureId, module) {}

TDeGraphWizard::TDeGraphWizard(TWindow* parent, TLabel* label, const TWizzardCategory& page,
                               const TWizzardSection& section, unsigned bitmapId, TModule* module)
    : TWizzard(parent, page, section, bitmapId, FrameTemplate, module, 0), label_(label) {
  Build();
}

void TDeGraphWizard::Build() {
  name_ = new TEdit(this, NameId);
  new TButton(this, BrowseId);
  export_ = new TButton(this, ExportId);
  stored_ = new TCheckBox(this, StoredId);
  fromFile_ = new TRadioButton(this, FromFileId);
  fromPrinter_ = new TRadioButton(this, FromPrinterId);
  name_->SetTransferBuffer(&record_.Name);
  stored_->SetTransferBuffer(&record_.Stored);
  fromFile_->SetTransferBuffer(&record_.FromFile);
  fromPrinter_->SetTransferBuffer(&record_.FromPrinter);
  SetHelpContext(HelpContext);
}

TDeGraphWizard::~TDeGraphWizard() = default;

void TDeGraphWizard::SetGraphic(TGraphics* graphic) {
  graphic_ = graphic;
  originalName_ = graphic ? graphic->StoredGraphicName() : std::string();
}

void TDeGraphWizard::SetupWindow() {
  TWizzard::SetupWindow();
  name_->SetText(std::string());
  stored_->Uncheck();
  fromFile_->Check();
  fromPrinter_->Uncheck();
  name_->SetFocus();
  if (graphic_ && !graphic_->FileName.empty()) {
    const bool placeholder = graphic_->OnMemoryCard && GraphIsPlaceholder(graphic_->FileName);
    name_->SetText(placeholder ? graphic_->StoredGraphicName() : graphic_->FileName);
    stored_->SetCheck(graphic_->OnMemoryCard ? BF_CHECKED : BF_UNCHECKED);
  }
  // Only a picture already on the label, with a picture of its own, can be written out.
  const bool exportable = graphic_ != nullptr && !graphic_->OnMemoryCard &&
                          (graphic_->GetMetafile() != nullptr || (graphic_->GetDib() != nullptr && graphic_->ImageType == 1));
  export_->ShowWindow(exportable ? SW_SHOW : SW_HIDE);
  export_->EnableWindow(exportable);
  ChangeProperty();
  // The page always works on the name typed or browsed; the source choice is not offered.
  fromFile_->ShowWindow(SW_HIDE);
  fromPrinter_->ShowWindow(SW_HIDE);
  SetCaption(LoadResString(kGraphCaption));
}

bool TDeGraphWizard::CanGoNext() { return TWizzard::CanGoNext() && fromFile_->GetCheck() != BF_CHECKED; }

void TDeGraphWizard::Browse() {
  if (stored_->GetCheck() == BF_CHECKED) {
    std::string chosen;
    TMCGraphicsDialog dialog(this, label_, chosen);
    if (dialog.Execute() == IDOK) name_->SetText(chosen);
    return;
  }
  std::string chosen;
  if (dedoz4Open(this, chosen, PictureStartFolder(TLabel::LastPictureFolder), 6, std::string(), 0)) name_->SetText(chosen);
}

void TDeGraphWizard::Export() {
  if (graphic_ == nullptr) return;
  const std::vector<uint8_t>* drawing = graphic_->GetMetafile();
  const bool enhanced = drawing != nullptr && graphic_->ImageType == 4;
  std::string filter, extension;
  if (drawing != nullptr) {
    filter = enhanced ? "Enhanced metafile (*.emf)|*.emf|" : "Windows metafile (*.wmf)|*.wmf|";
    extension = enhanced ? "emf" : "wmf";
  } else {
    filter = "PNG picture (*.png)|*.png|Bitmap (*.bmp)|*.bmp|";
    extension = "png";
  }
  std::string folder, name = graphic_->FileName;
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) folder = name.substr(0, slash), name = name.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  if (name.empty()) name = graphic_->GetName();
  name += "." + extension;
  std::vector<uint8_t> block = fl::NewDialogBlock();
  fl::PutBlockValue(block, fl::OwnerOffset, static_cast<uint32_t>(GetHandle()));
  fl::PutBlockText(block, fl::FilterOffset, kadro::platform::Utf8ToUtf16(filter));
  fl::PutBlockText(block, fl::InitialFolderOffset, kadro::platform::Utf8ToUtf16(folder.empty() ? PictureStartFolder(TLabel::LastPictureFolder) : folder));
  fl::PutBlockText(block, fl::InitialNameOffset, kadro::platform::Utf8ToUtf16(name));
  fl::PutBlockText(block, fl::DefaultExtOffset, kadro::platform::Utf8ToUtf16(extension));
  fl::PutBlockValue(block, fl::FlagsOffset, fl::DialogHideReadOnly);
  if (DocFileSaveDialog(block) != 0) return;
  const std::vector<std::u16string> chosen = fl::GetChosenList(block);
  if (chosen.empty() || chosen.front().empty()) return;
  std::string path = kadro::platform::Utf16ToUtf8(chosen.front());
  const std::size_t last = path.find_last_of('/');
  if (path.find('.', last == std::string::npos ? 0 : last) == std::string::npos) path += "." + extension;
  bool written = false;
  try {
    written = graphic_->ExportPicture(path);
  } catch (const TXOwl&) {
    written = false;
  }
  if (!written) ReportError(this, Msg::FileNotWritable);
}

bool TDeGraphWizard::Refuse(unsigned message, TWindow* over) {
  name_->SetFocus();
  SelectCatWithFocus();
  ReportError(over, static_cast<int>(message));
  return false;
}

bool TDeGraphWizard::FitPicture(long w, long h, int rotation, long paperW, long paperH, long labelW, long labelH,
                                POINT onePixel, POINT twoPixels, RECT& box, POINT& offset) {
  if (w <= paperW && w <= paperH && h <= paperW && h <= paperH) return false;
  if (rotation == 90 || rotation == 270) std::swap(w, h);
  auto fullWidth = [&] {
    const long height = w == 0 ? labelH : labelW * h / w;
    box = RECT{static_cast<LONG>(onePixel.x), static_cast<LONG>((labelH - height) / 2),
               static_cast<LONG>(labelW - twoPixels.x), static_cast<LONG>((labelH - height) / 2 + height)};
    return height;
  };
  auto fullHeight = [&] {
    const long width = h == 0 ? labelH : labelH * w / h;
    box = RECT{static_cast<LONG>((labelW - width) / 2), static_cast<LONG>(onePixel.y),
               static_cast<LONG>((labelW - width) / 2 + width), static_cast<LONG>(labelH - twoPixels.y)};
    return width;
  };
  if (h < w) {
    if (fullWidth() > labelH) fullHeight();
  } else {
    if (fullHeight() > labelW) fullWidth();
  }
  offset = POINT{static_cast<LONG>(labelW / 2 - box.right / 2), static_cast<LONG>(labelH / 2 - box.bottom / 2)};
  return true;
}

SIZE TDeGraphWizard::StoredGraphicSize(const TGraphics& g) const {
  // A graphic the printer keeps has no picture here: it takes the size the printer keeps it at,
  // or a square of 10 mm when the printer does not say (the printer fits its steps into it).
  const SIZE dots = g.StoredGraphicSize();
  return dots.cx > 0 ? ToLogicalSize(label_->PrinterScale, dots.cx, dots.cy) : SIZE{kUnsizedStoredGraphic, kUnsizedStoredGraphic};
}

bool TDeGraphWizard::FitOnLabel(TGraphics& g, RECT& box, POINT& offset) const {
  SIZE natural{};
  if (g.OnMemoryCard)
    natural = StoredGraphicSize(g);
  else if (const TDib* dib = g.GetDib())
    natural = ToLogicalSize(label_->PrinterScale, dib->Width(), dib->Height());
  else
    return false;
  const TXY& view = label_->ScreenScale;
  const POINT one{ToLogical(view, 1, true), ToLogical(view, 1, false)};
  const POINT two{ToLogical(view, 2, true), ToLogical(view, 2, false)};
  return FitPicture(natural.cx, natural.cy, g.Rotation, label_->Settings.PageSizeX, label_->Settings.PageSizeY,
                    label_->Settings.LabelSizeX, label_->Settings.LabelSizeY, one, two, box, offset);
}

bool TDeGraphWizard::CanClose() {
  if (!TWizzard::CanClose()) return false;
  const std::string name = name_->GetText();
  const bool stored = stored_->GetCheck() == BF_CHECKED;
  std::error_code ec;
  if (!stored && (name.empty() || !std::filesystem::is_regular_file(name, ec))) {
    name_->SetFocus();
    SelectCatWithFocus();
    ReportError(this, static_cast<int>(kGraphFileMissing), nullptr, ("FileName=" + name).c_str());
    return false;
  }
  if (name.empty()) return Refuse(kGraphNoName, this);
  if (!stored) {
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) TLabel::LastPictureFolder = name.substr(0, slash + 1);
  }
  return graphic_ ? ChangeExisting(name) : AddNew(name);
}

bool TDeGraphWizard::ChangeExisting(const std::string& name) {
  const bool stored = stored_->GetCheck() == BF_CHECKED;
  TGraphics& g = *graphic_;
  std::array<uint8_t, 266> entry{};
  // Looked up before anything changes: a refusal leaves the picture as it was.
  if (stored && !TGraphics::FindStoredGraphic(label_->GetVisor(), name, entry)) return Refuse(kGraphNotStored, this);
  // A variable's picture and a missing picture's stand-in take the chosen file even under the
  // name they had: the user chose a file for them.
  const bool renamed = name != originalName_ || (!stored && (g.Missing || g.Variable != nullptr));
  // A file that cannot be read is refused while the picture is whole, its link included.
  if (renamed && !stored && !GraphReadable(g, name)) return Refuse(kGraphNotLoaded, GetParent());
  const bool wasStored = g.OnMemoryCard;
  std::unique_ptr<TObject> owned = label_->RemoveObject(&g, false);
  // The link ends first: ending it puts the unknown-picture stand-in in the picture's place,
  // which must not take the place of the file chosen now.
  g.UnlinkVariable();
  const TGraphics before(g);
  if (stored) g.StoredGraphic = entry;
  g.OnMemoryCard = stored;
  if (renamed) {
    g.FileName = name;
    // A graphic found in the printer keeps the printer's own spelling of its name.
    if (!stored) GraphSetStoredName(g, name);
    // The stand-in of a missing picture gives way to the file found for it.
    g.Missing = false;
    if (g.Status == StatusPictureError) g.Status = StatusNormal;
    try {
      g.LoadPicture(false);
    } catch (const xmsg&) {
      // A graphic of the printer has no file to read: the printer prints its own. A file that
      // went between the check and the reading changes nothing more.
      if (!stored) {
        g.FileName = before.FileName;
        g.StoredGraphic = before.StoredGraphic;
        g.OnMemoryCard = wasStored;
        g.Missing = before.Missing;
        g.Status = before.Status;
        if (owned) label_->AddObject(std::move(owned), false);
        return Refuse(kGraphNotLoaded, GetParent());
      }
    }
    g.ApplyDefaults();
    label_->SaveUndo(UndoSelection);
    label_->DeselectAll();
    g.RecalcContents();
    if (stored) {
      const SIZE size = StoredGraphicSize(g);
      g.Rect = RECT{g.Rect.left, g.Rect.top, g.Rect.left + size.cx, g.Rect.top + size.cy};
    }
    RECT box{};
    POINT offset{};
    if (FitOnLabel(g, box, offset)) g.Rect = box;
  } else if (stored && !wasStored) {
    g.RecalcContents();
  }
  if (owned) {
    Finish(static_cast<TGraphics*>(owned.release()), false);
  } else {
    // A picture its caller keeps outside the label (while it edits it) is changed in place.
    g.RecalcLayout();
    result_ = &g;
  }
  return true;
}

bool TDeGraphWizard::AddNew(const std::string& name) {
  const bool stored = stored_->GetCheck() == BF_CHECKED;
  const POINT at = ToLogicalPoint(label_->ScreenScale, InsertionPoint.x, InsertionPoint.y);
  auto g = std::make_unique<TGraphics>(label_, label_->NewObjectId(), at.x, at.y, name);
  if (g->Status != StatusNormal) return Refuse(kGraphNotLoaded, GetParent());
  g->OnMemoryCard = stored;
  if (stored) {
    g->FileName = name;
    GraphSetStoredName(*g, name);
  }
  if (g->FileName != name) return Refuse(kGraphNotLoaded, GetParent());
  if (stored) {
    std::array<uint8_t, 266> entry{};
    if (!TGraphics::FindStoredGraphic(label_->GetVisor(), name, entry)) return Refuse(kGraphNotStored, this);
    g->StoredGraphic = entry;
    try {
      // Read aloud (not quietly): the object takes the graphic's stored size at the point it was
      // put, or it would stay a point that no printer prints.
      g->LoadPicture(false);
    } catch (const xmsg&) {
      // The printer prints its own graphic; the design view shows what the object can.
    }
  }
  g->ApplyDefaults();
  label_->SaveUndo(UndoSelection);
  label_->DeselectAll();
  g->RecalcContents();
  if (stored) {
    const SIZE size = StoredGraphicSize(*g);
    g->Rect = RECT{at.x, at.y, at.x + size.cx, at.y + size.cy};
  }
  RECT box{};
  POINT offset{};
  if (FitOnLabel(*g, box, offset))
    g->Rect = RECT{box.left + at.x - offset.x, box.top + at.y - offset.y, box.right + at.x - offset.x,
                   box.bottom + at.y - offset.y};
  Finish(g.release(), true);
  return true;
}

void TDeGraphWizard::Finish(TGraphics* g, bool isNew) {
  std::unique_ptr<TObject> owned(g);
  g->RecalcLayout();
  g->ViewState = ViewSelected;
  g->SetupUnits();
  TObject* added = label_->AddObject(std::move(owned), false);
  if (isNew) label_->UndoSnapshotObject(UndoInserted, added);
  result_ = g;
  // The picture's area grown by ten pixels each way, for its handles.
  RECT r = ToDeviceRect(label_->ScreenScale, g->Rect);
  const POINT origin = label_->GetOrigin();
  r = RECT{r.left - 10 + origin.x, r.top - 10 + origin.y, r.right + 10 + origin.x, r.bottom + 10 + origin.y};
  if (label_->Window) label_->Window->InvalidateRect(r, true);
}

// --- TMCGraphicsDialog ---

DEFINE_RESPONSE_TABLE1(TMCGraphicsDialog, THelpDialog)
EV_CHILD_NOTIFY(TMCGraphicsDialog::ListId, LBN_DBLCLK, ListDoubleClicked),
END_RESPONSE_TABLE;

TMCGraphicsDialog::TMCGraphicsDialog(TWindow* parent, TLabel* label, std::string& selected, TModule* module)
    : THelpDialog(parent, ResId, module), label_(label), selected_(selected) {
  list_ = new TListBox(this, ListId);
  fullNames_.reserve(10);
  displayNames_.reserve(10);
}

std::string TMCGraphicsDialog::DisplayName(const std::string& full) {
  if (full.size() <= kGraphShortLimit) return full;
  const std::size_t first = full.find('\\');
  const std::size_t last = full.rfind('\\');
  if (first == std::string::npos || first == last) return full;
  const std::size_t before = full.rfind('\\', last - 1);
  const std::string folder = full.substr(before + 1, last - before - 1);
  return full.substr(0, first) + "\\...\\" + folder + "\\" + full.substr(last + 1);
}

void TMCGraphicsDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  list_->ClearList();
  fullNames_.clear();
  displayNames_.clear();
  const TSVisor& visor = label_->GetVisor();
  for (int i = 0; i < visor.GetStoredGraphicCount(); ++i) {
    const std::string full = visor.GetStoredGraphic(i);
    fullNames_.push_back(full);
    displayNames_.push_back(DisplayName(full));
    list_->AddString(displayNames_.back());
  }
  if (!selected_.empty())
    for (std::size_t i = 0; i < fullNames_.size(); ++i)
      if (fullNames_[i] == selected_) list_->SetSelIndex(static_cast<int>(i));
}

bool TMCGraphicsDialog::CanClose() {
  const int sel = list_->GetSelIndex();
  // By position, not by the shortened text: two long names may shorten alike.
  if (sel < 0 || static_cast<std::size_t>(sel) >= fullNames_.size()) return false;
  selected_ = fullNames_[static_cast<std::size_t>(sel)];
  return true;
}

void TMCGraphicsDialog::ListDoubleClicked() {
  if (list_->GetSelIndex() >= 0) CloseWindow(IDOK);
}

void InstallPictureWizardHooks() {
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.PictureWizard = [](TLabel& label, POINT at, TObject* existing) {
    TDeGraphWizard wizard(GraphMainWindow(), &label, nullptr);
    wizard.InsertionPoint = at;
    if (auto* g = dynamic_cast<TGraphics*>(existing)) wizard.SetGraphic(g);
    return wizard.Execute() == IDOK ? 1 : 0;
  };
  hooks.PictureFileDialog = [](TLabel&, bool, const std::string& folder) {
    std::string name;
    return dedoz4Open(GraphMainWindow(), name, PictureStartFolder(folder), 6, std::string(), 0) ? name : std::string();
  };
  SetLabelEditorHooks(std::move(hooks));
}

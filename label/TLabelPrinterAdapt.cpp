// What the label adapts after it was bound to a printer: sample contents for objects whose
// variable went missing, objects that cannot be computed for the new printer leaving the label,
// the driver's cutter, and the messages collected while binding.
#include "label/TLabelPrinterBinding.h"

#include "label/TLabel.h"

#include <algorithm>

#include "richobjects/CreateObjectOfKind.h"
#include "objects/ObjectKind.h"
#include "objects/TGroup.h"
#include "objects/TRectangle.h"
#include "services/TDeskTop.h"
#include "platform/framework/TWindow.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "richobjects/TBarcode.h"
#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/TExtKadroError.h"
#include "variables/TFormat.h"
#include "services/MessageIds.h"

namespace {

// The text an object takes in place of the value of a variable it lost: as many characters as it
// shows now, counting up through the characters its format allows.
TKadroContents CountedSample(const TFormat* format, size_t length) {
  std::string allowed;
  if (format != nullptr) format->GetAllowedCharacters(allowed, false);
  // With no format, or one that allows nothing, digits stand in. The set is therefore not empty,
  // which the indexing and the modulo below rely on.
  if (allowed.empty()) allowed = "0123456789";
  // Start at the first "a"/"A", or where the characters stop rising; else at the second one.
  size_t start = 0;
  // The bytes are compared as unsigned, so characters above 127 count as higher than ASCII ones
  // instead of ending the rise.
  while (start + 1 < allowed.size() && allowed[start] != 'a' && allowed[start] != 'A' &&
         static_cast<unsigned char>(allowed[start + 1]) >= static_cast<unsigned char>(allowed[start]))
    ++start;
  // Only a stop on "a" or "A" is kept. For the digits the scan ends at "9", start goes back to 1,
  // and a length of 12 gives "123456789012".
  if (allowed[start] != 'a' && allowed[start] != 'A') start = allowed.size() > 1 ? 1 : 0;
  std::string text;
  for (size_t i = 0; i < length; ++i) text += allowed[(start + i) % allowed.size()];
  return TKadroContents(text);
}

// The pointer leads into the object, which keeps ownership. Null means a kind without contents to
// replace, and the caller skips it.
TKadroContents* ShownContents(TObject* o) {
  if (auto* text = dynamic_cast<TText*>(o)) return &text->Contents;
  if (auto* barcode = dynamic_cast<TBarcode*>(o)) return &barcode->Contents;
  return nullptr;
}

}  // namespace

// ChangePrinter calls this before it recalculates the objects, so sizes and layout are worked out
// from the sample.
void TLabelPrinterBinding::GiveSampleContentsToUnlinkedObjects() {
  if (!label_.UnresolvedVarLinks) return;
  for (TObject* o : label_.Objects) {
    // A positive id with no variable behind it marks the lost link. Objects that never had a
    // variable keep their contents.
    if (o->VariableID <= 0 || o->Variable != nullptr) continue;
    TKadroContents* contents = ShownContents(o);
    if (contents == nullptr || contents->IsEmpty()) continue;
    const size_t length = contents->Narrow().size();
    o->SetContents(CountedSample(o->Format, length), -1, -1);
    o->ContentsChanged = true;
  }
}

// ChangePrinter gives status 3 to objects whose recalculation threw. They are collected first
// because removing them changes the list being walked.
void TLabelPrinterBinding::DropFailedObjects(bool silent) {
  std::vector<TObject*> failed;
  for (TObject* o : label_.Objects)
    if (o->Status == 3) failed.push_back(o);
  if (failed.empty()) return;
  // Silent holds back only the message and the repaint; the objects leave the label either way.
  if (!silent) {
    ReportError(label_.Window, Msg::SomeObjectsDidNotSuit);
    if (label_.Window) label_.Window->Invalidate();
  }
  // Only addresses are compared, so the question can be asked about an object that is already
  // gone.
  auto inLabel = [this](const TObject* object) {
    for (TObject* o : label_.Objects)
      if (o == object) return true;
    return false;
  };
  for (TObject* o : failed) {
    // A failed group may already have left with its last members.
    if (!inLabel(o)) continue;
    // The members of a failed group stay in the label as single objects, unless they failed
    // themselves. Their links are cut before the group goes, so none points to it.
    if (auto* failedGroup = dynamic_cast<TGroup*>(o)) {
      for (TObject* m : failedGroup->Members) {
        m->Group = nullptr;
        m->GroupID = 0;
      }
      failedGroup->Members.clear();
    }
    if (TGroup* group = o->Group) {
      auto& members = group->Members;
      members.erase(std::remove(members.begin(), members.end(), o), members.end());
      o->Group = nullptr;
      o->GroupID = 0;
      // A pair that loses one member is dissolved; a group of three keeps two and is only laid out
      // again.
      if (members.size() < 2) {
        // Taken while the group still lists its remaining members, before they are unlinked.
        label_.UndoSnapshotObject(3, group);
        for (TObject* m : members) {
          m->Group = nullptr;
          m->GroupID = 0;
        }
        members.clear();
        group->MemberNames.clear();
        label_.InvalidateObject(group);
        label_.Selection.Detach(group);
        label_.RemoveObject(group, true);
      } else {
        group->RecalcLayout();
        label_.InvalidateObject(group);
      }
    }
    // Out of the selection even when its selected mark was lost with its group.
    label_.Selection.Detach(o);
    label_.RemoveObject(o, true);
  }
}

// Carries the label's cutter settings to the driver, the opposite direction of
// QueryDriverSettings. A context passed in stays the caller's; without one, a temporary context
// serves the queries.
void TLabelPrinterBinding::ApplyCutterSettings(TKadroPrinter& printer, TKadroPrintDC* dc) {
  std::unique_ptr<TKadroPrintDC> temporary;
  if (dc == nullptr) {
    temporary = std::make_unique<TKadroPrintDC>(printer.GetInfo(), printer.GetDevMode());
    dc = temporary.get();
  }
  // Another driver or an invalid context leaves t at 0, and the method returns before writing
  // anything.
  int t = 0, s = 0;
  if (printer.IsKadroDriver() && dc->IsValid()) {
    t = label_.Visor.QueryDriver(dc->Channel(), 219);
    s = label_.Visor.QueryDriver(dc->Channel(), 382);
  }
  // If the context was the temporary one, dc dangles from here on, so nothing below may use it.
  temporary.reset();
  if (t != 1 && t != 2) return;
  // The label's cutter: on, its mode (0 after each label, 1 after a count) and the count.
  const bool enabled = label_.Settings.CutterMode;
  const int mode = label_.Settings.DriverValue1;
  const int interval = label_.Settings.DriverValue2;
  auto write = [&](int16_t query, int32_t value) { label_.Visor.WriteDevModeSetting(&printer, query, value); };
  if (enabled) {
    // A reply of 1 accepts only the count mode; 2 accepts both modes.
    const bool fits = (t == 1 && mode == 1) || (t == 2 && (mode == 0 || mode == 1));
    if (!fits) {
      // A negative s means setting 382 is not available, so the cutter values themselves are
      // zeroed instead.
      if (s >= 0) {
        write(382, 1);
      } else {
        write(306, 0);
        if (t == 2) write(307, 0);
      }
    } else if (mode == 0) {
      // Mode 0 fits only when t is 2, so 307 can be written here without another check.
      write(306, 0);
      write(307, 1);
      if (s >= 0) write(382, 0);
    } else {
      write(306, interval);
      write(307, 0);
      if (s >= 0) write(382, 0);
    }
  } else {
    write(306, 0);
    if (t == 2) write(307, 0);
    if (s >= 0) write(382, 0);
  }
}

void TLabelPrinterBinding::AddPendingPrinterMessage(int id) {
  // Ids beyond the tenth are dropped without notice; the texts have no such limit.
  if (PendingPrinterMessageIds.size() < 10) PendingPrinterMessageIds.push_back(id);
}

void TLabelPrinterBinding::AddPendingPrinterMessage(const std::string& text) { PendingPrinterMessageTexts.push_back(text); }

void TLabelPrinterBinding::ReportPendingPrinterMessages(bool silent) {
  const bool any = !PendingPrinterMessageIds.empty() || !PendingPrinterMessageTexts.empty();
  if (silent || !any) return;
  // Entries left from earlier errors would otherwise appear in this report. Ids are listed before
  // texts.
  ExtKadroError().Clear();
  for (int id : PendingPrinterMessageIds) ExtKadroError().AddEntry(id, TKadroContents());
  for (const std::string& text : PendingPrinterMessageTexts) ExtKadroError().Add(text, "");
  ReportError(label_.Window, Msg::PrinterReportedLabelProblems);
}

void TLabelPrinterBinding::GetMarkerLineRect(bool landscape, int& x, int& y, int& width, int& height) const {
  const int thickness = DeskTop.LineThickness;
  const int offset = DeskTop.LineXOffset;
  // A driver that turns the print turns the side the line marks.
  const int rotation = label_.Visor.GetPrintRotation();
  const bool flip = label_.Visor.HasPrintRotation() &&
                    ((rotation == 0 && label_.Visor.GetQueryValue() == 1) || (rotation != 0 && label_.Visor.GetQueryValue() == 0));
  const int sizeX = static_cast<int>(label_.Settings.LabelSizeX), sizeY = static_cast<int>(label_.Settings.LabelSizeY);
  if (landscape) {
    // With a width of 1000, an offset of 20 and a thickness of 5, x is 975, or 20 when flipped.
    x = flip ? offset : sizeX - offset - thickness;
    y = 0;
    width = thickness;
    height = sizeY;
  } else {
    x = 0;
    y = flip ? offset : sizeY - offset - thickness;
    width = sizeX;
    height = thickness;
  }
}

void TLabelPrinterBinding::UpdateMarkerLine() {
  for (TObject* o : label_.Objects) {
    if (!o->MarkerLine) continue;
    if (dynamic_cast<TRectangle*>(o) != nullptr) {
      int x = 0, y = 0, w = 0, h = 0;
      GetMarkerLineRect(label_.GetOrientation() == DMORIENT_LANDSCAPE, x, y, w, h);
      o->Rect = RECT{x, y, x + w, y + h};
      o->RecalcContents();
      o->RecalcLayout();
    }
    // Only the first marked object is considered, even when it is not a rectangle and was left
    // unchanged.
    return;
  }
}

void TLabelPrinterBinding::AddMarkerLine() {
  int x = 0, y = 0, w = 0, h = 0;
  GetMarkerLineRect(label_.GetOrientation() == DMORIENT_LANDSCAPE, x, y, w, h);
  TObject* line = CreateObjectOfKind(&label_, KindLine, label_.NewObjectId());
  if (line == nullptr) return;
  std::string name = "Marker Line";
  // Numbering starts at 2: "Marker Line", then "Marker Line2", until a name is free.
  for (int n = 2; label_.FindObjectByName(name) != nullptr; ++n) name = "Marker Line" + std::to_string(n);
  line->Name = name;
  line->MarkerLine = true;
  line->ApplyDefaults();
  // Set after the defaults, so they cannot replace the computed position.
  line->Rect = RECT{x, y, x + w, y + h};
  line->SetupUnits();
  // The label takes ownership here; until then the line is held by a bare pointer.
  label_.AddObject(std::unique_ptr<TObject>(line), false);
  label_.DocumentModified = true;
}

void TLabelPrinterBinding::QueryDriverSettings(TKadroPrinter& printer) {
  // These starting values stand for a driver that was not asked, which turns the cutter off below.
  int t = -1, p = -1, e = 0, s = -1;
  {
    WriteRunLog("...retrieving devmode\r\n");
    TKadroPrintDC dc(printer.GetInfo(), printer.GetDevMode());
    if (printer.IsKadroDriver() && dc.IsValid()) {
      t = label_.Visor.QueryDriver(dc.Channel(), 219);
      p = label_.Visor.QueryDriver(dc.Channel(), 306);
      e = t == 2 ? label_.Visor.QueryDriver(dc.Channel(), 307) : 0;
      s = label_.Visor.QueryDriver(dc.Channel(), 382);
    }
  }
  if (t != 1 && t != 2) {
    label_.Settings.CutterMode = false;
  } else if (s <= 0) {
    // The driver's choice: a cut after each label, after a count of labels, or none.
    if (s < 0) label_.Settings.CutterMode = true;
    // The cut after each label wins over a count. With e at 0 and p at 5, the mode becomes 1 and
    // the count 5. When s is above 0, this is skipped and the label keeps its settings.
    if (e > 0) {
      label_.Settings.DriverValue1 = 0;
    } else if (p > 0) {
      label_.Settings.DriverValue1 = 1;
      label_.Settings.DriverValue2 = p;
    } else {
      label_.Settings.DriverValue1 = 0;
      // Takes back the switch-on made above for a negative s, since neither kind of cut is set.
      label_.Settings.CutterMode = false;
    }
  }
}

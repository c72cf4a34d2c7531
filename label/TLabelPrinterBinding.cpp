// The label's binding to its printer: the page geometry the printer's driver gives, the driver
// companion, the device context, and the objects laid out again for the printer; the choice of
// another printer; and the binding of a label read from a file to its stored printer.
#include "label/TLabelPrinterBinding.h"

#include "label/TLabel.h"

#include "services/ErrorReport.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/JobState.h"
#include "services/TExtKadroError.h"
#include "services/TDeskTop.h"
#include "platform/utility/DeviceScale.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "richobjects/BarcodeDataErrors.h"
#include "richobjects/TBarcode.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/WinGdi.h"
#include "platform/print/RecordBytes.h"
#include "printer/DriverCommand.h"
#include "printer/TKadroPrintDC.h"
#include "printer/TKadroPrinters.h"
#include "printer/PrinterDialogHooks.h"
#include "platform/framework/TDocManager.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "platform/framework/TWindow.h"
#include "label/TLabelDocument.h"
#include "platform/barcode/TLabelBarServer.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

TXY ScaleOf(int dpiX, int dpiY) {
  TXY s = MakeScale(dpiX > 0 ? dpiX : 300);
  s.dpiY = dpiY > 0 ? dpiY : s.dpiX;
  s.ppmY = s.dpiY / 25.4;
  return s;
}

bool IsCustomPaper(int id) { return id == DMPAPER_USER; }

// The kinds whose frame follows the measured text: single-line text, paragraph, and the text
// kind 311 that only older files carry.
bool IsMeasuredText(const TObject& o) { return o.Kind == KindText || o.Kind == KindParagraph || o.Kind == 311; }

int16_t Clamp16(long v) { return static_cast<int16_t>(std::clamp(v, 0L, 32767L)); }

}  // namespace

void TLabelPrinterBinding::BindPrinterDevice() {
  if (!label_.Printer.IsValid()) return;
  label_.PrintDC = std::make_unique<TKadroPrintDC>(label_.Printer.GetInfo(), label_.Printer.GetDevMode());
  // The printer's resolution is the label's: units in dots and the printer scale count with it.
  if (label_.PrintDC->IsValid()) InitDeviceScale(label_.PrinterScale, *label_.PrintDC);
  label_.Visor.SetPrinter(&label_.Printer);
  if (label_.Visor.HasDriverData()) {
    // A new label takes the driver's cutter settings once; a label that did not ask keeps its
    // own (those of its file, or those it took before).
    if (label_.IsNew) label_.Visor.SetAskDriverCutter(true);
    const bool asked = label_.Visor.GetAskDriverCutter();
    label_.Visor.ReadDriverInfo(&label_.Printer, label_.PrintDC->Channel(), false);
    if (asked && !label_.Visor.GetAskDriverCutter()) {
      const DriverCutterSettings& cutter = label_.Visor.GetCutterSettings();
      label_.Settings.CutterMode = cutter.CutterEnabled;
      label_.Settings.DriverValue1 = cutter.CutterMode;
      label_.Settings.DriverValue2 = cutter.CutInterval;
    }
  }
  TakeDriverInfo();
}

void TLabelPrinterBinding::TakeDriverInfo() {
  // Our driver always prints the label's print options.
  if (label_.Visor.HasDriverData()) label_.Settings.DriverOption = true;
  if (label_.BarServer) {
    TBarPrinter p;
    p.Name = label_.Printer.GetDevice();
    p.LabelDriver = label_.Printer.IsKadroDriver();
    p.Dpi = label_.PrinterScale.dpiX;
    // The engine's answer does not decide the binding: a failure there leaves the label as it is.
    try {
      label_.BarServer->SetPrinterA(p, label_.Settings.BarServerFlag);
    } catch (...) {
    }
  }
}

void TLabelPrinterBinding::TakeUpLoadedLabel() {
  label_.BeingLoaded = false;
  MirrorOffsetPending = true;
  // What became of the stored paper is told with the binding's other messages; the label's own
  // layout stays as it was designed.
  if (PaperMissingWarning) AddPendingPrinterMessage(Msg::StoredPaperUnknownToPrinter);
  if (SheetLayoutWarning) AddPendingPrinterMessage(Msg::SheetPaperBecameCustom);
  if (RollLayoutWarning) AddPendingPrinterMessage(Msg::RollPaperLostWithPrinter);
  PaperMissingWarning = SheetLayoutWarning = RollLayoutWarning = false;
}

void TLabelPrinterBinding::ChangePrinter(bool resetUnits, bool restorePrinterBarcodes, bool silent) {
  WriteRunLog("...ChangePrinter BEGIN\r\n");
  label_.PrintDC.reset();
  PendingPrinterMessageIds.clear();
  PendingPrinterMessageTexts.clear();
  const bool firstBinding = !EverBound;
  TLabelSettings& s = label_.Settings;
  if (label_.BeingLoaded) TakeUpLoadedLabel();

  // A label without a usable printer takes the default one.
  if (label_.Printer.SetupError() && !NotDefined) {
    WriteRunLog("...kadro get default printer\r\n");
    std::string name;
    GetDefaultLabelPrinter(name);
    if (name.empty()) throw TXOwl(Msg::NoPrinterInstalled);
    WriteRunLog("...set kadro printer\r\n");
    label_.Printer.SetPrinterByName(name);
    WriteRunLog("...printer get setup\r\n");
  }
  if (!NotDefined) {
    WriteRunLog("...svisor prepare printer\r\n");
    label_.Visor.SetPrinter(&label_.Printer);
  }

  std::unique_ptr<TKadroPrintDC> dc;
  DEVMODE& dm = label_.Printer.GetDevMode();
  const bool landscape = dm.dmOrientation() == DMORIENT_LANDSCAPE;
  if (!NotDefined && !label_.Printer.SetupError()) {
    // Geometry from the driver.
    WriteRunLog("...bNotDefined == false \r\n");
    WriteRunLog("...retrieving printer data\r\n");
    WriteRunLog("...retrieving devmode\r\n");
    if (IsCustomPaper(dm.dmPaperSize()) && dm.dmPaperWidth() < 2 && dm.dmPaperLength() < 2) {
      TKadroPrintDC probe(label_.Printer.GetDriver(), label_.Printer.GetDevice(), label_.Printer.GetPort(), nullptr);
      if (probe.IsValid()) {
        if (auto copy = CopyPrinterDevMode(label_.Printer)) {
          copy->SetPaperLength(Clamp16(probe.GetDeviceCaps(VERTSIZE) * 10L));
          copy->SetPaperWidth(Clamp16(probe.GetDeviceCaps(HORZSIZE) * 10L));
          label_.Printer.SetDevMode(std::move(*copy));
        }
      }
    }
    WriteRunLog("...before PrintDC\r\n");
    dc = std::make_unique<TKadroPrintDC>(label_.Printer.GetDriver(), label_.Printer.GetDevice(), label_.Printer.GetPort(), &dm);
    if (!dc->IsValid()) {
      ExtKadroError().AddEntry(15023, TKadroContents());
      throw TXOwl(dc->LoadError().empty() ? "Printer error" : dc->LoadError());
    }
    WriteRunLog("...after PrintDC\r\n");
    label_.PrinterScale = ScaleOf(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
    WriteRunLog("...escape GETPHYSPAGESIZE\r\n");
    const POINT phys = ToLogicalPoint(label_.PrinterScale, dc->GetDeviceCaps(PHYSICALWIDTH), dc->GetDeviceCaps(PHYSICALHEIGHT));
    s.PhysPageSizeX = phys.x, s.PhysPageSizeY = phys.y;
    WriteRunLog("...escape GETPRINTINGOFFSET\r\n");
    const POINT offset =
        ToLogicalPoint(label_.PrinterScale, dc->GetDeviceCaps(PHYSICALOFFSETX), dc->GetDeviceCaps(PHYSICALOFFSETY));
    s.PageOffsetX = offset.x, s.PageOffsetY = offset.y;
    const POINT area = ToLogicalPoint(label_.PrinterScale, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    s.PageSizeX = area.x, s.PageSizeY = area.y;
    s.PrintQuality = dm.dmPrintQuality();
    s.PaperFormat = dm.dmPaperSize();
    // Paper axes: some drivers give width and length already turned for the orientation.
    const long w = dm.dmPaperWidth(), l = dm.dmPaperLength();
    const long px = s.PhysPageSizeX / 10, py = s.PhysPageSizeY / 10;
    const bool turned =
        landscape ? (std::labs(w - l) > 100 && std::labs(py - w) > 100 && std::labs(px - l) > 100 &&
                     std::labs(px - w) < 20 && std::labs(py - l) < 20)
                  : (std::labs(w - l) > 100 && std::labs(px - w) > 100 && std::labs(py - l) > 100 &&
                     std::labs(py - w) < 20 && std::labs(px - l) < 20);
    if (landscape == turned) {
      s.PaperSizeX = w * 10, s.PaperSizeY = l * 10;
    } else {
      s.PaperSizeX = l * 10, s.PaperSizeY = w * 10;
    }
    label_.Printer.NotePaperAxes(turned);
    // Repairs.
    if (s.PhysPageSizeX == 0 || s.PhysPageSizeY == 0) s.PhysPageSizeX = s.PageSizeX, s.PhysPageSizeY = s.PageSizeY;
    if (s.PaperSizeX <= 0 || s.PaperSizeY <= 0 || s.PaperFormat <= 68)
      s.PaperSizeX = s.PhysPageSizeX, s.PaperSizeY = s.PhysPageSizeY;
    s.PhysPageSizeX = std::max(s.PhysPageSizeX, s.PaperSizeX);
    s.PhysPageSizeY = std::max(s.PhysPageSizeY, s.PaperSizeY);
    if (std::labs(s.PhysPageSizeX - s.PaperSizeX) <= 10) s.PhysPageSizeX = s.PaperSizeX;
    if (std::labs(s.PhysPageSizeY - s.PaperSizeY) <= 10) s.PhysPageSizeY = s.PaperSizeY;
    if (std::labs(s.PageSizeX - s.PaperSizeX) <= 10) s.PageSizeX = s.PaperSizeX;
    if (std::labs(s.PageSizeY - s.PaperSizeY) <= 10) s.PageSizeY = s.PaperSizeY;
  } else if (NotDefined) {
    // Geometry from the DEVMODE alone.
    WriteRunLog("...bNotDefined == true \r\n");
    WriteRunLog("...retrieving devmode\r\n");
    s.PhysPageSizeX = (landscape ? dm.dmPaperLength() : dm.dmPaperWidth()) * 10L;
    s.PhysPageSizeY = (landscape ? dm.dmPaperWidth() : dm.dmPaperLength()) * 10L;
    s.PageOffsetX = s.PageOffsetY = 0;
    s.PrintQuality = dm.dmPrintQuality();
    s.PaperFormat = dm.dmPaperSize();
    if (s.PhysPageSizeX < 10 || s.PhysPageSizeY < 10) s.PhysPageSizeX = s.PaperSizeX, s.PhysPageSizeY = s.PaperSizeY;
    s.PageSizeX = s.PaperSizeX, s.PageSizeY = s.PaperSizeY;
  }

  // A page made of several printer pages glued with an overlap.
  if (s.IsMultiband && s.NumberOfBands > 1) {
    const long n = s.NumberOfBands;
    if (landscape) {
      const long margin = s.PhysPageSizeY - s.PageSizeY - s.PageOffsetY;
      s.PhysPageSizeY = s.PhysPageSizeY * n - (n - 1) * s.Overlap;
      s.PageSizeY = s.PhysPageSizeY - s.PageOffsetY - margin;
    } else {
      const long margin = s.PhysPageSizeX - s.PageSizeX - s.PageOffsetX;
      s.PhysPageSizeX = s.PhysPageSizeX * n - (n - 1) * s.Overlap;
      s.PageSizeX = s.PhysPageSizeX - s.PageOffsetX - margin;
    }
  }

  if (s.VariableSizing) s.UpdatePaperLimits(&label_);

  // The driver companion reads the driver's tables through the new device context.
  WriteRunLog("...svisor change printer\r\n");
  label_.Visor.ReadDriverInfo(NotDefined ? nullptr : &label_.Printer, dc ? dc->Channel() : nullptr, silent);
  WriteRunLog("...labelbarserver set printer\r\n");
  TakeDriverInfo();

  // Two colour planes need a driver that prints them; without one the second colour moves
  // to the back side. A page fitted to the label may turn its two sides into two colours.
  {
    const auto info = label_.Visor.GetDriverInfo();
    const unsigned colourSupport = kadro::platform::GetU16(info, 12);
    if (s.TwoSided && colourSupport == 0) {
      ColoursSetAside = {true, s.CurrentSide, false};
      s.TwoSided = false;
      s.CurrentSide = 0;
      if ((!AdoptPrintingOffset && label_.Printer.IsKadroDriver() && PaperSizeKnown(label_.Printer)) || s.Plane2 || s.Plane3) {
        s.RestoreLabelOffset();
      } else {
        s.PlaneCount = 2;
        MoveSecondColourToBackSide();
        ColoursSetAside.OnBackSide = true;
      }
    }
    if (FitPageToLabel && s.PlaneCount == 2 && colourSupport != 0) {
      s.TwoSided = true;
      s.CurrentSide = s.CurrentPlane == 2 ? 1 : 0;
      s.CurrentPlane = 1;
      MoveBackSideToSecondColour();
      ColoursSetAside = {};
    }
    // Back on a printer of two colours, the colours set aside return as they were designed.
    if (ColoursSetAside.Pending && colourSupport != 0 && !s.TwoSided) {
      s.TwoSided = true;
      s.CurrentSide = ColoursSetAside.ShownColour;
      if (ColoursSetAside.OnBackSide) {
        MoveBackSideToSecondColour();
        s.PlaneCount = 1;
        s.CurrentPlane = 1;
      }
    }
    if (colourSupport != 0) ColoursSetAside = {};
    // A label printer prints one side: a second colour moved to the back side comes to the
    // front again, marked, and prints in the printer's one colour rather than not at all.
    if (ColoursSetAside.OnBackSide && label_.Printer.IsKadroDriver() && !s.Plane2 && !s.Plane3) {
      MoveBackSideToSecondColour();
      s.PlaneCount = 1;
      s.CurrentPlane = 1;
      ColoursSetAside.OnBackSide = false;
    }
  }

  // A cutter the driver does not report is off.
  {
    const int cutter = label_.Printer.IsKadroDriver() && dc ? label_.Visor.QueryDriver(dc->Channel(), 219) : -1;
    if (cutter != 1 && cutter != 2) label_.Settings.CutterMode = false;
  }

  // Where the paper comes from.
  const bool known = PaperSizeKnown(label_.Printer);
  if (label_.Printer.IsKadroDriver()) {
    if (!known) s.UsePrinterPaper = false;
    if (!s.Plane2 && !s.Plane3) s.PlaneCount = s.CurrentPlane = 1;
  } else {
    if (!known && !NotDefined) s.UsePrinterPaper = true;
    if (s.PaperFormat < 256) s.UsePrinterPaper = true;
  }

  if (AdoptPrintingOffset) {
    AdoptPrintingOffset = false;
    s.LabelOffsetX = s.PageOffsetX, s.LabelOffsetY = s.PageOffsetY;
    s.SetupUnitValues(&label_);
  }
  // The page shrinks to the label.
  if (FitPageToLabel) {
    s.LabelOffsetX = s.LabelOffsetY = 0;
    s.WebX = s.WebY = 1;
    s.GapX = s.GapY = 0;
    if (s.LabelSizeX < s.PhysPageSizeX) s.PhysPageSizeX = s.PageSizeX = s.PaperSizeX = s.LabelSizeX;
    if (s.LabelSizeY < s.PhysPageSizeY) s.PhysPageSizeY = s.PageSizeY = s.PaperSizeY = s.LabelSizeY;
    FitPageToLabel = false;
    s.SetupUnitValues(&label_);
    s.UsePrinterPaper = false;
  }

  // The label on the page.
  auto webs = [&] {
    s.WebX = static_cast<int>((s.PhysPageSizeX - s.LabelSizeX - s.LabelOffsetX) / std::max(1L, s.GapX + s.LabelSizeX)) + 1;
    s.WebY = static_cast<int>((s.PhysPageSizeY - s.LabelSizeY - s.LabelOffsetY) / std::max(1L, s.GapY + s.LabelSizeY)) + 1;
  };
  if (NewLabel) {
    s.LabelSizeX = s.PageSizeX, s.LabelSizeY = s.PageSizeY;
    s.LabelOffsetX = s.PageOffsetX, s.LabelOffsetY = s.PageOffsetY;
    if (s.WebX == -1) webs();
    s.SetupUnitValues(&label_);
    if (DeskTop.CreateLineMarker) AddMarkerLine();
    NewLabel = false;
  } else {
    WriteRunLog("...not new\r\n");
    bool changed = false;
    const auto sheet = [&] {
      return SheetLayout{s.LabelSizeX, s.LabelSizeY, s.LabelOffsetX, s.LabelOffsetY, s.WebX, s.WebY};
    };
    // A sheet an earlier printer cut down is laid out as designed again, and cut only as far as
    // this printer's page needs.
    const SheetLayout before = sheet();
    SheetLayout designed = before;
    if (SheetSetAside.Pending) {
      if (sheet() == SheetSetAside.Cut) {
        designed = SheetSetAside.Designed;
        s.LabelSizeX = designed.SizeX, s.LabelSizeY = designed.SizeY;
        s.LabelOffsetX = designed.OffsetX, s.LabelOffsetY = designed.OffsetY;
        s.WebX = designed.WebX, s.WebY = designed.WebY;
        changed = !(designed == SheetSetAside.Cut);
      }
      SheetSetAside = {};
    }
    auto clip = [&](long& size, long& offset, long phys) {
      if (size > phys + 10) size = phys, changed = true;
      if (size + offset > phys + 10) offset = phys - size, changed = true;
    };
    clip(s.LabelSizeX, s.LabelOffsetX, s.PhysPageSizeX);
    clip(s.LabelSizeY, s.LabelOffsetY, s.PhysPageSizeY);
    while (s.WebX > 1 && s.LabelSizeX * s.WebX + s.LabelOffsetX + s.GapX * (s.WebX - 1) > s.PhysPageSizeX + 15)
      --s.WebX, changed = true;
    while (s.WebY > 1 && s.LabelSizeY * s.WebY + s.LabelOffsetY + s.GapY * (s.WebY - 1) > s.PhysPageSizeY + 15)
      --s.WebY, changed = true;
    if (!(sheet() == designed)) SheetSetAside = {true, designed, sheet()};
    // A label made smaller for this printer: whoever looks at the label is told what it was
    // designed as, and the run log keeps it. A printer that cuts it just as the last one did
    // changes nothing and says nothing.
    const long keptX = designed.SizeX, keptY = designed.SizeY;
    const int keptAcross = designed.WebX, keptDown = designed.WebY;
    const bool shrunk = s.LabelSizeX != keptX || s.LabelSizeY != keptY || s.WebX != keptAcross || s.WebY != keptDown;
    if (shrunk && !(sheet() == before)) {
      const int unit = s.ULabelSizeX.GetUnit();
      const auto size = [unit](long x, long y) {
        TUnit ux, uy;
        ux.Setup(unit, x, 0);
        uy.Setup(unit, y, 0);
        return ux.Format() + " x " + uy.Format() + " " + TUnit::UnitName(unit);
      };
      std::string text = LoadResString(Msg::LabelShrunkForPrinter) + " " + size(s.LabelSizeX, s.LabelSizeY);
      if (s.WebX != keptAcross || s.WebY != keptDown)
        text += ", " + std::to_string(s.WebX) + " x " + std::to_string(s.WebY);
      text += " (" + size(keptX, keptY);
      if (s.WebX != keptAcross || s.WebY != keptDown) text += ", " + std::to_string(keptAcross) + " x " + std::to_string(keptDown);
      text += ")";
      WriteRunLog("%s\r\n", text.c_str());
      AddPendingPrinterMessage(text);
    }
    if (!s.UsePrinterPaper) {
      WriteRunLog("...get local devmode\r\n");
      if (auto copy = CopyPrinterDevMode(label_.Printer)) {
        long pw = s.PageSizeX, ph = s.PageSizeY;
        if (s.IsMultiband && s.NumberOfBands > 1) {
          long& feed = landscape ? ph : pw;
          feed = (feed - (s.NumberOfBands - 1) * s.Overlap) / s.NumberOfBands;
        }
        if (landscape) {
          copy->SetPaperWidth(Clamp16(std::max(ph, s.PaperSizeY) / 10));
          copy->SetPaperLength(Clamp16(std::max(pw, s.PaperSizeX) / 10));
        } else {
          copy->SetPaperWidth(Clamp16(std::max(pw, s.PaperSizeX) / 10));
          copy->SetPaperLength(Clamp16(std::max(ph, s.PaperSizeY) / 10));
        }
        WriteRunLog("...set devmode\r\n");
        label_.Printer.SetDevMode(std::move(*copy));
        changed = true;
      }
    }
    if (changed || resetUnits) s.SetupUnitValues(&label_);
    if (s.WebX == -1) webs();
  }

  // A label read from a file that runs right to left mirrors its offset once.
  if (MirrorOffsetPending) {
    MirrorOffsetPending = false;
    if (s.IsAcrossReversed()) {
      s.SaveLabelOffset();
      s.MirrorLabelOffsetX();
    }
  }

  // The form name of a standard paper, from the driver's paper list.
  {
    DEVMODE& live = label_.Printer.GetDevMode();
    if ((!(live.dmFields() & DM_FORMNAME) && live.dmPaperSize() < 256) || DeskTop.CheckPrinterForms) {
      for (const auto& paper : kadro::platform::PaperList(label_.Printer.GetInfo()))
        if (paper.Id == live.dmPaperSize()) {
          live.SetFormName(paper.Name.substr(0, CCHFORMNAME - 1));
          live.WriteU32(DevModeOffset::Fields, live.dmFields() | DM_FORMNAME);
          break;
        }
    }
  }
  // The status bar and the zoom of a shown label.
  if (!silent && label_.Window) {
    WriteRunLog("...showprinter, showform\r\n");
    label_.ShowPrinterName();
    label_.ShowPageStatus();
    if (!label_.ZoomInitialised) {
      // The default zoom mode fits the label (or page) to the window now that its size is known.
      label_.ZoomInitialised = true;
      label_.SetZoomMode(DeskTop.DefaultZoom);
      label_.RecalcViewExtent(label_.ZoomMode);
    }
  }

  // The label keeps the device context of this binding.
  WriteRunLog("...retrieving printer data\r\n");
  WriteRunLog("...retrieving devmode\r\n");
  WriteRunLog("...setting PrnDC\r\n");
  if (!dc && !label_.Printer.SetupError())
    dc = std::make_unique<TKadroPrintDC>(label_.Printer.GetDriver(), label_.Printer.GetDevice(), label_.Printer.GetPort(), &label_.Printer.GetDevMode());
  label_.PrintDC = std::move(dc);

  // Objects whose variable went missing show sample contents.
  WriteRunLog("...setting up all sizes of objects\r\n");
  GiveSampleContentsToUnlinkedObjects();

  // The objects are laid out for the printer. Barcodes that were printed as pictures for the
  // printer before may go to this one as barcodes again.
  for (TObject* o : label_.Objects) {
    if (restorePrinterBarcodes && o->Kind == KindBarcode)
      if (auto* barcode = dynamic_cast<TBarcode*>(o)) barcode->Description.ForcePicture = false;
    o->RecalcSize();
    try {
      o->RecalcContents();
    } catch (const TXOwl& e) {
      // Data the barcode cannot encode is the data's fault, not the printer's: the object stays,
      // marked invalid with the engine's reason so that the user sees it and can mend it, and a
      // print of it fails saying so.
      auto* barcode = dynamic_cast<TBarcode*>(o);
      if (barcode == nullptr || !IsBarcodeDataError(static_cast<long>(e.ResId()))) o->Status = 3;
      else if (barcode->UpdateHint()) o->Status = StatusWarning;
    } catch (const std::exception&) {
      o->Status = 3;
    }
    if (o->Status == 3) continue;
    // With new units the texts' frames are measured again on this printer before the layout.
    if (resetUnits && IsMeasuredText(*o))
      if (auto* text = dynamic_cast<TText*>(o)) text->RemeasureForPrinter(false);
    o->RecalcLayout();
    if (resetUnits) o->ResetUnitResolution();
    else o->ChangeUnitResolution();
  }
  // An object that cannot be computed for this printer leaves the label, and a group left
  // with fewer than two members is dissolved.
  DropFailedObjects(silent);
  if (OrientationChanged) {
    OrientationChanged = false;
    if (!silent && label_.Window) label_.RecalcViewExtent(label_.ZoomMode);
  }

  // The background picture placed again at the new printer's resolution.
  label_.PrepareBackgroundForPrint();
  WriteRunLog("...RFIDData change printer\r\n");
  label_.PrinterChangeNotices.clear();
  label_.RFIDTag.AdaptToPrinter();
  // What the tag's move said (set aside, objects no longer reading it) joins the change's summary.
  for (const int id : label_.PrinterChangeNotices) AddPendingPrinterMessage(id);
  label_.PrinterChangeNotices.clear();
  if (label_.RFIDTag.GetTagType() == -1 && !silent && label_.Window) label_.Window->Invalidate();

  // The frame's bars, the toolbar library, the variable values and the driver's cutter. The bars
  // follow every binding of a shown label, a job's or a client's quiet one as well.
  if (label_.Window) label_.NotifyFrameBars(true);
  WriteRunLog("...updating printer name variables\r\n");
  {
    const int language = label_.Visor.GetPrinterLanguage();
    kadro::platform::toolbars::KBarsSetPrinterSafe(
        label_.Printer.GetDevice(), language == 201 ? 1 : language == 203 ? 2 : language == 231 ? 3 : 0);
  }
  WriteRunLog("...update unknown values\r\n");
  if (!label_.InPrintDialog) label_.PropagateVariable(nullptr, true, true);
  UpdateMarkerLine();
  WriteRunLog("...update printer cutter settings\r\n");
  if (firstBinding && label_.Document != nullptr && !label_.Document->GetDocPath().empty() && !label_.Printer.SetupError())
    ApplyCutterSettings(label_.Printer, label_.PrintDC.get());
  EverBound = true;

  // The storage location of a label that stores in the printer.
  if (label_.GetPrinterVarMode() == 1) {
    const std::string current = label_.GetCurrentStoreLocation();
    int match = -1, firstUsable = -1;
    for (int i = 0; i < label_.Visor.GetStoreLocationCount(); ++i) {
      if (!(label_.Visor.GetStoreLocationFlags(i) & 1)) continue;
      if (firstUsable < 0) firstUsable = i;
      if (label_.Visor.GetStoreLocationName(i) == current) match = i;
    }
    if (match < 0 && firstUsable >= 0) {
      match = firstUsable;
      label_.SetStoreLocation(label_.Visor.GetStoreLocationName(match).c_str());
    }
    if (match >= 0) {
      label_.SetStoreLocationId(match);
      label_.SetCurrentStoreLocationId(match);
    } else {
      label_.SetStoreLocationId(-1);
      label_.SetCurrentStoreLocationId(label_.GetStoreLocationIndex());
      label_.CurrentStoreMode = 0;
      label_.ClearSavedStoreLocation();
      label_.ClearStoreLocationOverride();
    }
  } else {
    label_.SetStoreLocationId(-1);
    label_.SetCurrentStoreLocationId(label_.GetStoreLocationIndex());
    label_.ClearSavedStoreLocation();
    label_.ClearStoreLocationOverride();
  }
  ReportPendingPrinterMessages(silent);
  WriteRunLog("...ChangePrinter END\r\n");
}

// The label's sides are the objects' page numbers, its colour planes their side numbers.
void TLabelPrinterBinding::MoveSecondColourToBackSide() {
  for (TObject* o : label_.Objects)
    if (o->Side == 1) {
      o->Side = 0;
      o->PageNumber = 2;
    }
}

void TLabelPrinterBinding::MoveBackSideToSecondColour() {
  for (TObject* o : label_.Objects) {
    o->Side = o->PageNumber == 2 ? 1 : 0;
    o->PageNumber = 1;
  }
}

bool TLabelPrinterBinding::SetPrinterByName(const std::string& nameOrPort) {
  const DEVMODE old = label_.Printer.GetDevMode();
  std::string found;
  if (!FindPrinterByNameOrPort(nameOrPort, found)) {
    if (!found.empty()) ReportError(label_.Window, Msg::PrinterCannotUsed);
    else ReportError(label_.Window, Msg::NoInstalledPrinterName, nullptr, ("PrinterName=" + nameOrPort).c_str());
    return false;
  }
  label_.PrintDC.reset();
  // The settings the label had go over to the new printer: settings that are there and cannot
  // be copied stop the change, rather than leave the label on a printer set up anew.
  const bool hadSettings = old.IsValid();
  const auto copy = hadSettings ? CopyPrinterDevMode(label_.Printer) : std::nullopt;
  if (hadSettings && !copy) {
    ReportError(label_.Window, Msg::PrinterSettingsNotCopied);
    return false;
  }
  try {
    label_.Printer.SetPrinterByName(found);
  } catch (const TXOwl&) {
    ReportError(label_.Window, Msg::PrinterCannotBeSelected);
  }
  if (label_.Settings.MergeDevModeOnPrinterChange && copy) {
    try {
      label_.Printer.ApplyDevMode(*copy, DeskTop.DevModeDriverVersionCompatibiltyMerge);
    } catch (const TXOwl&) {
      // The new printer keeps its own settings.
    }
  }
  DEVMODE& dm = label_.Printer.GetDevMode();
  if (!label_.Settings.MergeDevModeOnPrinterChange) {
    dm.SetPaperLength(old.dmPaperLength());
    dm.SetPaperWidth(old.dmPaperWidth());
    dm.SetOrientation(old.dmOrientation());
  }
  if (dm.dmOrientation() != old.dmOrientation()) OrientationChanged = true;
  const bool wasCustom = IsCustomPaper(old.dmPaperSize()), isCustom = IsCustomPaper(dm.dmPaperSize());
  if (wasCustom && !isCustom) AdoptPrintingOffset = true;
  if (label_.Settings.UsePrinterPaper && isCustom && !wasCustom) FitPageToLabel = true;
  for (const auto& paper : kadro::platform::PaperList(label_.Printer.GetInfo()))
    if (paper.Id == dm.dmPaperSize() && paper.Id < 256) {
      dm.SetPaperWidth(paper.Width);
      dm.SetPaperLength(paper.Length);
    }
  label_.ZoomInitialised = false;
  ChangePrinter(true, false, false);
  return true;
}

void TLabelPrinterBinding::FollowDefaultPrinter() {
  const bool wasCustom = IsCustomPaper(label_.Printer.GetDevMode().dmPaperSize());
  std::string name;
  GetDefaultLabelPrinter(name);
  if (label_.Settings.UseDefaultPrinter && !name.empty() && name != label_.Printer.GetDevice()) {
    label_.PrintDC.reset();
    label_.Printer.SetPrinterByName(name);
    const bool isCustom = IsCustomPaper(label_.Printer.GetDevMode().dmPaperSize());
    if (wasCustom && !PaperSizeKnown(label_.Printer)) AdoptPrintingOffset = true;
    else if (label_.Settings.UsePrinterPaper && isCustom && !wasCustom) FitPageToLabel = true;
    label_.ZoomInitialised = false;
    ChangePrinter(false, false, false);
    label_.Settings.SetupUnitValues(&label_);
  }
  // Whether it follows or not, a label whose printer was removed moves to the default one, and
  // one whose printer now listens on another port takes that port.
  const std::string device = label_.Printer.GetDevice();
  if (device.empty() || name.empty()) return;
  const TCXPrinterInfo* listed = FindPrinterInfo(device);
  const std::string port = listed != nullptr ? listed->Port : std::string();
  if (listed == nullptr) {
    label_.PrintDC.reset();
    label_.Printer.SetPrinterByName(name);
    label_.ZoomInitialised = false;
    ChangePrinter(false, false, false);
  } else if (!port.empty() && port != label_.Printer.GetPort()) {
    label_.Printer.SetPrinter(label_.Printer.GetDriver(), device, port);
  }
}

std::string TLabelPrinterBinding::ResolvePrinterPort() const {
  const std::string listed = GetInstalledPrinterPort(label_.Printer.GetDevice());
  return listed.empty() ? label_.Printer.GetPort() : listed;
}

void TLabelPrinterBinding::StorePrinterPort(const std::string& port) {
  if (port.empty() || label_.Printer.SetupError()) return;
  label_.Printer.SetPrinter(label_.Printer.GetDriver(), label_.Printer.GetDevice(), port);
}

bool TLabelPrinterBinding::BindStoredPrinter(const TStoredPrinter& stored) {
  TLabelSettings& s = label_.Settings;
  std::string device = stored.Device;
  bool replaced = false, keepStored = true, landscape = false, defaultAllowed = true;
  std::string defaultName;
  GetDefaultLabelPrinter(defaultName);

  // Name resolution. A printer forced by a job command takes the place of the stored one.
  const bool forced = !ForcedPrinter.empty();
  if (forced && ForcedPrinter != device) {
    device = ForcedPrinter;
    replaced = true;
    defaultAllowed = false;
  }
  std::string found;
  const bool listed = FindPrinterByNameOrPort(device, found);
  if (listed) device = found;
  if (!s.UseDefaultPrinter && !NoPrinter && !listed) {
    try {
      label_.Printer.SetPrinterByName(device);
      // It exists, but the start-up check left it out for this user. This report says why the
      // label does not open: the document manager's own message stays away.
      SuppressOpenFailureMessage = true;
      ReportError(label_.Window, Msg::LabelPrinterUnusable);
      return false;
    } catch (const TXOwl&) {
    }
  } else if (!GetPrinterDevMode(device)) {
    replaced = defaultName != device;
    device = defaultName;
  }
  if (stored.ResX > 0 && stored.ResY > 0) label_.PrinterScale = ScaleOf(stored.ResX, stored.ResY);

  if (NoPrinter) {
    // A label saved without a usable printer still prints somewhere: on the printer a job forces,
    // on its own printer when that is installed (at the port it is declared with now, not the one
    // the file remembers), else on the default printer. Left on the names its file gives, it would
    // stay on a printer that may be gone, or write to a port that is no longer its printer's.
    if (!device.empty() && GetPrinterDevMode(device)) {
      try {
        label_.Printer.SetPrinterByName(device);
        // Another printer's stored settings are not this one's: it takes the label's paper, and
        // keeps it (the paper the printer has in would be another label's).
        if (!kadro::platform::EqualsNoCase(device, stored.Device)) keepStored = false;
        replaced = false;
      } catch (const TXOwl&) {
      }
    }
    label_.Printer.SetKadroDriver(false);
  } else {
    const bool followDefault = s.UseDefaultPrinter && !forced;
    const std::string bindName = followDefault ? defaultName : device;
    if (followDefault && bindName != device) replaced = true;
    try {
      label_.Printer.SetPrinterByName(bindName);
    } catch (const TXOwl&) {
      if (SilentMode) {
        // An automation call: nobody to ask.
      } else if (JobFileRunning) {
        defaultAllowed = true;
      } else {
        std::string chosen = device;
        const auto& select = PrinterDialogHooks().SelectPrinter;
        if (!select || select(nullptr, chosen, stored.DriverModel) != IDOK) {
          // The user chose not to open it: no message that it could not be opened.
          SuppressOpenFailureMessage = true;
          LabelOpenCancelled = true;
          return false;
        }
        device = chosen;
        defaultAllowed = false;
      }
      if (defaultAllowed) device = defaultName;
      try {
        label_.Printer.SetPrinterByName(device);
      } catch (const TXOwl&) {
        return false;
      }
      replaced = true;
      keepStored = false;
      label_.DocumentModified = true;
    }
    if (label_.Printer.SetupError()) {
      ReportError(label_.Window, Msg::LabelFileNotRead);
      return false;
    }
  }

  // The DEVMODE.
  DEVMODE& live = label_.Printer.GetDevMode();
  if (stored.Version < 3 || stored.TextForm) {
    if (!replaced) {
      live.SetPrintQuality(static_cast<int16_t>(s.PrintQuality));
      if (s.PrintQuality > 0) live.SetYResolution(static_cast<int16_t>(stored.ResY));
    }
    // Such a file carries no printer settings: the label's own paper is all it has to say about
    // its size, on the printer it names as on one a job or the default printer puts in its place
    // (which keeps its own quality). Without it the label would print on whatever paper that
    // printer has in: an 80 x 30 mm label on a 70 mm page.
    // A file that names no paper (a label made without a window never had its page measured)
    // keeps the printer's own: a paper of no size would leave the label no room at all.
    const bool paperKnown = s.PaperSizeX > 0 && s.PaperSizeY > 0;
    if (!replaced || (!s.UsePrinterPaper && paperKnown)) {
      if ((!replaced && paperKnown) || s.PaperFormat > 0) live.SetPaperSize(static_cast<int16_t>(s.PaperFormat));
      if (paperKnown) {
        live.SetPaperLength(Clamp16(s.PaperSizeY / 10));
        live.SetPaperWidth(Clamp16(s.PaperSizeX / 10));
      }
    }
    return true;
  }
  // The stored bytes are used only as far as they really reach: a DEVMODE whose size fields lie
  // gives its public fields inside its bytes, never a driver part.
  const DEVMODE storedDm = DEVMODE::FromBytes(stored.DevMode);
  const size_t n = stored.DevMode.size();
  const bool havePublic = n >= DevModeOffset::PublicSize;
  const int16_t storedPaper = havePublic ? storedDm.ReadI16(DevModeOffset::PaperSize).value_or(0) : 0;
  const int16_t storedOrientation = havePublic ? storedDm.ReadI16(DevModeOffset::Orientation).value_or(0) : 0;
  std::vector<uint8_t> buffer;
  auto paperOnly = [&] {
    if (havePublic) {
      landscape = storedOrientation == DMORIENT_LANDSCAPE;
      if (storedOrientation > 0) live.SetOrientation(storedOrientation);
    }
  };
  // A standard paper known to the driver under its own code (when the DEVMODE names no form).
  auto formless = [&](const DEVMODE& dm) { return !(dm.dmFields() & DM_FORMNAME) || DeskTop.CheckPrinterForms; };
  // A merge first gives a sheet label the driver's code of its stored paper; then the paper
  // warnings for the binding that follows the open.
  auto judge = [&](const DEVMODE* merged) {
    const int16_t mergedPaper = merged ? merged->ReadI16(DevModeOffset::PaperSize).value_or(0) : storedPaper;
    if (merged && s.SheetPaper && formless(live) && mergedPaper < 256) {
      if (const int code = FindDriverPaperCode(label_.Printer, *merged)) live.SetPaperSize(static_cast<int16_t>(code));
    }
    const bool liveCustom = IsCustomPaper(live.dmPaperSize()), storedCustom = IsCustomPaper(mergedPaper);
    if (s.SheetPaper) {
      if (liveCustom && !storedCustom) SheetLayoutWarning = true;
    } else if (liveCustom && storedCustom && replaced) {
      RollLayoutWarning = true;
    }
  };
  PaperMissingWarning = SheetLayoutWarning = RollLayoutWarning = false;
  if (!s.UsePrinterPaper) {
    paperOnly();
    if (IsCustomPaper(storedPaper) && !PaperSizeKnown(label_.Printer)) {
      replaced = true;
      PaperMissingWarning = true;
    } else if (auto copy = CopyPrinterDevMode(label_.Printer)) {
      copy->SetPaperSize(static_cast<int16_t>(s.PaperFormat));
      if (havePublic && formless(*copy) && storedPaper < 256) {
        if (const int code = FindDriverPaperCode(label_.Printer, storedDm)) copy->SetPaperSize(static_cast<int16_t>(code));
      }
      long l = s.PaperSizeY / 10, w = s.PaperSizeX / 10;
      if (landscape) std::swap(l, w);
      copy->SetPaperLength(Clamp16(l));
      copy->SetPaperWidth(Clamp16(w));
      label_.Printer.ApplyDevMode(*copy, DeskTop.DevModeDriverVersionCompatibiltyMerge);
      if (IsCustomPaper(live.dmPaperSize()) && live.dmPaperLength() == 0 && live.dmPaperWidth() == 0) {
        replaced = true;
        PaperMissingWarning = true;
      } else {
        replaced = false;
        judge(nullptr);
      }
    }
    keepStored = false;
  } else if (!DeskTop.MergeDevMode || NoPrinter) {
    // Restore: the stored bytes replace the printer's only when they are a whole DEVMODE of the
    // printer's driver, of exactly its size.
    if (keepStored && storedDm.IsValid() && n == live.PrivateEnd() && storedDm.PrivateEnd() == n &&
        HasKadroDriverData(storedDm) == HasKadroDriverData(live)) {
      buffer = stored.DevMode;
    } else {
      paperOnly();
      live.SetPaperSize(static_cast<int16_t>(s.PaperFormat));
      long l = s.PaperSizeY / 10, w = s.PaperSizeX / 10;
      if (landscape) std::swap(l, w);
      live.SetPaperLength(Clamp16(l));
      live.SetPaperWidth(Clamp16(w));
      keepStored = false;
    }
  } else {
    // Merge. A linked stock's printer settings take the place of the stored ones.
    DEVMODE merged = stored.StockDevMode.empty() ? storedDm : DEVMODE::FromBytes(stored.StockDevMode);
    const bool mergedPublic = merged.Bytes().size() >= DevModeOffset::PublicSize;
    const int16_t mergedPaper = mergedPublic ? merged.ReadI16(DevModeOffset::PaperSize).value_or(0) : 0;
    const int16_t mergedOrientation = mergedPublic ? merged.ReadI16(DevModeOffset::Orientation).value_or(0) : 0;
    if (IsCustomPaper(mergedPaper) && !PaperSizeKnown(label_.Printer)) {
      replaced = true;
      PaperMissingWarning = true;
      if (mergedOrientation > 0) live.SetOrientation(mergedOrientation);
      judge(&merged);
    } else {
      const bool turned = mergedOrientation == DMORIENT_LANDSCAPE;
      if (merged.dmPaperWidth() == 0) merged.SetPaperWidth(Clamp16((turned ? s.PaperSizeY : s.PaperSizeX) / 10));
      if (merged.dmPaperLength() == 0) merged.SetPaperLength(Clamp16((turned ? s.PaperSizeX : s.PaperSizeY) / 10));
      if (!(s.UseDefaultPrinter && !replaced)) label_.Printer.ApplyDevMode(merged, DeskTop.DevModeDriverVersionCompatibiltyMerge);
      replaced = false;
      judge(&merged);
    }
    keepStored = false;
  }

  if (keepStored && !buffer.empty()) {
    label_.Printer.SetDevMode(DEVMODE::FromBytes(std::move(buffer)));
  } else if (replaced && defaultAllowed && !defaultName.empty()) {
    TKadroPrinter fresh;
    try {
      fresh.SetPrinterByName(defaultName);
      DEVMODE lent = fresh.GetDevMode();
      lent.SetOrientation(landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
      label_.Printer = std::move(fresh);
      label_.Printer.SetDevMode(std::move(lent));
    } catch (const TXOwl&) {
    }
  }
  return true;
}

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

using kadro::platform::GetI16;
using kadro::platform::GetText;
using kadro::platform::GetU16;

int QueryCodeOfKey(const std::string& key) {
  static const std::pair<const char*, int> keys[] = {
      {"PRINTSPEED", 309},     {"PRINTDARKNESS", 308},  {"PRINTDARKNESS1", 370}, {"PRINTDARKNESS2", 371},
      {"PRINTDARKNESS3", 372}, {"PRINTDARKNESS4", 373}, {"PRINTDARKNESS5", 383}};
  for (const auto& [name, code] : keys)
    if (SameIgnoringCase(key, name)) return code;
  return 0;
}

}  // namespace

int TLabelPrinterBinding::SetPrintParam(const std::string& key, const std::string& value) {
  if (SameIgnoringCase(key, "PAPERBIN")) {
    for (const auto& [id, name] : kadro::platform::BinList(label_.Printer.GetInfo())) {
      if (!SameIgnoringCase(name.substr(0, 24), value)) continue;
      auto copy = CopyPrinterDevMode(label_.Printer);
      if (!copy) return 1358;
      copy->SetDefaultSource(id);
      label_.Printer.SetDevMode(std::move(*copy));
      return 0;
    }
    return 1356;
  }
  if (SameIgnoringCase(key, "PRINTOFFSETX") || SameIgnoringCase(key, "PRINTOFFSETY")) {
    const long v = std::strtol(value.c_str(), nullptr, 10);
    (SameIgnoringCase(key, "PRINTOFFSETX") ? label_.PrintOffset.x : label_.PrintOffset.y) = static_cast<LONG>(v);
    return 0;
  }
  const int code = QueryCodeOfKey(key);
  if (code == 0) return 1357;
  TKadroPrintDC dc(label_.Printer.GetInfo(), label_.Printer.GetDevMode());
  if (!dc.IsValid()) return 1358;
  std::vector<uint8_t> q = DriverQuery::Make(static_cast<int16_t>(code));
  // A query the driver did not answer is a failed one, whatever the reply word held before.
  int16_t reply = 0;
  if (label_.Visor.SendEscapeForDevMode(dc.Channel(), &label_.Printer, DF_Query, q.size(), q.data(), &reply) < 0 || reply != 1)
    return 1358;
  const int16_t length = GetI16(q, DriverQuery::TextLength);
  if (length <= 0) return 1359;
  const size_t room = std::min<size_t>(static_cast<size_t>(length), DriverCommand::MaxPayload - DriverQuery::Size);
  std::vector<uint8_t> full = DriverQuery::Make(static_cast<int16_t>(code), room);
  reply = 0;
  if (label_.Visor.SendEscapeForDevMode(dc.Channel(), &label_.Printer, DF_Query, full.size(), full.data(), &reply) < 0 || reply != 1)
    return 1358;
  if (GetI16(full, DriverQuery::TextLength) == 0) return 1359;
  if (GetU16(full, DriverQuery::Kind) != 1) return 1359;
  const int position = GetI16(full, DriverQuery::Position);
  for (const DriverListItem& item : ParseDriverList(GetText(full, DriverQuery::Text, room + 1))) {
    if (!SameIgnoringCase(item.Name, value)) continue;
    auto copy = CopyPrinterDevMode(label_.Printer);
    if (!copy) return 1358;
    // The driver names the place; it is used only inside the driver part and before its tail.
    const auto at = copy->PrivateOffsetFromEnd(position, 4);
    const auto tail = DriverTailOffset(*copy);
    if (!at || (tail && *at + 4 > *tail)) return 1358;
    copy->WriteI32(*at, item.Value);
    label_.Printer.SetDevMode(std::move(*copy));
    return 0;
  }
  return 1359;
}

int TLabelPrinterBinding::FindStoreLocation(const std::string& name) const {
  const int count = label_.Visor.GetStoreLocationCount();
  for (int i = 0; i < count; ++i)
    if ((label_.Visor.GetStoreLocationFlags(i) & 1) && label_.Visor.GetStoreLocationName(i) == name) return i;
  return -1;
}

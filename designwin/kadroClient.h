// The MDI client of the main frame: the label windows, the count of MDI children the
// application keeps, and the pending refresh of the installed-printer list.
#pragma once

#include "platform/framework/TMDIClient.h"

#include <memory>
#include <string>

class TLabel;
class TWindowRunHost;
class kadroChild;
class kadroDocument;
class kadroView;

class kadroClient : public TMDIClient {
  DECLARE_RESPONSE_TABLE(kadroClient);

 public:
  explicit kadroClient(TModule* module = nullptr);
  ~kadroClient() override;

  // The print commands: the quick-print dialog opened for a print (24337) or a simulation
  // (24340) of the active label, enabled while that label can print and no run is under way.
  void CmPrint();
  void CmPrintSimulate();
  void CePrint(TCommandEnabler& ce);
  // The printer set-up (24338) and the printer's document properties (24342) of the active
  // label; enabled while its printer is usable and no run is under way (set-up also not for a
  // label that follows the system's default printer).
  void CmPrinterSetup();
  void CmPrinterProperties();
  void CePrinterSetup(TCommandEnabler& ce);
  void CePrinterProperties(TCommandEnabler& ce);
  // Prints one label of the active label with every variable's list of values emptied (706).
  void CmPrintClearedValues();
  void CePrintClearedValues(TCommandEnabler& ce);
  // The dialog loop of the print command: the label's last choices offered, then printed,
  // simulated or stored as the user answers, until the dialog is closed. Start mode 1 print,
  // 2 simulation, 3 store; the mode follows the last action.
  void PrintLabel(int startMode);
  // Shows a text in the main frame's status bar (the progress of a print run).
  void ShowStatusText(const std::string& text) const;
  // The label of the active label window, or null.
  TLabel* ActiveLabel() const;
  // The label whose printer File > Printer setup sets: the active label window's, or the active
  // stock window's stock label.
  TLabel* PrinterLabel() const;
  kadroChild* ActiveLabelChild() const;
  // A changed system setting (section name) for every label view (kadroView::SettingChanged).
  void NotifySettingChanged(const std::string& section);
  // Every open label asks its stock again whether printing must check the stock level (after
  // the stock manager closed, where the stocks may have changed).
  void RefreshStockFlags();
  // The arrangements of the label windows (Window menu); each window then shows its whole
  // label, or its whole page, as the "Default Zoom" preference says.
  void CascadeChildren() override;
  void TileChildren(bool sideBySide = true) override;
  // Invalidates every label window (rulers and view with them); with update repaints at once.
  void InvalidateChildren(bool update);
  // Every label view repaints what its label marked as changed since: a change that came from
  // outside the view (an automation call, a job command) shows without waiting for the user.
  void TakeViewsInvalidAreas();
  // The label window (or other child) under a screen point, or null.
  TMDIChild* ChildFromPoint(POINT screen) const;

  // The workspace toggles, saved with the preferences: 122 snap to grid, 123 grid, 812 snap to
  // guide lines, 813 guide lines, 162 printer elements, 163 printer counters, 164 the locked groups' marks; 165 and 166 the
  // variable view mode; 719, 702, 703 the label view mode (which page of the label is shown).
  void CmToggle(UINT id);
  void CmLabelViewMode(UINT id);
  // Shows the label's printer, page and modified mark in its label window when it is the active
  // one (after its printer or set-up changed).
  void ShowLabelState(TLabel& label);
  // Sends the active label's print layout and zoom to the toolbar library when they changed.
  void UpdateBarDisplays();

  // What the library was sent last (-999: nothing yet, or no label with a printer).
  static int SentOrientation, SentRotation, SentZoom;

  // Raised by the application when it makes an MDI child, lowered when a view closes.
  int ChildCount = 0;
  // A settings change asked for a printer-list refresh that timer 1 has not run yet.
  bool PrinterRefreshPending = false;

  // 718: the document properties of the active label; 147: its export into the printer's store,
  // the values the printer cannot keep asked for first and the store location chosen when the
  // printer offers several; offered while the label's printer keeps labels and no run is under
  // way.
  void CmProperties();
  void CeProperties(TCommandEnabler& ce);
  void CmExportToPrinter();
  void CeExportToPrinter(TCommandEnabler& ce);
  // The store location an export goes to: the label's own in store mode, else the one chosen
  // when the printer keeps more than one (1 when none was marked, 0 with one store); -1 when
  // the user cancelled.
  int ChooseExportStore(TLabel& label);

  // Timer 1: the installed printers are checked again after a settings change.
  static constexpr UINT PrinterRefreshTimer = 1;

  // The folder of the last print file chosen.
  static std::string LastPrintFileFolder;
  // The host of the runs started from the window (and of every run whose caller names none
  // while this client is the program's).
  TWindowRunHost& RunHost() { return *runHost_; }

 protected:
  void SetupWindow() override;
  LRESULT EvDropFiles(WPARAM wParam, LPARAM lParam);
  LRESULT EvClientSize(WPARAM wParam, LPARAM lParam);
  LRESULT EvSysColorChange(WPARAM wParam, LPARAM lParam);
  LRESULT EvClientEraseBkgnd(WPARAM wParam, LPARAM lParam);
  LRESULT EvTimer(WPARAM wParam, LPARAM lParam);

 private:
  void CmGrid() { CmToggle(123); }
  void CmSnapGrid() { CmToggle(122); }
  void CmGuides() { CmToggle(813); }
  void CmSnapGuides() { CmToggle(812); }
  void CmPrinterElements() { CmToggle(162); }
  void CmPrinterCounters() { CmToggle(163); }
  void CmLockedGroups() { CmToggle(164); }
  void CmParagraphFrames() { CmToggle(167); }
  void CmVariableMode0() { CmToggle(165); }
  void CmVariableMode1() { CmToggle(166); }
  void CmViewMode0() { CmLabelViewMode(719); }
  void CmViewMode1() { CmLabelViewMode(702); }
  void CmViewMode2() { CmLabelViewMode(703); }
  void CmNothing() {}
  void CmCascade() { CascadeChildren(); }
  void CmTile() { TileChildren(true); }
  void CmTileStacked() { TileChildren(false); }
  void CeArrange(TCommandEnabler& ce);
  void FitEachChild();
  void CmInsertLabelFile();
  void CmLabelSetup();
  void CeLabelSetup(TCommandEnabler& ce);
  void CeInsertLabelFile(TCommandEnabler& ce);
  void CeToggle(TCommandEnabler& ce);
  void CeLabelViewMode(TCommandEnabler& ce);
  void CeLabelWithLabel(TCommandEnabler& ce);
  // Print upright / turned over: the displays are kept current on the way (the enabler of the
  // first runs whenever the class library asks), and the two are offered only for a label
  // printer that takes a print rotation, the one in force checked.
  void CePrintRotation(TCommandEnabler& ce);

  std::unique_ptr<TWindowRunHost> runHost_;
};

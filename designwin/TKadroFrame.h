// The main frame: an MDI frame with decorations (the four side bars of the toolbar library, the
// status bar at the bottom, the docking bars). It loads the chosen language module, which the
// application then takes as the global resource module; keeps the library's buttons in step with
// the command enablers; and saves every open label to a copy when the session closes it.
#pragma once

#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMDIClient.h"
#include "platform/toolbars/ToolbarLibrary.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TKadroStatusBar;
class TTextControlBar;
class TAlignControlBar;
class TDBControlBar;
class TSideBarWindow;
class kadroChild;
class kadroDocument;
class TLabel;

// The command the frame posts to itself once per start, at the end of its set-up.
inline constexpr UINT CM_STARTUP_DONE = 31980;
// The Tools menu entry of the font downloader.
inline constexpr UINT CM_FONT_DOWNLOADER = 31890;

// Set while F1 is held in an open menu: the chosen command shows its help topic instead of running.
extern bool ContextHelpArmed;
// Alternates with each idle period: the button pass runs on every second one.
extern bool ButtonPassToggle;

class TKadroFrame : public TDecoratedMDIFrame {
  DECLARE_RESPONSE_TABLE(TKadroFrame);

 public:
  // The commands whose toolbar buttons the frame keeps in step, in table order.
  static const std::array<int, 126>& ButtonIds();
  // Commands this run does not offer; their buttons leave the toolbars.
  std::vector<int> HiddenCommands;

  // Loads DeskTop's current language module (English when that one cannot be loaded).
  TKadroFrame(const std::string& title, unsigned menuResId, TMDIClient& client, bool trackMenuSelection,
              TModule* module);
  ~TKadroFrame() override;

  // The language module the frame loaded.
  std::shared_ptr<TModule> GetLanguageModule() const { return languageModule_; }
  void SetupMenuDescr() {}
  // Tooltips come from the language module: the part of a command's string after its first
  // line feed. Status hints and strings without a line feed are the decorated frame's.
  int GetHintText(unsigned id, char* buffer, int size, int kind) const override;

  TKadroStatusBar* StatusBar = nullptr;
  TTextControlBar* TextBar = nullptr;
  TAlignControlBar* AlignBar = nullptr;
  TDBControlBar* DBBar = nullptr;
  // 0 top, 1 left, 2 right, 3 bottom; null until set-up (and in server mode).
  std::array<TSideBarWindow*, 4> SideBars{};
  std::array<kadro::platform::toolbars::ButtonState, 126> ButtonStates{};
  // The border pads of in-place editing, ids 32042 to 32045: left, top, right, bottom.
  std::array<TWindow*, 4> BorderPads{};
  // Set while a server edits in place in one of the labels.
  static bool InPlaceActive;

  // The text, alignment and database bars take the active label again at their next enabler
  // pass, as when another label window became active.
  void RefreshBars();
  // The bars' answer to the label's notice: after a printer binding they read the label again
  // (fonts, colours) and its window's rulers and printer name follow; after a change of the
  // selection (or of what is typed in place) the bars that follow that label read it, once per
  // change.
  void LabelNotice(TLabel& label, bool printer);
  // A closing label window: the bars that follow it let it go.
  void LeaveBars(const kadroChild* window);
  // The button pass runs at the start of every second idle period.
  void IdleAction(long idleCount) override;
  // The frame's buttons and those of its docking bars take their enablers' answers now.
  void ButtonPass();
  // A side bar's new thickness (height of top and bottom, width of left and right).
  void ResizeSideBar(int position, int size);
  // The font downloader is installed: its folder in the registry holds the program, and its
  // automation server binds.
  static bool FontDownloaderInstalled();

  // The session closes the program: every label is saved to a copy listed in
  // "RestartManager.ini" of the system folder. Answers the file written ("" when none).
  std::string SaveForRestart();
  // The program stays after all: the labels get their modified marks back.
  void RestoreAfterRestartSave();
  // Ends the print session that waits for another program's next request (none: nothing).
  void EndWaitingPrintSession();

 protected:
  void SetupWindow() override;
  LRESULT EvEnterIdle(WPARAM source, LPARAM window);
  LRESULT EvActivateApp(WPARAM active, LPARAM);
  LRESULT EvQueryEndSession(WPARAM, LPARAM flags);
  LRESULT EvEndSession(WPARAM ending, LPARAM);
  LRESULT EvOcEvent(WPARAM event, LPARAM argument);
  LRESULT EvPaletteChanged(WPARAM changer, LPARAM);
  LRESULT EvQueryNewPalette(WPARAM, LPARAM);
  void CmReloadGuiProfile();
  void CeAnswered(TCommandEnabler&) {}
  // Enablers that belong to a docking bar go to it (and are left alone without the bar).
  void CeTextBar(TCommandEnabler& ce);
  void CeDatabaseBar(TCommandEnabler& ce);
  void CeAlignRefresh(TCommandEnabler& ce);
  void CeAlignSelection(TCommandEnabler& ce);

 private:
  std::shared_ptr<TModule> languageModule_;
  bool startupPosted_ = false;
  // The documents the restart save cleared the modified mark of.
  std::vector<kadroDocument*> restartCleared_;
  // Realises the application's palette and repaints what shows colours; false without one.
  bool RealizeAppPalette();
  // The side bars' sizes while a server edits in place.
  std::array<SIZE, 4> sideSizes_{};
  // What the bars last read of a label's selection: a notice that changes nothing is not read.
  struct TNoticedSelection {
    const TLabel* label = nullptr;
    std::vector<const void*> objects;
    bool editing = false;
    bool operator==(const TNoticedSelection&) const = default;
  } noticed_;
};

// Lets a finished label set-up refresh the bars of the program's main frame and give the
// label's window the unit it chose; lets a label's notices (printer bound, selection changed)
// and its selection's status text reach the bars and its window's status bar.
void InstallLabelSetupBarsHook();

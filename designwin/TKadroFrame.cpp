/*
 * Builds the main window around the label windows and keeps its toolbars, docking bars and palette
 * matched to the label in use. Set-up creates the side bars and the empty border pads, runs a
 * first button pass and posts one start-up command; after that, idle calls drive the passes. Label
 * code reaches the frame through hooks that look up the main window at the moment of the call, and
 * the frame passes each notice on to the bars or to the label's window. Two paths take state away
 * and give it back later: in-place editing removes the side bars and remembers their sizes, and a
 * closing session clears modified marks and remembers the documents. In both, the remembered state
 * must be recorded before it is changed.
 */
#include "designwin/TKadroFrame.h"

#include "designwin/TControlBars.h"
#include "designwin/TTextControlBar.h"
#include "designwin/TExBarEnabler.h"
#include "designwin/TKadroStatusBar.h"
#include "designwin/TRuler.h"
#include "designwin/TSideBarWindow.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocument.h"
#include "printrun/TPrintRunner.h"
#include "objects/TObject.h"
#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/core/TextConv.h"
#include "platform/framework/SessionEnd.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/ole/OleTypes.h"
#include "platform/ole/TAutoProxy.h"
#include "platform/registry/Registry.h"
#include "platform/toolbars/KBarsMenu.h"
#include "platform/barcode/TBarServerBase.h"
#include "services/GlobalServices.h"
#include "services/RunLog.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/CommandIds.h"

#include <cstring>
#include <fstream>

namespace tb = kadro::platform::toolbars;

bool ButtonPassToggle = false;
bool TKadroFrame::InPlaceActive = false;

// Enablers for the docking bars are listed here because the commands arrive at the frame, which
// hands them on. Among the alignment commands AlignTops alone goes to CeAlignRefresh, and the
// others go to CeAlignSelection. The two QuietlyAnswered ids go to an empty handler, so their
// enablers count as answered and nothing is changed.
DEFINE_RESPONSE_TABLE1(TKadroFrame, TDecoratedMDIFrame)
  EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle),
  EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp),
  EV_COMMAND_ENABLE(Cmd::QuietlyAnswered401, CeAnswered),
  EV_COMMAND_ENABLE(Cmd::QuietlyAnswered405, CeAnswered),
  EV_COMMAND_ENABLE(Cmd::Bold, CeTextBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton402, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton407, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton409, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton410, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton411, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton412, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::TextFromLinkedVariable, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromLinkedVariable, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::TextFromScript, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromScript, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::TextFromCounter, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::TextFromPrompt, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::TextFromDate, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::TextFromTime, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::ParagraphFromCounter, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::ParagraphFromPrompt, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::ParagraphFromDate, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::ParagraphFromTime, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton435, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton434, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton436, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton437, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromCounter, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromPrompt, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromDate, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromTime, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::DatabaseBarButton429, CeDatabaseBar),
  EV_COMMAND_ENABLE(Cmd::AlignTops, CeAlignRefresh),
  EV_COMMAND_ENABLE(Cmd::AlignBottoms, CeAlignSelection),
  EV_COMMAND_ENABLE(Cmd::AlignMiddles, CeAlignSelection),
  EV_COMMAND_ENABLE(Cmd::AlignLefts, CeAlignSelection),
  EV_COMMAND_ENABLE(Cmd::AlignRights, CeAlignSelection),
  EV_COMMAND_ENABLE(Cmd::AlignCentres, CeAlignSelection),
  EV_COMMAND_ENABLE(Cmd::SpreadDown, CeAlignSelection),
  EV_COMMAND_ENABLE(Cmd::SpreadAcross, CeAlignSelection),
  EV_COMMAND(Cmd::ReloadGuiProfile, CmReloadGuiProfile),
  EV_MESSAGE(WM_QUERYENDSESSION, EvQueryEndSession),
  EV_MESSAGE(WM_ENDSESSION, EvEndSession),
  EV_MESSAGE(WM_OCEVENT, EvOcEvent),
  EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged),
  EV_MESSAGE(WM_QUERYNEWPALETTE, EvQueryNewPalette),
END_RESPONSE_TABLE;

// The position of an id here is also its index in ButtonStates, which the constructor fills from
// this list. When a command is added, the 126 in this function and in both declarations of the
// header must grow together; a size larger than the list would leave entries with id 0.
const std::array<int, 126>& TKadroFrame::ButtonIds() {
  static const std::array<int, 126> ids{
      24331, 24332, 24333, 24334, 24339, 24322, 24323, 24324, 24321, 24329, 2001, 24311, 24312, 24313, 24314, 24392,
      748,   24325, 715,   714,   713,   712,   711,   710,   709,   708,   707,  601,   742,   103,   104,   114,
      702,   703,   719,   116,   115,   117,   165,   166,   24337, 24338, 24340, 24342, 706,  178,   113,   122,
      123,   808,   809,   812,   813,   650,   201,   204,   822,   203,   202,   218,   206,  220,   207,   205,
      214,   301,   106,   133,   413,   414,   415,   416,   423,   424,   425,   426,   435,  434,   436,   437,
      417,   418,   419,   420,   429,   170,   171,   172,   173,   174,   175,   177,   176,  147,   130,   162,
      163,   737,   738,   195,   741,   736,   735,   734,   733,   732,   731,   730,   729,  728,   727,   726,
      725,   724,   723,   430,   431,   443,   444,   445,   446,   718,   219,   814,   815,  818};
  return ids;
}

// The base class gets menu id 0, and the real menu is assigned only after SetModule, when the
// frame already has its language module.
TKadroFrame::TKadroFrame(const std::string& title, unsigned menuResId, TMDIClient& client, bool trackMenuSelection,
                         TModule* module)
    : TDecoratedMDIFrame(title, 0, client, trackMenuSelection, module) {
  languageModule_ = TModule::LoadLanguageModule(DeskTop.CurrentModule);
  if (!languageModule_->IsLoaded()) {
    WriteRunLog(".....Language module %s not found, using RESENG.DLL\r\n", DeskTop.CurrentModule.c_str());
    languageModule_ = TModule::LoadLanguageModule("RESENG.DLL");
  }
  // SetModule gets a plain pointer; the shared pointer in languageModule_ is what keeps the module
  // loaded for as long as the frame lives.
  SetModule(languageModule_.get());
  if (menuResId) AssignMenu(menuResId);
  // The first pass sends every button's state.
  for (size_t i = 0; i < ButtonStates.size(); ++i) ButtonStates[i] = tb::ButtonState{ButtonIds()[i], 0, 0, 1};
}

// Session-end routing stops first, so that no such message reaches a frame that is half gone. The
// children are deleted here and not left to the base class, because languageModule_ is released
// before the base destructor runs. The loop relies on each deleted child taking itself out of
// GetChildren().
TKadroFrame::~TKadroFrame() {
  kadro::platform::RouteSessionEnd(nullptr);
  // The children still use the module while they go.
  Destroy();
  while (!GetChildren().empty()) delete GetChildren().back();
}

// A string such as "Saves the label\nSave" holds both texts: a tooltip gets "Save", any other kind
// gets "Saves the label". A string without a line feed serves whole for either kind. The base
// class is asked only when the module has no text for the id; a string that ends in its line feed
// gives an empty tooltip and the answer 0.
int TKadroFrame::GetHintText(unsigned id, char* buffer, int size, int kind) const {
  // The hints and tooltips are in the language module the frame loaded.
  if (languageModule_ && buffer && size > 0) {
    const std::string text = languageModule_->LoadString(id).value_or(std::string());
    if (!text.empty()) {
      const size_t feed = text.find('\n');
      std::string_view part(text);
      if (feed != std::string::npos) part = kind == htTooltip ? part.substr(feed + 1) : part.substr(0, feed);
      // One byte is kept for the terminator, and 256 is the ceiling whatever the buffer: a size of
      // 80 allows 79 bytes, a size of 1000 allows 256.
      part = kadro::platform::CutUtf8(part, static_cast<size_t>(std::min(size - 1, 256)));
      part.copy(buffer, part.size());
      buffer[part.size()] = '\0';
      return static_cast<int>(part.size());
    }
  }
  return TDecoratedMDIFrame::GetHintText(id, buffer, size, kind);
}

void TKadroFrame::SetupWindow() {
  TDecoratedMDIFrame::SetupWindow();
  if (!AutomationStart) {
    // The toolbar library keeps the recent files and the label windows in the menu bar.
    tb::KBarsAttachMenu(GetHandle());
    // The callback holds this frame's pointer, so it may be called only while the frame exists.
    tb::KBarsSetBarSizeCallBack([this](int position, int size) -> long {
      ResizeSideBar(position, size);
      return 0;
    });
    tb::KBarsSetShowInspectorCallBack([](int) { return 1; });
    // Made top, left, bottom, right; each at its own edge.
    static constexpr int kOrder[4] = {0, 1, 3, 2};
    // Indexed by position, not by the order of making: the third bar made has position 3 and
    // therefore takes Bottom.
    static constexpr TLocation kEdge[4] = {Top, Left, Right, Bottom};
    for (int position : kOrder) {
      auto* side = new TSideBarWindow(this, position);
      SideBars[static_cast<size_t>(position)] = side;
      Insert(*side, kEdge[position]);
      side->CreateLibraryBar();
    }
    if (TextBar != nullptr) tb::KBarsTextBarSetTarget(TextBar->GetHandle());
    // The barcode palette lists the barcode engine's kinds.
    if (const TBarServerBase* engine = GlobalBarServer()) {
      // The first call passes no buffer and only asks for the count, which sizes the records. The
      // second call fills them and may deliver fewer, so the list is updated with got and not with
      // count.
      const int count = engine->EnumBarcodeInfos(nullptr, 0);
      if (count > 0) {
        std::vector<uint8_t> records(static_cast<size_t>(count) * kBarcodeInfoSize);
        const int got = engine->EnumBarcodeInfos(records.data(), count);
        if (got > 0) tb::KBarsUpdateBarcodeList(records.data(), got);
      }
    }
    if (FontDownloaderInstalled()) tb::KBarsAddToolsMenu(CM_FONT_DOWNLOADER, "&Font Downloader");
  }
  // The border pads a server edits in place between, empty until one asks for room.
  static constexpr TLocation kPadEdge[4] = {Left, Top, Right, Bottom};
  // The pads run left, top, right, bottom, unlike SideBars, which run top, left, right, bottom.
  // EvOcEvent depends on this order when it matches the wanted widths and heights to the pads.
  for (int i = 0; i < 4; ++i) {
    auto* pad = new TWindow(this, std::string());
    pad->Attr.Id = 32042 + i;
    pad->Attr.W = pad->Attr.H = 0;
    BorderPads[static_cast<size_t>(i)] = pad;
    Insert(*pad, kPadEdge[i]);
  }
  // The label objects' clipboard format is registered with the frame.
  (void)KadroClipboardFormat();
  kadro::platform::RouteSessionEnd(this);
  // The bars show what their commands offer from the start: a message before the first idle
  // moment (a file named on the command line that is not there) must not find every button
  // looking usable with no label open.
  if (!AutomationStart && !SilentSwitch) {
    ButtonPass();
    for (TExBarWindow* bar : std::initializer_list<TExBarWindow*>{TextBar, AlignBar, DBBar})
      if (bar != nullptr) bar->ButtonPass();
  }
  // The command is posted, not sent, so it is handled only after set-up has returned to the
  // message loop. The flag keeps it to one post even if the window is set up again.
  if (!startupPosted_) {
    startupPosted_ = true;
    PostMessage(WM_COMMAND, CM_STARTUP_DONE, 0);
  }
}

// Three things must hold: the registry names a folder, the program file is in it, and its
// automation server can be bound. A file left behind without a working server therefore adds no
// menu entry.
bool TKadroFrame::FontDownloaderInstalled() {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\OrvekTechnologies\\Tessaly Font Downloader\\1.0\\Folders", KEY_READ,
                   &key) != ERROR_SUCCESS)
    return false;
  char folder[261] = {};
  // One less than the zeroed buffer, so a value stored without a terminator still ends inside it.
  DWORD size = 260;
  DWORD type = 0;
  const bool haveValue =
      RegQueryValueEx(key, "AppDir", &type, reinterpret_cast<BYTE*>(folder), &size) == ERROR_SUCCESS;
  // Closed before the result is looked at, so that both outcomes release the key.
  RegCloseKey(key);
  if (!haveValue) return false;
  std::string dir(folder, ::strnlen(folder, sizeof folder));
  dir = kadro::platform::ToLocalPath(dir);
  if (dir.empty() || dir.back() != '/') dir += '/';
  if (!kadro::platform::FileExists(dir + "QBDownloader2.exe")) return false;
  TAutoProxy proxy;
  if (!proxy.Bind("QBDownloader2.App")) {
    WriteRunLog(".....Bind error for %s: %s\n", "QBDownloader2.App", proxy.LastBindError().c_str());
    return false;
  }
  return true;
}

// Size is the thickness of the bar: for positions 1 and 2 it becomes the width, for 0 and 3 the
// height, and the other measure stays. With position 1 and size 60 the left bar becomes 60 wide at
// its old height. A position outside 0 to 3, or a bar that was not made, changes nothing.
void TKadroFrame::ResizeSideBar(int position, int size) {
  if (position < 0 || position > 3) return;
  TSideBarWindow* side = SideBars[static_cast<size_t>(position)];
  if (side == nullptr) return;
  const bool across = position == 1 || position == 2;
  side->MoveWindow(side->Attr.X, side->Attr.Y, across ? size : side->Attr.W, across ? side->Attr.H : size, true);
  Layout();
}

void TKadroFrame::ButtonPass() { RunButtonPass(*this, ButtonStates); }

void TKadroFrame::IdleAction(long idleCount) {
  // A count of 0 marks the start of an idle period. The toggle starts false and is flipped before
  // the test, so the first period runs the pass, the second skips it and the third runs it again.
  // The docking bars below get every idle call, whatever the toggle says.
  if (idleCount == 0 && !NoUserInterface()) {
    ButtonPassToggle = !ButtonPassToggle;
    if (ButtonPassToggle) ButtonPass();
  }
  for (TExBarWindow* bar : std::initializer_list<TExBarWindow*>{TextBar, AlignBar, DBBar})
    if (bar != nullptr) bar->IdleAction(idleCount);
  // What changed a label without passing through its view (an automation client's Move) is
  // drawn now, not when the window is next activated.
  if (auto* client = dynamic_cast<kadroClient*>(GetClientWindow()); client != nullptr && idleCount == 0)
    client->TakeViewsInvalidAreas();
  TDecoratedMDIFrame::IdleAction(idleCount);
}

// The menu's own loop sends this message while it waits, which makes it the place to notice F1 in
// an open menu. A negative key state means the key is down. The posted Return then picks the
// highlighted entry, and because ContextHelpArmed is set before that, the command it triggers is
// taken as a request for help.
LRESULT TKadroFrame::EvEnterIdle(WPARAM source, LPARAM window) {
  if (kadro::platform::GetKeyState(VK_F1) >= 0) {
    ContextHelpArmed = false;
  } else if (source == MSGF_MENU) {
    ContextHelpArmed = true;
    kadro::platform::PostMessage(static_cast<HWND>(window), WM_KEYDOWN, VK_RETURN, 0);
  }
  return DefWindowProc(WM_ENTERIDLE, source, window);
}

LRESULT TKadroFrame::EvActivateApp(WPARAM active, LPARAM) {
  tb::KBarsActivate(active != 0);
  return 0;
}

void TKadroFrame::CeTextBar(TCommandEnabler& ce) {
  if (TextBar != nullptr) TextBar->CeRefresh(ce);
}

void TKadroFrame::CeDatabaseBar(TCommandEnabler& ce) {
  if (DBBar != nullptr) DBBar->CeRefresh(ce);
}

void TKadroFrame::CeAlignRefresh(TCommandEnabler& ce) {
  if (AlignBar != nullptr) AlignBar->CeRefresh(ce);
}

void TKadroFrame::CeAlignSelection(TCommandEnabler& ce) {
  if (AlignBar != nullptr) AlignBar->CeSelection(ce);
}

void TKadroFrame::CmReloadGuiProfile() { DeskTop.ReadGUIProfile(); }


void TKadroFrame::EndWaitingPrintSession() {
  // A print session another program left open between its requests would keep every window
  // from closing: it ends as that program's SessionEnd would end it, its labels printed as one
  // whole job, and the documents know it is over.
  TPrintRunner& runner = TPrintRunner::Program();
  // Without an open session the documents are left untouched as well. With one, their session
  // marks are cleared even when ending it throws, because that loop stands after the catch.
  if (!runner.SessionOpen()) return;
  try {
    runner.EndSession();
  } catch (const xmsg&) {
    // The job keeps its whole pages; nobody is left to tell.
  }
  if (TApplication* app = GetApplication(); app != nullptr && app->GetDocManager() != nullptr)
    for (const auto& d : app->GetDocManager()->GetDocuments())
      if (auto* doc = dynamic_cast<kadroDocument*>(d.get())) {
        doc->SessionRunning = false;
        doc->SessionClient = 0;
      }
}

// Copies are made while the session is still only asking, since the answer may yet be that it goes
// on; EvEndSession then puts the modified marks back. The frame itself never objects to the end.
LRESULT TKadroFrame::EvQueryEndSession(WPARAM, LPARAM flags) {
  if (flags == ENDSESSION_CLOSEAPP) SaveForRestart();
  return TRUE;
}

// Windows sends this after the question, with ending false when the session goes on. Restoring has
// to come before the list is cleared, because the list is what tells it which documents to mark.
LRESULT TKadroFrame::EvEndSession(WPARAM ending, LPARAM) {
  if (ending) EndWaitingPrintSession();
  if (!ending) RestoreAfterRestartSave();
  restartCleared_.clear();
  return 0;
}

// Answers 1 for the two events it handles and 0 for others. For the frame rectangle it fills in
// the caller's RECT, less the height of the child with id 32040. For border space, a null
// rectangle means that the server gives the room back: the pads shrink to 0 and the side bars
// return.
LRESULT TKadroFrame::EvOcEvent(WPARAM event, LPARAM argument) {
  if (event == OC_APPFRAMERECT) {
    auto* rect = reinterpret_cast<RECT*>(argument);
    if (rect == nullptr) return 0;
    *rect = GetClientRect();
    if (TWindow* bar = ChildWithId(32040)) rect->bottom -= bar->Attr.H;
    return 1;
  }
  if (event != OC_APPBORDERSPACESET) return 0;
  const auto* space = reinterpret_cast<const RECT*>(argument);
  const int wanted[4] = {space ? space->left : 0, space ? space->top : 0, space ? space->right : 0,
                         space ? space->bottom : 0};
  for (int i = 0; i < 4; ++i) {
    TWindow* pad = BorderPads[static_cast<size_t>(i)];
    if (pad == nullptr) continue;
    // Here 0 and 2 are the upright edges, left and right; in the side bars' numbering those are 1
    // and 2.
    const bool across = i == 0 || i == 2;
    if ((across ? pad->Attr.W : pad->Attr.H) != wanted[i])
      pad->MoveWindow(pad->Attr.X, pad->Attr.Y, across ? wanted[i] : pad->Attr.W, across ? pad->Attr.H : wanted[i]);
  }
  static constexpr TLocation kEdge[4] = {Top, Left, Right, Bottom};
  if (space != nullptr) {
    // The server's own tools take the edges: the library's bars go.
    tb::KBarsHideAll();
    for (int position : {0, 1, 2, 3}) {
      TSideBarWindow* side = SideBars[static_cast<size_t>(position)];
      if (side == nullptr) continue;
      // A server may ask for room again while it is already in place. By then the bars measure 0
      // by 0, so only the first request records sizes: a bar of 60 by 400 is stored once and not
      // overwritten with zeros.
      if (!InPlaceActive) sideSizes_[static_cast<size_t>(position)] = SIZE{side->Attr.W, side->Attr.H};
      side->MoveWindow(side->Attr.X, side->Attr.Y, 0, 0);
      Remove(*side);
    }
    // Set only after the loop, which tests the old value for every bar.
    InPlaceActive = true;
  } else {
    for (int position : {0, 1, 2, 3}) {
      TSideBarWindow* side = SideBars[static_cast<size_t>(position)];
      // Unless the bars were taken out before, they are still in the layout and must not be
      // inserted a second time.
      if (side == nullptr || !InPlaceActive) continue;
      const SIZE size = sideSizes_[static_cast<size_t>(position)];
      side->MoveWindow(side->Attr.X, side->Attr.Y, size.cx, size.cy);
      Insert(*side, kEdge[position]);
    }
    tb::KBarsShowAll();
    InPlaceActive = false;
  }
  Layout();
  return 1;
}

// Does nothing without a palette, and that false becomes the 0 EvQueryNewPalette answers.
// Otherwise the frame and the docking bars are repainted at once, by UpdateWindow, while the label
// windows are only invalidated here.
bool TKadroFrame::RealizeAppPalette() {
  TApplication* app = GetApplication();
  if (app == nullptr || app->Palette.empty()) return false;
  Invalidate(true);
  UpdateWindow();
  for (TWindow* bar : std::initializer_list<TWindow*>{TextBar, AlignBar, DBBar})
    if (bar != nullptr && bar->IsWindow()) {
      bar->Invalidate(true);
      bar->UpdateWindow();
    }
  if (auto* client = dynamic_cast<kadroClient*>(GetClientWindow())) client->InvalidateChildren(true);
  return true;
}

LRESULT TKadroFrame::EvPaletteChanged(WPARAM changer, LPARAM) {
  // Only another window's change asks for ours again.
  if (static_cast<HWND>(changer) != GetHandle()) RealizeAppPalette();
  return 0;
}

LRESULT TKadroFrame::EvQueryNewPalette(WPARAM, LPARAM) { return RealizeAppPalette() ? 1 : 0; }

// Writes an INI file with one numbered group of keys for each label copied. [FILES] is the last
// section opened, so the keys appended in the loop and nFiles all belong to it. The file is
// written even when no label was copied, with nFiles=0.
std::string TKadroFrame::SaveForRestart() {
  restartCleared_.clear();
  const std::string file = kadro::platform::JoinPath(DeskTop.SystemDir, "RestartManager.ini");
  std::string text = "[GENERAL]\r\nWasRMClosed=1\r\n[FILES]\r\n";
  int written = 0;
  if (auto* client = dynamic_cast<kadroClient*>(GetClientWindow())) {
    for (TMDIChild* c : client->GetMDIChildren()) {
      auto* child = dynamic_cast<kadroChild*>(c);
      if (child == nullptr || !child->HasLabelView()) continue;
      auto* doc = dynamic_cast<kadroDocument*>(child->ViewData()->DocData);
      if (doc == nullptr) continue;
      // Read before the commit, so that the list and the FileDirty key tell the state the user
      // left the label in.
      const bool dirty = doc->IsDirty();
      const std::string original = doc->GetDocPath();
      // Each copy is a new file of the user's own (never a name another user could plant).
      const std::string copy = kadro::platform::MakeTempFile(kadro::platform::TempDir(), "restart", ".lbl");
      if (copy.empty()) continue;
      // The document is pointed at the copy just for the commit. Its own path is put back before
      // the result is tested, so a failed save leaves the label under its original name too.
      doc->SetDocPath(copy);
      const bool saved = doc->Commit(true);
      doc->SetDocPath(original);
      // A label that could not be saved keeps its modified mark and gets no entry.
      if (!saved) continue;
      if (dirty) restartCleared_.push_back(doc);
      doc->SetDirty(false);
      // Counted only after a successful save, so the numbers have no gaps: if the second of three
      // labels fails, the third is written as FileOrig2 and nFiles is 2.
      ++written;
      text += "FileOrig" + std::to_string(written) + "=" + original + "\r\n";
      text += "FileTemp" + std::to_string(written) + "=" + copy + "\r\n";
      text += "FileDirty" + std::to_string(written) + "=" + (dirty ? "1" : "0") + "\r\n";
    }
  }
  text += "nFiles=" + std::to_string(written) + "\r\n";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  return out ? file : std::string();
}

// The list holds plain pointers that the frame does not own, so this must run while those
// documents are still open. Emptying the list makes a second call do nothing.
void TKadroFrame::RestoreAfterRestartSave() {
  for (kadroDocument* doc : restartCleared_) doc->SetDirty(true);
  restartCleared_.clear();
}

// This only asks: each bar reads the label later, so several calls in a row are cheap.
void TKadroFrame::RefreshBars() {
  const std::array<TKadroControlBar*, 3> bars{TextBar, AlignBar, DBBar};
  for (TKadroControlBar* bar : bars)
    if (bar != nullptr) bar->RequestRefresh();
}

void TKadroFrame::LabelNotice(TLabel& label, bool printer) {
  // A label without a window, or one shown outside this frame, does not concern these bars.
  if (label.Window == nullptr || !IsAncestorOf(label.Window)) return;
  auto* child = dynamic_cast<kadroChild*>(label.Window->GetParent());
  const std::array<TKadroControlBar*, 3> bars{TextBar, AlignBar, DBBar};
  if (printer) {
    // Forgetting the last selection makes the next selection notice count as new, so the bars read
    // the label again under its new printer.
    noticed_ = {};
    RefreshBars();
    if (child == nullptr) return;
    for (TRuler* ruler : {child->HorizontalRuler, child->VerticalRuler})
      if (ruler != nullptr) ruler->Invalidate(true);
    child->ShowPrinterText(label.ShowPrinterName());
    auto* client = dynamic_cast<TMDIClient*>(child->GetParent());
    // A label in a background window gets its rulers and printer name updated, but only the active
    // window may tell the bars about its printer.
    if (client != nullptr && client->GetActiveMDIChild() == child) kadroChild::TellBarsPrinter(label);
    return;
  }
  // The objects are kept as bare addresses for comparison and are never followed, so it does no
  // harm if one is deleted later. Their order counts: the same objects selected in another order
  // are a change.
  TNoticedSelection now{&label, {}, label.IsEditingInPlace()};
  for (TObject* o : label.GetSelection()) now.objects.push_back(o);
  if (now == noticed_) return;
  // Stored before the bars read the label, so a notice raised during that reading with the same
  // selection ends at the comparison above and does not go round again.
  noticed_ = std::move(now);
  for (TKadroControlBar* bar : bars)
    if (bar != nullptr && bar->CurrentLabel() == &label) bar->UpdateFromLabel(&label);
}

void TKadroFrame::LeaveBars(const kadroChild* window) {
  // A label opened later could lie at the address of the closed one. With nothing selected and no
  // editing it would compare equal to the old record, and its first notice would be ignored.
  noticed_ = {};
  const std::array<TKadroControlBar*, 3> bars{TextBar, AlignBar, DBBar};
  for (TKadroControlBar* bar : bars)
    if (bar != nullptr && bar->CurrentView == window) bar->DetachView();
}

// Starts from a copy of the hooks already set and replaces only the ones assigned here, so others
// stay in force. The functions capture nothing and test every cast, so they may be called before a
// main frame exists or after it has gone.
void InstallLabelSetupBarsHook() {
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.FrameBarsNotice = [](TLabel& label, bool printer) {
    TApplication* app = TApplication::Current();
    if (auto* frame = dynamic_cast<TKadroFrame*>(app != nullptr ? app->GetMainWindow() : nullptr))
      frame->LabelNotice(label, printer);
  };
  hooks.SelectionStatusShown = [](TLabel& label, const std::string& text) {
    if (auto* child = dynamic_cast<kadroChild*>(label.Window != nullptr ? label.Window->GetParent() : nullptr))
      child->ShowMessageText(text);
  };
  hooks.LayoutChanged = [](TLabel& label) {
    // A label view or a stock view: its label window's dimensions panel.
    if (auto* child = dynamic_cast<kadroChild*>(label.Window != nullptr ? label.Window->GetParent() : nullptr))
      child->UpdateDimensions();
  };
  hooks.ViewExtentChanged = [](TLabel& label) {
    // Here the label's window itself must be a kadroView, whereas the neighbouring hooks go to its
    // parent and so serve stock views too.
    if (auto* view = dynamic_cast<kadroView*>(label.Window)) {
      view->SyncRulers();
      view->RepaintRulers();
    }
  };
  hooks.LabelSetupFinished = [](TLabel& label) {
    TApplication* app = TApplication::Current();
    if (auto* frame = dynamic_cast<TKadroFrame*>(app != nullptr ? app->GetMainWindow() : nullptr)) frame->RefreshBars();
    // A label view or a stock view: its label window's rulers.
    if (auto* child = dynamic_cast<kadroChild*>(label.Window != nullptr ? label.Window->GetParent() : nullptr))
      child->SetUnit(label.GetUnit());
  };
  SetLabelEditorHooks(std::move(hooks));
}

// The label view's commands and their enablers: undo and redo, delete, zoom, rotation,
// grouping, the tools, selection by kind, locking, the sheet-layout mode, guide lines and the
// context-menu commands, with the view's one response table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "designwin/TOnScreenEdit.h"
#include "designwin/TTextFitDialog.h"
#include "designwin/TVarPropertiesDialog.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "objects/TOleObject.h"
#include "objects/TGroup.h"
#include "objects/TObject.h"
#include "objects/TUndoData.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"
#include "variables/TVar.h"
#include "variables/TVarDefinitionXfer.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TMenu.h"
#include "platform/utility/DeviceScale.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "platform/framework/TClipboard.h"
#include "services/CommandIds.h"

namespace {

// Grouping locked or protected objects is refused with this message.
constexpr int kCommandsLockedGroup = 9183;
// Asked before all guide lines go; answer 4 goes on.
constexpr int kCommandsDeleteGuides = 6531;

// The 16-bit word at offset 2 of a driver information block.
template <size_t N>
int CommandsWord2(const std::array<uint8_t, N>& block) {
  // The word is stored low byte first: bytes 0x34 at offset 2 and 0x12 at offset 3 give 0x1234.
  // The enablers only ask whether it is zero. The block must hold at least four bytes, since
  // operator[] checks nothing.
  return block[2] | (block[3] << 8);
}

// The selected objects, copied: the loops that walk them change the selection.
std::vector<TObject*> CommandsSelected(TLabel& label) {
  std::vector<TObject*> list;
  list.reserve(label.GetSelection().Size());
  for (TObject* o : label.GetSelection()) list.push_back(o);
  return list;
}

// A negative result means the key's high bit is set, which is how GetKeyState reports a key held
// down; the low bit is the toggle state and does not matter here.
bool CommandsShiftDown() { return kadro::platform::GetKeyState(VK_SHIFT) < 0; }

// One row of the tool commands: the tool it selects, its help topic, its toolbox button (0
// none) and the data source it presets for the next wizard (-1 none, 0 leave unchanged).
struct TToolRow {
  UINT command;
  int tool;
  UINT topic;
  UINT button;
  // A nonzero source also has a second effect: CommandsTableRows gives such a row a handler but no
  // enabler.
  int source;
};

// Both the response table and SelectTool read this list, so a row added here gets its WM_COMMAND
// handler without further work. Which enabler it gets follows from its source, command and button
// in CommandsTableRows. Command ids must stay unique, because CommandsToolRow returns the first
// match.
constexpr TToolRow kCommandsTools[] = {
    {204, ToolText, 204, 204, 0},          {822, ToolText2, 204, 204, 0},         {208, ToolDataText, 208, 204, 0},
    {413, ToolDataText, 208, 204, 2},      {414, ToolDataText, 208, 204, 1},      {415, ToolDataText, 208, 204, 3},
    {416, ToolDataText, 208, 204, 4},      {421, ToolDataText, 208, 204, 5},      {430, ToolDataText, 208, 204, 6},
    {445, ToolDataText, 208, 204, 8},      {211, ToolParagraph, 211, 211, 0},     {212, ToolDataParagraph, 212, 211, 0},
    {423, ToolDataParagraph, 212, 211, 2}, {424, ToolDataParagraph, 212, 211, 1}, {425, ToolDataParagraph, 212, 211, 3},
    {426, ToolDataParagraph, 212, 211, 4}, {427, ToolDataParagraph, 212, 211, 5}, {213, ToolRichText, 213, 213, 0},
    {203, ToolGraphics, 203, 203, 0},      {218, ToolGraphics2, 218, 203, 0},     {210, ToolDataGraphics, 210, 203, 0},
    {202, ToolBarcode, 202, 202, 0},       {209, ToolDataBarcode, 209, 202, 0},   {417, ToolDataBarcode, 209, 202, 2},
    {418, ToolDataBarcode, 209, 202, 1},   {419, ToolDataBarcode, 209, 202, 3},   {420, ToolDataBarcode, 209, 202, 4},
    {422, ToolDataBarcode, 209, 202, 5},   {431, ToolDataBarcode, 209, 202, 6},   {446, ToolDataBarcode, 209, 202, 8},
    {443, ToolRfidText, 443, 204, 0},      {444, ToolRfidBarcode, 444, 202, 0},   {207, ToolRectangle, 207, 207, 0},
    {205, ToolInverse, 205, 205, 0},       {206, ToolLine, 206, 206, 0},          {220, ToolFreeLine, 220, 220, 0},
    {214, ToolEllipse, 214, 214, 0},
};

// Returns a pointer into the constant table, which stays valid for the whole run, or null for an
// id that is no tool command. SelectTool ignores the command on null.
const TToolRow* CommandsToolRow(UINT id) {
  for (const TToolRow& r : kCommandsTools)
    if (r.command == id) return &r;
  return nullptr;
}

// The object kind of each selection-by-kind command.
int CommandsKindOf(UINT id) {
  // The ids here must match the loop at the end of CommandsTableRows that registers CmSelectKind
  // and CeSelectKind: an id registered there but absent here would be handled as kind 0. KindPlain
  // from 601 stands for every object, as CeSelectKind shows.
  switch (id) {
    case 601: return KindPlain;
    case 707: return KindText;
    case 708: return KindParagraph;
    case 709: return KindRichText;
    case 710: return KindBarcode;
    case 711: return KindPicture;
    case 712: return KindRectangle;
    case 713: return KindLine;
    case 714: return KindEllipse;
    case 715: return KindInverseBox;
    default: return 0;
  }
}

// A command row whose handler receives its id.
TResponseEntry CommandsWithId(UINT id, void (kadroView::*pmf)(UINT)) {
  // The id is captured when the row is built, so one member function can serve several commands
  // and tell them apart. The cast to kadroView holds because kadroView::Find looks the table up
  // with the view itself as the handler.
  return {TResponseEntry::Command, WM_COMMAND, id, 0, [pmf, id](TEventHandler& h, WPARAM, LPARAM) -> LRESULT {
            (static_cast<kadroView&>(h).*pmf)(id);
            return 0;
          }};
}

// The coordinates are packed as signed 16-bit halves of lParam. They go through short because a
// captured mouse can be left of or above the window: a low word of 65531 must become -5, not a
// point far to the right.
TResponseEntry CommandsMouse(UINT msg, void (kadroView::*pmf)(UINT, POINT)) {
  return {TResponseEntry::Message, msg, 0, 0, [pmf](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT {
            const POINT p{static_cast<short>(LOWORD(static_cast<DWORD>(lp))), static_cast<short>(HIWORD(static_cast<DWORD>(lp)))};
            (static_cast<kadroView&>(h).*pmf)(static_cast<UINT>(wp), p);
            return 0;
          }};
}

// For keyboard messages the low word of lParam is the repeat count and the high word holds the key
// flags; the handlers receive them apart, in that order.
TResponseEntry CommandsKey(UINT msg, void (kadroView::*pmf)(UINT, UINT, UINT)) {
  return {TResponseEntry::Message, msg, 0, 0, [pmf](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT {
            (static_cast<kadroView&>(h).*pmf)(static_cast<UINT>(wp), LOWORD(static_cast<DWORD>(lp)),
                                                HIWORD(static_cast<DWORD>(lp)));
            return 0;
          }};
}

}  // namespace

// --- the response table -------------------------------------------------------------------------

namespace {

// Builds the rows in two parts: a fixed list of single commands and messages, then loops for ids
// that share a handler. The rows hold no view of their own; each lambda gets the view as its
// handler argument, so one table can serve all views.
std::vector<TResponseEntry> CommandsTableRows() {
  using T = TResponseTable<kadroView>;
  std::vector<TResponseEntry> rows = {
      CommandsMouse(WM_LBUTTONDOWN, &kadroView::EvLButtonDown),
      CommandsMouse(WM_MOUSEMOVE, &kadroView::EvMouseMove),
      CommandsMouse(WM_LBUTTONUP, &kadroView::EvLButtonUp),
      CommandsMouse(WM_LBUTTONDBLCLK, &kadroView::EvLButtonDblClk),
      CommandsMouse(WM_RBUTTONUP, &kadroView::EvRButtonUp),
      {TResponseEntry::Message, WM_MOUSEWHEEL, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT { return static_cast<kadroView&>(h).EvMouseWheel(wp); }},
      CommandsKey(WM_KEYDOWN, &kadroView::EvKeyDown),
      CommandsKey(WM_KEYUP, &kadroView::EvKeyUp),
      CommandsKey(WM_CHAR, &kadroView::EvChar),
      CommandsKey(WM_SYSKEYDOWN, &kadroView::EvSysKeyDown),
      CommandsKey(WM_SYSKEYUP, &kadroView::EvSysKeyUp),
      {TResponseEntry::Message, WM_IME_CHAR, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT {
         return static_cast<kadroView&>(h).EvImeChar(static_cast<UINT>(wp), static_cast<UINT>(lp));
       }},
      // The context menus show each command as its enabler answers for the object they were
      // opened on.
      {TResponseEntry::Message, WM_INITMENUPOPUP, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT {
         // The parameter is taken as a TMenu pointer, and a null one is skipped. EnableMenuItems
         // runs before the popup appears, so items reflect the current selection and
         // ContextObject.
         if (auto* menu = reinterpret_cast<TMenu*>(wp)) static_cast<kadroView&>(h).EnableMenuItems(*menu);
         return 0;
       }},
      {TResponseEntry::Message, WM_SETCURSOR, 0, 0,
       [](TEventHandler& h, WPARAM, LPARAM) -> LRESULT { return static_cast<kadroView&>(h).EvSetCursor() ? 1 : 0; }},
      {TResponseEntry::Message, WM_HSCROLL, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT {
         static_cast<kadroView&>(h).EvHScroll(LOWORD(static_cast<DWORD>(wp)), static_cast<short>(HIWORD(static_cast<DWORD>(wp))));
         return 0;
       }},
      {TResponseEntry::Message, WM_VSCROLL, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT {
         static_cast<kadroView&>(h).EvVScroll(LOWORD(static_cast<DWORD>(wp)), static_cast<short>(HIWORD(static_cast<DWORD>(wp))));
         return 0;
       }},
      {TResponseEntry::Message, EditRequest::ObjectProperties, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT {
         static_cast<kadroView&>(h).EvObjectRequest(static_cast<int32_t>(wp), false);
         return 0;
       }},
      {TResponseEntry::Message, EditRequest::DeleteObject, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM) -> LRESULT {
         // Unlike the properties request above, which answers 0 whatever happened, this one tells
         // the sender whether the object really went: 1 for deleted, 0 for not found, not editable
         // or refused.
         return static_cast<kadroView&>(h).EvObjectRequest(static_cast<int32_t>(wp), true) ? 1 : 0;
       }},
      T::Command(Cmd::Undo, &kadroView::CmEditUndo),
      T::CommandEnable(Cmd::Undo, &kadroView::CeUndo),
      T::Command(Cmd::Redo, &kadroView::CmEditRedo),
      T::CommandEnable(Cmd::Redo, &kadroView::CeRedo),
      T::Command(Cmd::Delete, &kadroView::CmEditDelete),
      T::CommandEnable(Cmd::Delete, &kadroView::CeDelete),
      T::Command(Cmd::Cut, &kadroView::CmEditCut),
      T::CommandEnable(Cmd::Cut, &kadroView::CeCopy),
      T::Command(Cmd::Copy, &kadroView::CmEditCopy),
      T::CommandEnable(Cmd::Copy, &kadroView::CeCopy),
      T::Command(Cmd::Paste, &kadroView::CmEditPaste),
      T::CommandEnable(Cmd::Paste, &kadroView::CePaste),
      T::Command(Cmd::PasteHere, &kadroView::CmEditPasteAt),
      T::CommandEnable(Cmd::PasteHere, &kadroView::CePaste),
      T::Command(Cmd::FitLabel, &kadroView::CmFitLabel),
      T::Command(Cmd::FitPage, &kadroView::CmFitPage),
      T::Command(Cmd::FitObjects, &kadroView::CmFitObjects),
      T::CommandEnable(Cmd::FitObjects, &kadroView::CeFitObjects),
      T::Command(Cmd::FitDefault, &kadroView::CmFitDefault),
      T::Command(Cmd::Frame, &kadroView::FrameSelection),
      T::CommandEnable(Cmd::Frame, &kadroView::CeFrame),
      T::Command(Cmd::FrameEachObject, &kadroView::FrameEachObject),
      T::CommandEnable(Cmd::FrameEachObject, &kadroView::CeFrame),
      CommandsWithId(113, &kadroView::CmLabelSetup),
      CommandsWithId(743, &kadroView::CmLabelSetup),
      T::Command(Cmd::BarcodeProperties, &kadroView::CmContextBarcodeProperties),
      T::CommandEnable(Cmd::BarcodeProperties, &kadroView::CeContextBarcodeProperties),
      T::Command(Cmd::TextFitting, &kadroView::CmTextFitting),
      T::CommandEnable(Cmd::TextFitting, &kadroView::CeTextFitting),
      T::Command(Cmd::VariableProperties, &kadroView::CmVariableProperties),
      T::CommandEnable(Cmd::VariableProperties, &kadroView::CeVariableProperties),
      T::Command(Cmd::AddGuideLine, &kadroView::CmAddGuideLine),
      T::CommandEnable(Cmd::AddGuideLine, &kadroView::CeGuideLines),
      T::Command(Cmd::Zoom, &kadroView::CmZoomDialog),
      T::CommandEnable(Cmd::Zoom, &kadroView::CeZoomTool),
      T::Command(Cmd::AlignSelection, &kadroView::CmAlignDialog),
      T::CommandEnable(Cmd::AlignSelection, &kadroView::CeAlignDialog),
      {TResponseEntry::Message, 1526, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<kadroView&>(h).EvPaletteColour(wp, lp); }},
      {TResponseEntry::Message, 1527, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<kadroView&>(h).EvDefaultBarcode(wp, lp); }},
      T::Command(Cmd::GuideLineProperties, &kadroView::CmGuideLineProperties),
      T::CommandEnable(Cmd::GuideLineProperties, &kadroView::CeGuideLines),
      T::Command(Cmd::ZoomIn, &kadroView::CmZoomIn),
      T::Command(Cmd::ZoomOut, &kadroView::CmZoomOut),
      T::Command(Cmd::RotateSelection, &kadroView::CmRotate90),
      T::CommandEnable(Cmd::RotateSelection, &kadroView::CeRotate90),
      T::Command(Cmd::Group, &kadroView::CmGroup),
      T::CommandEnable(Cmd::Group, &kadroView::CeGroup),
      T::Command(Cmd::Ungroup, &kadroView::Ungroup),
      T::CommandEnable(Cmd::Ungroup, &kadroView::CeUngroup),
      T::Command(Cmd::PointerTool, &kadroView::CmPointerTool),
      T::CommandEnable(Cmd::PointerTool, &kadroView::CeToolE1),
      T::Command(Cmd::LayoutTool, &kadroView::CmZoomTool),
      T::CommandEnable(Cmd::LayoutTool, &kadroView::CeZoomTool),
      T::Command(Cmd::PreviousZoom, &kadroView::CmPreviousZoom),
      T::CommandEnable(Cmd::PreviousZoom, &kadroView::CeZoomTool),
      T::Command(Cmd::DeselectAll, &kadroView::CmDeselectAll),
      T::CommandEnable(Cmd::DeselectAll, &kadroView::CeDeselectAll),
      CommandsWithId(603, &kadroView::CmSelectContext),
      CommandsWithId(604, &kadroView::CmSelectContext),
      T::Command(Cmd::Lock, &kadroView::CmLockToggle),
      T::CommandEnable(Cmd::Lock, &kadroView::CeLockToggle),
      T::Command(Cmd::LayoutMode, &kadroView::CmLayoutMode),
      T::CommandEnable(Cmd::LayoutMode, &kadroView::CeLayoutMode),
      T::Command(Cmd::DeleteGuideLine, &kadroView::CmDeleteGuideLine),
      T::CommandEnable(Cmd::DeleteGuideLine, &kadroView::CeGuideLines),
      T::Command(Cmd::DeleteAllGuideLines, &kadroView::CmDeleteAllGuideLines),
      T::CommandEnable(Cmd::DeleteAllGuideLines, &kadroView::CeDeleteAllGuideLines),
      T::Command(Cmd::ObjectProperties, &kadroView::CmContextProperties),
      T::CommandEnable(Cmd::ObjectProperties, &kadroView::CeContextProperties),
      T::Command(Cmd::ContextInputKind432, &kadroView::CmNothing),
      T::CommandEnable(Cmd::ContextInputKind432, &kadroView::CeContextInputKind),
      T::Command(Cmd::ContextInputKind433, &kadroView::CmNothing),
      T::CommandEnable(Cmd::ContextInputKind433, &kadroView::CeContextInputKind),
      T::Command(Cmd::ContextObjectOnly, &kadroView::CmNothing),
      T::CommandEnable(Cmd::ContextObjectOnly, &kadroView::CeContextObject),
      T::Command(Cmd::Variable, &kadroView::CmContextVariable),
      T::CommandEnable(Cmd::Variable, &kadroView::CeContextVariable),
      T::Command(Cmd::EditInsertObject, &kadroView::CmEditInsertObject),
      T::Command(Cmd::EditPasteLink, &kadroView::CmEditPasteLink),
      CommandsWithId(24337, &kadroView::ForwardToClient),
      T::Command(Cmd::HelpOnly, &kadroView::CmHelpOnly),
      T::CommandEnable(Cmd::HelpOnly, &kadroView::CeAlways),
      T::CommandEnable(Cmd::EditPasteSpecial, &kadroView::CeOleServer),
      T::CommandEnable(Cmd::EditPasteLink, &kadroView::CeOleServer),
      T::CommandEnable(Cmd::EditInsertObject, &kadroView::CeOleServer),
      T::CommandEnable(Cmd::EditLinks, &kadroView::CeOleServer),
      T::Command(Cmd::EditShowObjects, &kadroView::CmEditShowObjects),
      T::CommandEnable(Cmd::EditShowObjects, &kadroView::CeEditShowObjects),
      {TResponseEntry::Message, WM_ERASEBKGND, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<kadroView&>(h).EvEraseBkgnd(wp, lp); }},
      {TResponseEntry::Message, WM_SETFOCUS, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<kadroView&>(h).MsgSetFocusRow(wp, lp); }},
      {TResponseEntry::Message, WM_KILLFOCUS, 0, 0,
       [](TEventHandler& h, WPARAM wp, LPARAM lp) -> LRESULT { return static_cast<kadroView&>(h).MsgKillFocusRow(wp, lp); }},
  };
  // Every tool command goes to SelectTool, which finds its row again by id. The enabler depends on
  // the row: 205 gets CeToolE2, the picture tools on button 203 get CeToolE3, the barcode tools on
  // button 202 get CeToolE4, and the remaining ones CeToolE1.
  for (const TToolRow& r : kCommandsTools) {
    rows.push_back(CommandsWithId(r.command, &kadroView::SelectTool));
    // Rows that preset a data source, such as 413 with source 2, end here with a handler alone.
    // Commands 443 and 444 have source 0 but also get no enabler, through the exclusions below.
    if (r.source != 0) continue;
    if (r.command == 205) rows.push_back(T::CommandEnable(r.command, &kadroView::CeToolE2));
    else if (r.button == 203) rows.push_back(T::CommandEnable(r.command, &kadroView::CeToolE3));
    else if (r.button == 202 && r.command != 444) rows.push_back(T::CommandEnable(r.command, &kadroView::CeToolE4));
    else if (r.command != 443 && r.command != 444) rows.push_back(T::CommandEnable(r.command, &kadroView::CeToolE1));
  }
  for (UINT id : {650u, 651u}) rows.push_back(CommandsWithId(id, &kadroView::CmPrintRotation));
  // These ids get an enabler only; no row in this table handles the commands themselves.
  for (UINT id = 723; id <= 736; ++id) rows.push_back(T::CommandEnable(id, &kadroView::CePrinterModel));
  for (UINT id : {720u, 721u}) {
    rows.push_back(CommandsWithId(id, &kadroView::CmSide));
    rows.push_back(T::CommandEnable(id, &kadroView::CeSide));
  }
  rows.push_back(T::Command(Cmd::RfidLock, &kadroView::CmRfidLock));
  rows.push_back(T::CommandEnable(Cmd::RfidLock, &kadroView::CeRfidLock));
  rows.push_back(T::Command(Cmd::DropPictureLinks, &kadroView::CmDropPictureLinks));
  rows.push_back(T::CommandEnable(Cmd::DropPictureLinks, &kadroView::CeDropPictureLinks));
  // Both ids reach one handler, which receives the id to tell them apart.
  for (UINT id : {195u, 741u}) {
    rows.push_back(CommandsWithId(id, &kadroView::CmRfidDialog));
    rows.push_back(T::CommandEnable(id, &kadroView::CeRfid));
  }
  for (UINT id : {122u, 123u, 162u, 163u, 165u, 166u, 702u, 703u, 704u, 719u, 812u, 813u}) {
    rows.push_back(CommandsWithId(id, &kadroView::ForwardToClient));
    rows.push_back(T::CommandEnable(id, &kadroView::CeForwardToClient));
  }
  for (UINT id : {503u, 506u}) {
    rows.push_back(CommandsWithId(id, &kadroView::ForwardToDatabaseBar));
    rows.push_back(T::CommandEnable(id, &kadroView::CeForwardToDatabaseBar));
  }
  rows.push_back(T::ChildNotify(2345, 1794, &kadroView::RichEditSelectionChanged));
  rows.push_back({TResponseEntry::Message, kViewOleRefresh, 0, 0, [](TEventHandler& h, WPARAM, LPARAM) -> LRESULT {
                    static_cast<kadroView&>(h).EvOleRefresh();
                    return 0;
                  }});
  // Keep this list in step with CommandsKindOf, which turns the same ids into object kinds.
  for (UINT id : {601u, 707u, 708u, 709u, 710u, 711u, 712u, 713u, 714u, 715u}) {
    rows.push_back(CommandsWithId(id, &kadroView::CmSelectKind));
    rows.push_back(T::CommandEnable(id, &kadroView::CeSelectKind));
  }
  return rows;
}

}  // namespace

// Command and message lookup for the view. The order decides who wins: a docking bar first for
// commands that do not come from a control, then the view's own table, then the OLE view base
// class.
bool kadroView::Find(TEventInfo& info) {
  // A command of a docking bar (align, text formatting, database connection), chosen in a menu
  // or by a key while the label window has the focus, goes to that bar first.
  if (info.Msg == WM_COMMAND && !info.FromControl && FindInBars(info)) return true;
  // The search stops at the first match, so a row in the view's table hides a base class row for
  // the same message or command.
  return ResponseTableOf().Find(*this, info) || TOleView::Find(info);
}

// The table is built on the first call and shared by all views from then on. Initialisation of a
// function-local static runs once, and the rows are not changed afterwards.
const TResponseTable<kadroView>& kadroView::ResponseTableOf() {
  static const TResponseTable<kadroView> table = [] {
    const std::vector<TResponseEntry> rows = CommandsTableRows();
    return TResponseTable<kadroView>(rows);
  }();
  return table;
}

// --- helpers ----------------------------------------------------------------------------------

bool kadroView::ContextHelp(UINT topic) { return ShowContextHelpInstead(GetHandle(), topic); }


// --- edit commands ----------------------------------------------------------------------------

void kadroView::CmEditUndo() {
  // When the help call answers true, help was shown in place of the command, so the handler must
  // leave before it changes anything. The other handlers that open with this test rely on it the
  // same way.
  if (ContextHelp(24321)) return;
  TLabel* label = Label();
  label->UndoRedoStep(nullptr, true);
  // The step may have taken the context menu's object off the label, so the pointer is checked
  // before any later command can use it. The selection can differ too, hence the tool is chosen
  // afresh.
  DropGoneContextObject();
  Tool = SelectionTool();
  Invalidate(true);
}

void kadroView::CmEditRedo() {
  if (ContextHelp(24329)) return;
  TLabel* label = Label();
  label->Redo(nullptr);
  DropGoneContextObject();
  Tool = SelectionTool();
  Invalidate(true);
}

// The first argument false makes CanEdit refuse while an in-place editor is open, so label undo
// and redo are off during text editing.
void kadroView::CeUndo(TCommandEnabler& ce) { ce.Enable(Label()->CanUndo() && LayoutMode == 0 && CanEdit(false, false)); }

void kadroView::CeRedo(TCommandEnabler& ce) { ce.Enable(Label()->CanRedo() && LayoutMode == 0 && CanEdit(false, false)); }

// Automation asks for an object's properties, or for its removal, by the object's id: the view
// does what the user does by selecting the object and choosing the command, with its undo step.
// The keyboard's owner plays no part: the request names its object.
bool kadroView::EvObjectRequest(int32_t id, bool remove) {
  // Shared by both automation requests. The object is made the sole selection, and then the same
  // code runs as for the user's command, so deletion takes exactly this object and gets the same
  // undo handling.
  TLabel* label = Label();
  if (label == nullptr || !CanEdit(false, false)) return false;
  // The id travels through the message as a signed number and is turned back to the unsigned form
  // the label searches by.
  TObject* object = label->FindObjectById(static_cast<uint32_t>(id));
  if (object == nullptr) return false;
  label->DeselectAll();
  label->SetObjectSelected(object, true);
  if (remove) return DeleteSelectedObjects();
  // No pointer position exists for an automation request, so the middle of the object stands in
  // for it, in logical units: edges 1000 and 3000 give 2000, which is 20 mm.
  const POINT centre{(object->Rect.left + object->Rect.right) / 2, (object->Rect.top + object->Rect.bottom) / 2};
  label->EditObjectProperties(POINT{}, false, false, &centre);
  TakeInvalidAreas();
  // True means the properties were opened for an existing object. Whether the user changed
  // anything is not reported.
  return true;
}

void kadroView::CmEditDelete() {
  if (ContextHelp(24325)) return;
  TLabel* label = Label();
  // The key has three possible takers, tried in this order: the in-place text editor, another
  // window that holds the keyboard, and last the label's selection.
  if (label->IsEditingInPlace()) {
    // The editor deletes a character or a marked stretch itself. Any answer other than 1 makes the
    // view close the editing.
    if (EditorOn(label)->HandleKey(VK_DELETE, 1, false) != 1) EndInPlaceEditing();
    TakeInvalidAreas();
    return;
  }
  if (label->GetSelection().Empty()) return;
  TWindow* focus = TWindow::GetFocus();
  if (focus != nullptr && focus != this) {
    // Another window has the keyboard (an edit box of a bar): the key is its.
    focus->SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    return;
  }
  DeleteSelectedObjects();
}

bool kadroView::DeleteSelectedObjects() {
  TLabel* label = Label();
  // Measured before the deletion, because afterwards there is no selection left to tell which part
  // of the window has to be repainted.
  const RECT area = SelectionArea();
  if (!label->DeleteSelection()) {
    // Refused with a message: the label and its selection stay as they were.
    TakeInvalidAreas();
    return false;
  }
  MarkModified();
  DropGoneContextObject();
  InvalidateRect(area, true);
  // The OLE view keeps a selected part of its own beside the label's selection. It is cleared as
  // well, so that it does not outlive the object that showed it.
  SetSelection(nullptr);
  Tool = ToolSelect;
  HitCode = 0;
  // Called after Tool and HitCode are reset, so the cursor changes at once and does not wait for
  // the next mouse move.
  EvSetCursor();
  TakeInvalidAreas();
  return true;
}

void kadroView::CeDelete(TCommandEnabler& ce) {
  TLabel* label = Label();
  // Stays on while a text is edited in place even though CanEdit(false, ...) would refuse, because
  // CmEditDelete then hands the key to the editor.
  ce.Enable(label->IsEditingInPlace() ||
            (!label->GetSelection().Empty() && LayoutMode == 0 && CanEdit(false, false)));
}

void kadroView::CmZoomIn() { ZoomStep(true); }

void kadroView::CmZoomOut() { ZoomStep(false); }

void kadroView::ZoomStep(bool in) {
  // The two directions have their own help topics, 103 for in and 104 for out, which is why the
  // help test sits here and not in CmZoomIn and CmZoomOut.
  if (ContextHelp(in ? 103 : 104)) return;
  TLabel* label = Label();
  // While a text is edited in place the zoom keys size its font instead.
  if (label->IsEditingInPlace()) {
    EditorOn(label)->HandleKey(in ? '+' : '-', 1, true);
    TakeInvalidAreas();
    return;
  }
  if (in)
    label->ZoomIn(false);
  else
    label->ZoomOut(false);
  // A new scale moves everything in the window, so no smaller area would do.
  Invalidate(true);
}

void kadroView::CmRotate90() {
  if (ContextHelp(107)) return;
  TLabel* label = Label();
  // All or nothing: one object with RotateFlag 0 leaves the whole selection unturned. The enabler
  // is more lenient and turns on as soon as one selected object can rotate.
  for (const TObject* o : label->GetSelection())
    if (o->RotateFlag == 0) return;
  // Invalidated before and after the turn, since the two areas differ: an object 100 wide and 40
  // high becomes 40 wide and 100 high. With only one call, traces of the old position or gaps in
  // the new one would remain.
  InvalidateSelection();
  label->RotateSelection();
  InvalidateSelection();
  CheckPointerTool();
  StickyTool = 0;
  // The command is allowed with an in-place editor open, as CeRotate90 passes true to CanEdit. The
  // tool must then remain the editing one, or mouse and keys would no longer match the open
  // editor.
  Tool = label->IsEditingInPlace() ? ToolEditing : ToolSelected;
  MarkModified();
  TakeInvalidAreas();
}

void kadroView::CeRotate90(TCommandEnabler& ce) {
  TLabel* label = Label();
  bool rotatable = false;
  for (const TObject* o : label->GetSelection()) rotatable = rotatable || o->RotateFlag != 0;
  ce.Enable(CanEdit(true, false) && !label->GetSelection().Empty() && LayoutMode == 0 && rotatable);
}

// --- grouping ---------------------------------------------------------------------------------

void kadroView::CmGroup() {
  if (ContextHelp(737)) return;
  TLabel* label = Label();
  // The selection takes in every object anchored to it, with that object's group.
  for (bool added = true; added;) {
    added = false;
    for (TObject* s : CommandsSelected(*label))
      for (TObject* o : label->GetObjects()) {
        if (o->IsSelected() || o == s || !s->IsAnchoredTo(o, false)) continue;
        // A member of a group is not taken alone: its group is selected as a whole.
        TObject* take = o->Group != nullptr ? o->Group : o;
        // Needed for the loop to end. A member of a selected group need not be selected itself, so
        // without this test it would set the flag again on every pass.
        if (take->IsSelected()) continue;
        label->SetObjectSelected(take, true);
        added = true;
      }
  }
  // Locked objects are not grouped.
  std::string names;
  // Collects the names of all locked objects into one list, such as "LockedObject=A,B". A single
  // locked object refuses the whole command, and the test stands before Ungroup so that no group
  // has been dissolved by then.
  for (const TObject* o : label->GetSelection())
    if (o->bLocked) names += (names.empty() ? "" : ",") + o->GetName();
  if (!names.empty()) {
    ExtKadroError().Clear();
    // The refusal is recorded in the extended error list as well as reported through ReportError;
    // both get the same contents string.
    ExtKadroError().AddEntry(kCommandsLockedGroup, TKadroContents("LockedObject=" + names));
    ReportError(this, kCommandsLockedGroup, nullptr, ("LockedObject=" + names).c_str());
    return;
  }
  // Groups in the selection are dissolved first; their members join the new group.
  Ungroup();
  // The new group belongs to this function until AddObject takes it over, so an early return
  // destroys it.
  auto group = std::make_unique<TGroup>(label, label->NewObjectId());
  group->MakeDefaultName(nullptr, false, nullptr);
  // Copied only now, after Ungroup has left the members of dissolved groups selected, and because
  // the selection is emptied further down while this list is walked.
  const std::vector<TObject*> members = CommandsSelected(*label);
  RECT bounds{};
  bool first = true;
  for (TObject* m : members) {
    // The group may refuse an object. A refused one does not count towards the bounds.
    if (!group->AddMember(m)) continue;
    // The first member's rectangle is taken as it is. Uniting it with the empty start value would
    // stretch the group to the label's origin. For example {100,200,300,400} and {50,250,200,600}
    // give {50,200,300,600}.
    bounds = first ? m->Rect
                   : RECT{std::min(bounds.left, m->Rect.left), std::min(bounds.top, m->Rect.top),
                          std::max(bounds.right, m->Rect.right), std::max(bounds.bottom, m->Rect.bottom)};
    first = false;
  }
  // A group needs two members. The members are released before the return, because the group
  // object is destroyed there and must not leave them tied to it.
  if (group->Members.size() < 2) {
    group->ReleaseMembers();
    return;
  }
  group->Rect = bounds;
  group->SetupUnits();
  // The undo record of the selection comes before the members are deselected, so that undo can
  // bring the earlier selection back.
  label->SaveUndo(UndoSelection);
  for (TObject* m : members) label->SetObjectSelected(m, false);
  // Ownership moves to the label here and the local pointer is empty afterwards; everything below
  // works through the returned pointer.
  TObject* added = label->AddObject(std::move(group), false);
  label->SetObjectSelected(added, true);
  // Recorded as an insertion after the group is on the label, since it is the added object that
  // undo has to take off.
  label->UndoSnapshotObject(UndoInsert, added);
  InvalidateObject(added);
  MarkModified();
  Tool = ToolSelected;
}

void kadroView::CeGroup(TCommandEnabler& ce) {
  TLabel* label = Label();
  int loose = 0;
  // Counts selected objects that are not inside a group. A group that lies in no other group
  // counts as one, so two groups can be joined, while one object alone cannot.
  for (const TObject* o : label->GetSelection())
    if (o->Group == nullptr) ++loose;
  ce.Enable(CanEdit(true, false) && !label->GetSelection().Empty() && LayoutMode == 0 && loose >= 2);
}

// Used both as a command and as a step of CmGroup, and dissolves every group in the selection. It
// leaves the members selected, which CmGroup depends on.
void kadroView::Ungroup() {
  TLabel* label = Label();
  bool any = false;
  // Takes one group per turn and searches anew each time, because the body changes the very
  // selection the search walks. A member that is itself a group is found by a later turn and
  // dissolved too.
  for (;;) {
    TObject* found = nullptr;
    for (TObject* o : label->GetSelection())
      if (o->Kind == KindGroup) {
        found = o;
        break;
      }
    if (found == nullptr) break;
    any = true;
    auto* group = static_cast<TGroup*>(found);
    // Both undo records are made while the group is still whole; after ReleaseMembers it would no
    // longer tell which objects belonged to it.
    label->SaveUndo(UndoSelection);
    label->UndoSnapshotObject(UndoDelete, group);
    // Copied before the group lets its members go, as the list is needed at the end of the turn to
    // select them.
    const std::vector<TObject*> members = group->Members;
    group->ReleaseMembers();
    // Its area is marked for repainting while the group is still on the label. After RemoveObject
    // the pointer is not used again.
    InvalidateObject(group);
    label->SetObjectSelected(group, false);
    label->RemoveObject(group, true);
    // The members stay selected, so that the new group (or the user) finds them.
    for (TObject* m : members) label->SetObjectSelected(m, true);
  }
  // One mark for all groups together, and none when the selection held no group.
  if (any) MarkModified();
}

void kadroView::CeUngroup(TCommandEnabler& ce) {
  TLabel* label = Label();
  bool group = false;
  for (const TObject* o : label->GetSelection()) group = group || o->Kind == KindGroup;
  ce.Enable(CanEdit(true, false) && !label->GetSelectionRect(false).IsEmpty() && LayoutMode == 0 && group);
}

// --- tools ------------------------------------------------------------------------------------

void kadroView::SelectTool(UINT id) {
  // One handler for all tool commands; the table row supplies everything that differs. For example
  // 413 selects ToolDataText, presets data source 2 and presses toolbox button 204.
  const TToolRow* row = CommandsToolRow(id);
  if (row == nullptr || ContextHelp(row->topic)) return;
  PreviousTool = Tool;
  Tool = row->tool;
  // Shift held while the tool is chosen keeps the tool's number here; choosing without Shift
  // clears what an earlier choice left.
  StickyTool = CommandsShiftDown() ? Tool : 0;
  HitCode = 0;
  EvSetCursor();
  // Source 0 leaves the preset for the next wizard as it stands, so only the commands that name a
  // source change it.
  if (row->source != 0) {
    NextObjectSource = -1;
    NextObjectSource = row->source;
  }
  CheckToolbox(row->button);
}

void kadroView::CmPointerTool() {
  if (ContextHelp(201)) return;
  Tool = SelectionTool();
  HitCode = 0;
  EvSetCursor();
  CheckToolbox(201);
  // Choosing the pointer also ends a tool held by Shift in SelectTool.
  StickyTool = 0;
}

void kadroView::CmZoomTool() {
  if (ContextHelp(120)) return;
  // The tool in use is remembered before it is replaced; after the next line it could no longer be
  // told.
  PreviousTool = Tool;
  Tool = ToolZoom;
  HitCode = 0;
  EvSetCursor();
}

void kadroView::CeToolE1(TCommandEnabler& ce) { ce.Enable(CanEdit(false, false) && LayoutMode == 0); }

void kadroView::CeToolE2(TCommandEnabler& ce) {
  TLabel* label = Label();
  // Inverse boxes are offered with any printer that does not use the Kadro driver. With that
  // driver the capability word must be nonzero.
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 && (!label->GetPrinter().IsKadroDriver() || CommandsWord2(label->GetVisor().GetInverseBoxCaps()) != 0));
}

void kadroView::CeToolE3(TCommandEnabler& ce) {
  TLabel* label = Label();
  // The picture tools follow the driver's tool capability word, whichever driver it is: zero turns
  // them off.
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 && CommandsWord2(label->GetVisor().GetToolCaps()) != 0);
}

void kadroView::CeToolE4(TCommandEnabler& ce) {
  TLabel* label = Label();
  // Either capability is enough for barcodes: a nonzero first variable capability, or the tool
  // word that the picture tools need as well.
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 &&
            (label->GetVisor().GetVariableCapabilities().first != 0 || CommandsWord2(label->GetVisor().GetToolCaps()) != 0));
}

// Zooming edits nothing, so unlike the drawing tools these commands need no CanEdit and remain
// available on a locked label. The sheet-layout mode alone turns them off.
void kadroView::CeZoomTool(TCommandEnabler& ce) { ce.Enable(LayoutMode == 0); }

void kadroView::CmPreviousZoom() {
  TLabel* label = Label();
  // With no earlier zoom stored, the command still has an effect: it zooms out one step.
  if (label->HasZoomHistory()) label->PopZoomState();
  else label->ZoomOut(false);
  ForgetRulerMarks();
  Invalidate(true);
  CheckPointerTool();
  StickyTool = 0;
  // An in-place editor survives the zoom change, so the editing tool must be kept for it.
  Tool = label->IsEditingInPlace() ? ToolEditing : SelectionTool();
}

// --- selection --------------------------------------------------------------------------------

void kadroView::CmSelectKind(UINT id) {
  // For these commands the help topic has the same number as the command.
  if (ContextHelp(id)) return;
  TLabel* label = Label();
  label->SelectAllOfKind(CommandsKindOf(id));
  InvalidateSelection();
  // Set without looking at the selection; CeSelectKind is what keeps the command off when the
  // label has no object of the kind.
  Tool = ToolSelected;
  label->ShowSelectionStatus(true);
}

void kadroView::CeSelectKind(TCommandEnabler& ce) {
  TLabel* label = Label();
  const int kind = CommandsKindOf(ce.GetId());
  // KindPlain, from command 601, means all objects, so any object on the label is enough. The
  // other kinds are looked for one by one.
  const bool any = kind == KindPlain ? label->GetObjects().begin() != label->GetObjects().end() : label->HasObjectOfKind(kind);
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 && any);
}

void kadroView::CmDeselectAll() {
  if (ContextHelp(602)) return;
  TLabel* label = Label();
  // The area has to be read before the selection is emptied, as it is repainted afterwards to
  // remove the selection marks.
  const RECT area = SelectionArea();
  label->DeselectAll();
  SetSelection(nullptr);
  Tool = ToolSelect;
  InvalidateRect(area, true);
  label->ShowSelectionStatus(true);
}

void kadroView::CeDeselectAll(TCommandEnabler& ce) {
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 && !Label()->GetSelectionRect(false).IsEmpty());
}

void kadroView::DropGoneContextObject() {
  if (ContextObject == nullptr) return;
  const TLabel* label = Label();
  const auto& objects = label->GetObjects();
  // Compares addresses and does not look into the object, so the test also works when the object
  // has already been destroyed. That is why the context commands call this before they touch
  // ContextObject.
  if (std::find(objects.begin(), objects.end(), ContextObject) == objects.end()) ContextObject = nullptr;
}

void kadroView::CmSelectContext(UINT id) {
  DropGoneContextObject();
  if (ContextHelp(id)) return;
  if (ContextObject == nullptr) return;
  TLabel* label = Label();
  // 603 selects the object and 604 takes it out of the selection; the response table registers
  // these two ids. FrameEachObject also comes through here after setting ContextObject itself.
  label->SetObjectSelected(ContextObject, id == 603);
  InvalidateObject(ContextObject);
  // The context object serves one command and is then forgotten; the next context menu has to set
  // it again.
  ContextObject = nullptr;
  Tool = SelectionTool();
  label->ShowSelectionStatus(true);
}

// --- locking and layout -------------------------------------------------------------------------

void kadroView::CmLockToggle() {
  if (ContextHelp(141)) return;
  TLabel* label = Label();
  bool anyUnlocked = false;
  // A mixed selection becomes locked as a whole; it is unlocked only when every object was locked.
  // Locked, unlocked, locked turns into three locked ones, and a second use unlocks all three.
  for (const TObject* o : label->GetSelection()) anyUnlocked = anyUnlocked || !o->bLocked;
  for (TObject* o : label->GetSelection()) o->bLocked = anyUnlocked;
  InvalidateSelection();
  // The lock is saved with the label: unmarked, closing would lose it.
  if (!label->GetSelection().Empty()) MarkModified();
}

void kadroView::CeLockToggle(TCommandEnabler& ce) {
  TLabel* label = Label();
  // Starts false for an empty selection. Otherwise the loop below would find no unlocked object
  // and the command would show a check mark with nothing selected.
  bool allLocked = !label->GetSelection().Empty();
  for (const TObject* o : label->GetSelection()) allLocked = allLocked && o->bLocked;
  ce.SetCheck(allLocked ? BF_CHECKED : BF_UNCHECKED);
  ce.Enable(!label->GetSelectionRect(false).IsEmpty() && LayoutMode == 0 && CanEdit(false, false));
}

void kadroView::CmLayoutMode() {
  if (ContextHelp(105)) return;
  TLabel* label = Label();
  // A marker drag under way when the mode changes ends where the pointer left it; what the
  // pointer was over in the other mode means nothing in this one.
  if (LayoutDrag != 0) {
    // The size reached so far is applied first, then the drag's device context and the mouse
    // capture are given up. Without this the drag would go on in a mode that has no markers.
    label->ApplyPaperSize();
    DropDragDC();
    TWindow::ReleaseCapture();
    LayoutDrag = 0;
  }
  HitCode = 0;
  // Any value other than 1 counts as off, so the switch ends in 0 or 1.
  LayoutMode = LayoutMode == 1 ? 0 : 1;
  label->SetPageView(LayoutMode == 1);
  // The sheet layout is edited in the window's dimensions panel, shown only meanwhile.
  if (Child != nullptr) {
    if (LayoutMode == 1) Child->SetDimensionsLabel(label);
    else Child->HideDimensions();
  }
  // Done when the layout mode is left, after the page view is off, so the objects are brought up
  // to date before the repaint below shows them.
  if (LayoutMode == 0) label->UpdateObjects();
  Invalidate(true);
}

void kadroView::CeLayoutMode(TCommandEnabler& ce) {
  ce.SetCheck(LayoutMode == 1 ? BF_CHECKED : BF_UNCHECKED);
  const bool tool = Tool == ToolSelect || Tool == ToolBand || Tool == ToolSelected || Tool == ToolMoving ||
                    Tool == ToolBandAdding;
  // CanEdit(false, false) refuses in layout mode, so the second test is what lets the user leave
  // the mode again. The tool must be a selecting or moving one, which rules out switching halfway
  // through drawing or sizing.
  ce.Enable(tool && (CanEdit(false, false) || LayoutMode == 1));
}

// --- guide lines and the context menu -----------------------------------------------------------

void kadroView::CmDeleteGuideLine() {
  if (ContextHelp(806)) return;
  if (!CanEdit(false, false)) return;
  TLabel* label = Label();
  const POINT o = GetScrollOffset();
  // The stored point is in client pixels. The scroll offset makes it a label device point and the
  // screen scale turns that into logical units: client x 120 with an offset of 300 is converted
  // from 420.
  label->DeleteGuideLineAt(ToLogicalPoint(label->ScreenScale, ContextPoint.x + o.x, ContextPoint.y + o.y));
  MarkModified();
  Invalidate(true);
}

void kadroView::CmDeleteAllGuideLines() {
  if (ContextHelp(808)) return;
  if (!CanEdit(false, false)) return;
  // Starts with a value that does not mean yes, so the guide lines stay unless the report sets the
  // answer to 4.
  int answer = 0;
  ReportError(this, kCommandsDeleteGuides, &answer);
  if (answer != 4) return;
  Label()->ClearGuideLines();
  MarkModified();
  Invalidate(true);
}

void kadroView::CeGuideLines(TCommandEnabler& ce) {
  // Hidden guide lines cannot be added, changed or deleted singly; the commands come back when the
  // lines are shown.
  ce.Enable(CanEdit(false, false) && Label()->CurrentSnapPreferences().GuidelinesVisible);
}

void kadroView::CeDeleteAllGuideLines(TCommandEnabler& ce) {
  TLabel* label = Label();
  // Besides being visible there must be at least one line, or the question before the deletion
  // would be pointless.
  ce.Enable(CanEdit(false, false) && label->CurrentSnapPreferences().GuidelinesVisible &&
            !label->Settings.GuideLines.empty());
}

void kadroView::CmContextProperties() {
  DropGoneContextObject();
  if (ContextHelp(136)) return;
  if (ContextObject == nullptr) return;
  const POINT o = GetScrollOffset();
  // The label is given the clicked device point, not the object. ContextObject merely decides
  // whether the command runs.
  Label()->EditObjectProperties(POINT{ContextPoint.x + o.x, ContextPoint.y + o.y}, false, false);
  ContextObject = nullptr;
  TakeInvalidAreas();
}

void kadroView::CmContextBarcodeProperties() {
  DropGoneContextObject();
  if (ContextHelp(158)) return;
  if (ContextObject == nullptr || ContextObject->Kind != KindBarcode) return;
  const POINT o = GetScrollOffset();
  // Differs from CmContextProperties in the last argument, which is true for the barcode's own
  // properties.
  Label()->EditObjectProperties(POINT{ContextPoint.x + o.x, ContextPoint.y + o.y}, false, true);
  ContextObject = nullptr;
  TakeInvalidAreas();
}

void kadroView::CeContextBarcodeProperties(TCommandEnabler& ce) {
  DropGoneContextObject();
  ce.Enable(CanEdit(false, false) && ContextObject != nullptr && ContextObject->IsSelected() &&
            ContextObject->Kind == KindBarcode);
}

namespace {

// Accepts null, so callers can pass ContextObject straight in. CmTextFitting and its enabler share
// the test and so agree on which objects qualify.
bool FitsItsText(const TObject* o) { return o != nullptr && (o->Kind == KindParagraph || o->Kind == KindRichText); }

}  // namespace

void kadroView::CmTextFitting() {
  DropGoneContextObject();
  if (ContextHelp(Cmd::TextFitting)) return;
  TObject* object = ContextObject;
  // Cleared before any of the returns below, so the object is forgotten however the command ends.
  ContextObject = nullptr;
  if (!FitsItsText(object) || !CanEdit(false, false)) return;
  auto* paragraph = dynamic_cast<TParagraph*>(object);
  auto* rich = dynamic_cast<TRTFText*>(object);
  // From here on exactly one of the two pointers is in use: the paragraph's when it is set,
  // otherwise the rich text's. The code below chooses by testing the paragraph.
  if (paragraph == nullptr && rich == nullptr) return;
  const TTextFitting was = paragraph != nullptr ? paragraph->GetFitting() : rich->GetFitting();
  TTextFitting fitting = was;
  TTextFitDialog dialog(this, &fitting, paragraph != nullptr);
  // Confirming without a change is treated like cancelling: no undo step and no modified mark.
  if (dialog.Execute() != IDOK || fitting == was) return;
  // One undo step brings the settings, the size and the frame back.
  TLabel* label = Label();
  label->SaveUndo(UndoSelection);
  label->UndoSnapshotObject(UndoChange, object);
  // The new fitting can alter the object's size, so the old frame is marked for repainting here
  // and the new one after RecalcLayout.
  InvalidateObject(object);
  if (paragraph != nullptr) paragraph->SetFitting(fitting);
  else rich->SetFitting(fitting);
  object->RecalcLayout();
  InvalidateObject(object);
  MarkModified();
}

void kadroView::CeTextFitting(TCommandEnabler& ce) {
  DropGoneContextObject();
  ce.Enable(CanEdit(false, false) && FitsItsText(ContextObject));
}

namespace {

// A prompted variable (a counter among them) or a clock has properties of its own; a stored
// value, a function's output or a database field are the business of their own dialogs.
bool HasVariableProperties(const TObject* o) {
  // Null and an object without a variable both answer false, so the command and its enabler need
  // no checks of their own.
  return o != nullptr && o->Variable != nullptr &&
         (o->Variable->InputType == VarPrompted || o->Variable->InputType == VarClock);
}

// The one selected object, or null.
TObject* OnlySelected(TLabel* label) {
  TObjects& selection = label->GetSelection();
  // With several objects selected the answer is null as well, since it would not be clear whose
  // variable is meant.
  return selection.Size() == 1 ? selection[0] : nullptr;
}

}  // namespace

void kadroView::CmVariableProperties() {
  DropGoneContextObject();
  if (ContextHelp(Cmd::VariableProperties)) return;
  TLabel* label = Label();
  // Takes the pointer and clears the member in one step, so no return below leaves it set. If no
  // context object was there, the single selected object is used.
  TObject* object = std::exchange(ContextObject, nullptr);
  if (object == nullptr) object = OnlySelected(label);
  if (!HasVariableProperties(object) || !CanEdit(false, false)) return;
  TVar* variable = object->Variable;
  // The dialog edits this copy of the definition. The variable itself stays untouched until the
  // copy is applied, so cancelling needs no clean-up.
  TVarDefinitionXfer record;
  variable->GetDefinition(record);
  TVarPropertiesDialog dialog(this, &record, TVarPropertiesDialog::PageOf(variable->FormatID));
  dialog.KeepLimitsTo(*variable);
  if (dialog.Execute() != IDOK) return;
  // One undo step: the object as it is, and a copy of its variable whose definition undo trades
  // back.
  label->SaveUndo(UndoSelection);
  label->UndoSnapshotObject(UndoChange, object);
  // The variable's copy is attached to the newest undo step only if that step is a change of this
  // one object. The tests keep the copy from landing on an unrelated older step if no fitting one
  // was recorded.
  if (TUndoData* step = label->UndoHistory.Newest();
      step != nullptr && step->Kind == UndoChange && step->Objects.size() == 1 && step->Objects.front()->ID == object->ID)
    label->UndoSaveVariable(step, variable);
  // Comes after both undo records, which must hold the old definition. The layout is then worked
  // out anew, since the shown text may need another size, and both the old and the new area are
  // repainted.
  ApplyDefinitionKeepingValue(*variable, record);
  InvalidateObject(object);
  object->RecalcLayout();
  InvalidateObject(object);
  MarkModified();
}

void kadroView::CeVariableProperties(TCommandEnabler& ce) {
  DropGoneContextObject();
  // Picks the object by the same rule as CmVariableProperties, context object first and then the
  // single selected one, so the item is on exactly for the object the command would take.
  const TObject* object = ContextObject != nullptr ? ContextObject : OnlySelected(Label());
  ce.Enable(CanEdit(false, false) && HasVariableProperties(object));
}

void kadroView::CmGuideLineProperties() {
  if (ContextHelp(807)) return;
  if (!CanEdit(false, false)) return;
  const POINT o = GetScrollOffset();
  // Uses the label's general properties call with the clicked point; the label opens the
  // guide-line dialog from there.
  Label()->EditObjectProperties(POINT{ContextPoint.x + o.x, ContextPoint.y + o.y}, false, false);
  Invalidate(true);
}

void kadroView::CmLabelSetup(UINT) {
  // Both commands share the set-up's help topic.
  if (ContextHelp(113)) return;
  // The result of the wizard is not examined. Unit, repaint and texts are refreshed in either
  // case.
  Label()->RunLabelSetupWizard();
  AfterLabelSetup();
}

void kadroView::AfterLabelSetup() {
  // The set-up may have chosen another unit (a new label takes the one it was set up in, as it
  // will when it is opened again), another printer or another page.
  if (Child != nullptr) Child->SetUnit(Label()->GetUnit());
  Invalidate(true);
  ShowLabelTexts();
}

// --- clipboard ------------------------------------------------------------------------------------

void kadroView::CmEditCopy() {
  if (ContextHelp(24323)) return;
  Label()->Clipboard.Copy();
}

void kadroView::CmEditCut() {
  if (ContextHelp(24322)) return;
  TLabel* label = Label();
  // The area and the single-part test below are both taken before the cut, which empties the
  // selection they are read from.
  const RECT area = SelectionArea();
  const bool onePart = label->GetSelection().Size() == 1 && label->IsOleObjectSelected();
  // A refused cut leaves selection, tool and modified mark as they are; only areas the label
  // reported are repainted.
  if (!label->Clipboard.Cut()) {
    TakeInvalidAreas();
    return;
  }
  // A cut part leaves the document: the objects that showed it go with it.
  if (onePart) {
    TDocumentParts parts(Doc().GetOcDocument());
    label->ConnectOleParts(parts, 2);
  }
  MarkModified();
  InvalidateRect(area, true);
  SetSelection(nullptr);
  Tool = ToolSelect;
  HitCode = 0;
  EvSetCursor();
  TakeInvalidAreas();
}

void kadroView::CeCopy(TCommandEnabler& ce) {
  ce.Enable(LayoutMode == 0 && CanEdit(false, false) && Label()->Clipboard.CanCopy());
}

// Returns the first format that fits, so the order of the tests is the order of preference. Since
// 0 already means the label's own objects, "nothing to paste" is -1, and callers test for zero or
// above.
int kadroView::PasteFormat() const {
  const TClipboard clipboard(GetHandle());
  // The label's own objects first: a copied text goes as plain text too, for other programs,
  // and is pasted here as the object it was. Text comes as Unicode when it is offered so.
  if (clipboard.IsClipboardFormatAvailable(KadroClipboardFormat())) return 0;
  if (clipboard.IsClipboardFormatAvailable(CF_UNICODETEXT)) return CF_UNICODETEXT;
  if (clipboard.IsClipboardFormatAvailable(CF_TEXT)) return CF_TEXT;
  // A picture alone (from another program, or a label copied as its picture) becomes a picture
  // object.
  for (const UINT picture : {CF_DIB, CF_METAFILEPICT, CF_BITMAP})
    if (clipboard.IsClipboardFormatAvailable(picture)) return CF_DIB;
  // Any of the three picture formats was answered above with CF_DIB, which PasteAt takes as the
  // sign for a picture of whatever format.
  return -1;
}

// Serves both paste commands. The point is in logical units; null means that the user gave no
// place.
void kadroView::PasteAt(const POINT* at) {
  TLabel* label = Label();
  const RECT area = SelectionArea();
  label->DeselectAll();
  SetSelection(nullptr);
  const int format = PasteFormat();
  if (format == CF_DIB) {
    // A clipboard without a usable picture is reported by the insert.
    const POINT corner = at != nullptr ? ToDevicePoint(label->ScreenScale, at->x, at->y) : POINT{0, 0};
    label->InsertNewObject(KindPicture, corner, InsertFromClipboard, 0);
  } else if (format >= 0) {
    label->Clipboard.Paste(format, at, false);
  }
  MarkModified();
  // The first call removes the marks of the old selection, the second draws what the paste has
  // just selected.
  InvalidateRect(area, true);
  InvalidateSelection();
  // Something may be selected in two places, the label's selection or the OLE view's part. Only
  // when both are empty does the tool go back to plain selecting.
  Tool = label->GetSelection().Empty() && GetSelectedPart() == nullptr ? ToolSelect : ToolSelected;
  EvSetCursor();
  TakeInvalidAreas();
}

void kadroView::CmEditPaste() {
  if (ContextHelp(24324)) return;
  PasteAt(nullptr);
}

void kadroView::CmEditPasteAt() {
  if (ContextHelp(137)) return;
  // The local point outlives the call that receives its address, as PasteAt runs to its end before
  // this method returns.
  const POINT at = ToLogical(ContextPoint);
  PasteAt(&at);
}

void kadroView::CePaste(TCommandEnabler& ce) { ce.Enable(LayoutMode == 0 && CanEdit(false, false) && PasteFormat() >= 0); }

// --- fitting zooms --------------------------------------------------------------------------------

void kadroView::FitZoom(UINT id, int mode) {
  if (ContextHelp(id)) return;
  SyncLabel();
  TLabel* label = Label();
  // The mode is stored in the label before UpdateViewExtent works with it. CmFitLabel passes 1,
  // CmFitPage 2 and CmFitObjects 3.
  label->SetZoomMode(mode);
  label->UpdateViewExtent(mode);
  // A waiting zoom tool is dropped, because the fit has done the zooming the user was about to do
  // by hand.
  if (Tool == ToolZoom) Tool = SelectionTool();
  Invalidate(true);
}

void kadroView::CmFitLabel() { FitZoom(115, 1); }
void kadroView::CmFitPage() { FitZoom(116, 2); }
void kadroView::CmFitObjects() { FitZoom(117, 3); }

void kadroView::CmFitDefault() {
  // Goes through the two commands, so the help topic is that of the fit really chosen, 115 or 116.
  // Any default other than 1 means the page.
  if (DeskTop.DefaultZoom == 1) CmFitLabel();
  else CmFitPage();
}

// Without objects the bounds are empty and there is nothing the zoom could be fitted to.
void kadroView::CeFitObjects(TCommandEnabler& ce) { ce.Enable(!Label()->GetObjectsBounds(false).IsEmpty()); }

// --- framing --------------------------------------------------------------------------------------

void kadroView::FrameSelection() {
  TLabel* label = Label();
  const RECT bounds = label->GetSelectionBounds(false);
  CheckPointerTool();
  InvalidateSelection();
  // The old value is kept and put back after the insert, so a label that had the shape wizard
  // switched off for good stays that way.
  const bool noDialog = label->NoShapeWizard;
  label->NoShapeWizard = true;
  const POINT corner = ToDevicePoint(label->ScreenScale, bounds.left, bounds.top);
  const int result = label->InsertNewObject(KindRectangle, corner, InsertFromSource, 0);
  label->NoShapeWizard = noDialog;
  Tool = ToolSelect;
  // A negative result means no frame was inserted, so the label is not marked as changed.
  if (result < 0) return;
  InvalidateSelection();
  MarkModified();
  TakeInvalidAreas();
}

// Framing works on the selection: with none there is nothing to frame.
void kadroView::CeFrame(TCommandEnabler& ce) {
  ce.Enable(CanEdit(false, false) && LayoutMode == 0 && !Label()->GetSelection().Empty());
}

void kadroView::FrameEachObject() {
  TLabel* label = Label();
  // Grid snapping is off while the frames are placed, so that each can sit exactly on its object's
  // corner. Every way out of this method has to switch it on again, the early return included.
  label->GridSnapSuspended = true;
  // Copied because the next call empties the selection that is to be worked through.
  std::vector<TObject*> list = CommandsSelected(*label);
  CmDeselectAll();
  // Frames already there go; every other object gets one of its own.
  std::vector<TObject*> rest;
  for (TObject* o : list) {
    if (o->Kind == KindRectangle) {
      // CmSelectContext acts on ContextObject, so the member is set for it here. In this way all
      // existing frames are gathered in the selection and deleted together below.
      ContextObject = o;
      CmSelectContext(603);
    } else {
      rest.push_back(o);
    }
  }
  if (!label->GetSelection().Empty()) {
    const bool hadFocus = TWindow::GetFocus() == this;
    // CmEditDelete sends the key to whichever other window has the focus. Without taking the focus
    // first, the old frames would stay on the label.
    if (!hadFocus) SetFocus();
    CmEditDelete();
  }
  for (TObject* o : rest) {
    label->DeselectAll();
    // Each object is selected alone before its frame is inserted at its top-left corner, so the
    // frames are made one by one and not around the group of them.
    label->SetObjectSelected(o, true);
    CheckPointerTool();
    InvalidateSelection();
    const bool noDialog = label->NoShapeWizard;
    label->NoShapeWizard = true;
    const POINT corner = ToDevicePoint(label->ScreenScale, o->Rect.left, o->Rect.top);
    const int result = label->InsertNewObject(KindRectangle, corner, InsertFromSource, 0);
    label->NoShapeWizard = noDialog;
    // A failed insert ends the whole run. Frames made for earlier objects remain.
    if (result < 0) {
      Tool = ToolSelect;
      label->GridSnapSuspended = false;
      return;
    }
    label->DeselectAll();
  }
  InvalidateSelection();
  Tool = ToolSelect;
  MarkModified();
  label->GridSnapSuspended = false;
  Invalidate(true);
}

void kadroView::CeContextProperties(TCommandEnabler& ce) {
  DropGoneContextObject();
  // Stricter than the command: the object must also be unlocked and selected for the menu item to
  // be on.
  ce.Enable(CanEdit(false, false) && ContextObject != nullptr && !ContextObject->bLocked && ContextObject->IsSelected());
}

void kadroView::CmHelpOnly() { ContextHelp(178); }

void kadroView::CeAlways(TCommandEnabler& ce) { ce.Enable(true); }

void kadroView::CeOleServer(TCommandEnabler& ce) {
  // Inserting objects, pasting links and editing links need an outside OLE server.
  ce.Enable(false);
}

void kadroView::CmEditShowObjects() {
  TLabel* label = Label();
  if (label == nullptr) return;
  // Affects painting only as far as this method goes: the whole view is repainted, but the label
  // is not marked as changed.
  label->ShowPartFrames = !label->ShowPartFrames;
  Invalidate(true);
}

void kadroView::CeEditShowObjects(TCommandEnabler& ce) {
  const TLabel* label = Label();
  ce.Enable(label != nullptr);
  ce.SetCheck(label != nullptr && label->ShowPartFrames ? 1 : 0);
}

// --- OLE container events -----------------------------------------------------------------------

bool kadroView::EvOcViewSetSiteRect(RECT& rect) const {
  TLabel* label = Label();
  // Part units are 0.1 mm; the label counts in 0.01 mm.
  const RECT logical{rect.left * 1000 / 100, rect.top * 1000 / 100, rect.right * 1000 / 100, rect.bottom * 1000 / 100};
  const RECT d = ToDeviceRect(label->ScreenScale, logical);
  const POINT o = label->GetOrigin();
  rect = RECT{d.left - o.x, d.top - o.y, d.right - o.x, d.bottom - o.y};
  return true;
}

bool kadroView::EvOcViewGetSiteRect(RECT& rect) const {
  // An all-zero rectangle is handed back unchanged. Converting it would add the label's origin and
  // turn an unset rectangle into a real position.
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return true;
  TLabel* label = Label();
  const POINT o = label->GetOrigin();
  const RECT l = ToLogicalRect(label->ScreenScale, rect.left + o.x, rect.top + o.y, rect.right + o.x, rect.bottom + o.y);
  // The reverse of EvOcViewSetSiteRect, dividing by 10 in whole numbers. Fractions are cut off, so
  // 257 logical units become 25 part units, and a rectangle sent there and back can shift by a
  // little.
  rect = RECT{l.left * 100 / 1000, l.top * 100 / 1000, l.right * 100 / 1000, l.bottom * 100 / 1000};
  return true;
}

bool kadroView::EvOcViewGetScale(int& siteSize, int& partSize) const {
  // The scale is given as a ratio, with the zoom in percent against 100: a zoom of 150 yields 150
  // to 100, so a part is shown at one and a half times its size.
  siteSize = Label()->Zoom;
  partSize = 100;
  return true;
}

// --- focus ------------------------------------------------------------------------------------

LRESULT kadroView::MsgSetFocusRow(WPARAM, LPARAM) {
  // While StickyTool holds -999 the focus change is ignored: no caret is shown and TookFocus does
  // not run.
  if (StickyTool == -999) return 0;
  TLabel* label = Label();
  // The counterpart of the HideCaret call in MsgKillFocusRow: the text caret is visible only while
  // the view has the keyboard. The label is tested for null in both.
  if (label && label->IsEditingInPlace()) EditorOn(label)->ShowCaret();
  TookFocus();
  return 0;
}

LRESULT kadroView::MsgKillFocusRow(WPARAM, LPARAM) {
  TLabel* label = Label();
  if (label && label->IsEditingInPlace()) EditorOn(label)->HideCaret();
  return 0;
}

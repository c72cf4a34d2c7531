// Frames: a top-level window with a client window, a menu, an accelerator table and icons; the
// decorated frame adds decorations around the client (status bar at the bottom, bars at the
// top); the MDI frame's client is an MDI client whose active child gets commands first.
#pragma once

#include "platform/framework/TMenu.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TWindowBackend.h"

#include <memory>

class TStatusBar;
class TMDIClient;
class TMDIChild;

class TFrameWindow : public TWindow {
  DECLARE_RESPONSE_TABLE(TFrameWindow);

 public:
  TFrameWindow(TWindow* parent, const std::string& title, TWindow* clientWnd = nullptr,
               bool shrinkToClient = false, TModule* module = nullptr);

  TWindow* GetClientWindow() const { return clientWnd_; }
  // Puts a client window in; the frame owns it like any child.
  void SetClientWindow(TWindow* clientWnd);

  // Menu from the module's resources (or none); answers whether it was found.
  bool AssignMenu(unsigned menuResId);
  void SetMenu(std::unique_ptr<TMenu> menu) {
    menu_ = std::move(menu);
    NotifyBackend(static_cast<int>(TWindowChange::Menu));
  }
  TMenu* GetMenu() const { return menu_.get(); }
  // Accelerator table by resource id, from the frame's module.
  void SetAcceleratorTable(unsigned resId);
  void SetAcceleratorTable(std::unique_ptr<TAccelerators> table) { accelerators_ = std::move(table); }
  const TAccelerators* GetAccelerators() const { return accelerators_.get(); }
  // A key press that matches an accelerator becomes a command; true when it did.
  virtual bool TranslateAccelerator(const TMsg& msg);

  // Idle processing: runs the enabler of every menu command and of the decorations' gadgets.
  virtual void IdleAction(long idleCount);
  // Runs one command's enablers along the frame's command route and answers the result.
  TCommandEnabler QueryCommand(UINT id);

  TWindow* GetCommandTarget() override;

  // Puts the client window (and decorations) in the frame's client area: on WM_SIZE and at set-up.
  virtual void Layout();

 protected:
  void SetupWindow() override;
  LRESULT EvFrameSize(WPARAM wParam, LPARAM lParam);

 private:
  TWindow* clientWnd_ = nullptr;
  std::unique_ptr<TMenu> menu_;
  std::unique_ptr<TAccelerators> accelerators_;
};

class TDecoratedFrame : public TFrameWindow {
  DECLARE_RESPONSE_TABLE(TDecoratedFrame);

 public:
  enum TLocation { Top, Bottom, Left, Right };

  TDecoratedFrame(TWindow* parent, const std::string& title, TWindow* clientWnd,
                  bool trackMenuSelection = false, TModule* module = nullptr);

  // Adds a decoration (owned as a child) at an edge.
  void Insert(TWindow& decoration, TLocation location);
  // Takes a decoration out of the layout (the window stays a child of the frame).
  void Remove(TWindow& decoration);
  TWindow* GetDecoration(TLocation location) const;
  // The status bar among the decorations, or null.
  TStatusBar* GetStatusBar() const { return statusBar_; }
  void SetStatusBar(TStatusBar* bar) { statusBar_ = bar; }
  bool TracksMenuSelection() const { return trackMenuSelection_; }
  // What a command's string says of it: its status-bar hint (the text before the first line
  // feed) or its tooltip (the text after it; the whole text when it has no line feed), from the
  // frame's module, into buffer (cut to size - 1 bytes, never inside a character). Answers the
  // length; 0 when the command has no text.
  enum THintKind { htStatus = 1, htTooltip = 2 };
  virtual int GetHintText(unsigned id, char* buffer, int size, int kind) const;
  // Top decorations stack down from the top, bottom ones up from the bottom, left and right ones
  // inward from their edges, each at its own height (or width); the client takes the rest.
  void Layout() override;

 protected:
  // A frame that tracks the menu selection shows the hint of the item the user is on in its
  // status bar, and gives the bar its text back when the menu closes.
  LRESULT EvMenuSelect(WPARAM wParam, LPARAM lParam);

 private:
  std::vector<std::pair<TWindow*, TLocation>> decorations_;
  TStatusBar* statusBar_ = nullptr;
  bool trackMenuSelection_ = false;
  bool showingMenuHint_ = false;
  std::string textBeforeMenu_;
};

// A decorated frame whose client is an MDI client: commands go to the active MDI child's client
// (the view) first.
class TDecoratedMDIFrame : public TDecoratedFrame {
 public:
  TDecoratedMDIFrame(const std::string& title, unsigned menuResId, TMDIClient& clientWnd,
                     bool trackMenuSelection = false, TModule* module = nullptr);
  TMDIClient* GetMDIClient() const;
  TWindow* GetCommandTarget() override;
};

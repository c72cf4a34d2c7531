// MDI: the client window of an MDI frame holds the MDI child frames and knows which is active.
#pragma once

#include "platform/framework/TFrameWindow.h"

#include <optional>
#include <vector>

class TMDIChild;

class TMDIClient : public TWindow {
  DECLARE_RESPONSE_TABLE(TMDIClient);

 public:
  explicit TMDIClient(TModule* module = nullptr);

  TMDIChild* GetActiveMDIChild() const { return active_; }
  std::vector<TMDIChild*> GetMDIChildren() const;
  // Makes a child active (what WM_MDIACTIVATE with the child's handle does); the child going and
  // the child coming both get WM_MDIACTIVATE with wParam the one going, lParam the one coming.
  void ActivateChild(TMDIChild* child);
  // Arranging the visible, not minimised children: a stack one caption apart, or a grid
  // (side by side: columns first; else rows first). WM_MDICASCADE and WM_MDITILE do the same.
  virtual void CascadeChildren();
  virtual void TileChildren(bool sideBySide = true);
  void MaximizeChild(TMDIChild* child);
  bool IsChildMaximized() const;
  // Where the arrangements put count windows in a client rectangle, in order.
  static std::vector<RECT> CascadeRects(const RECT& client, int count);
  static std::vector<RECT> TileRects(const RECT& client, int count, bool sideBySide);
  static constexpr int kCascadeStep = 24;

 protected:
  LRESULT EvMDIActivate(WPARAM wParam, LPARAM lParam);
  LRESULT EvMDICascade(WPARAM wParam, LPARAM lParam);
  LRESULT EvMDITile(WPARAM wParam, LPARAM lParam);
  // The client's new size: a maximised child grows or shrinks with it.
  LRESULT EvMDIClientSize(WPARAM wParam, LPARAM lParam);

 private:
  friend class TMDIChild;
  void ChildGoing(TMDIChild* child);
  std::vector<TMDIChild*> ArrangedChildren() const;
  TMDIChild* active_ = nullptr;
};

class TMDIChild : public TFrameWindow {
 public:
  TMDIChild(TMDIClient& parent, const std::string& title = std::string(), TWindow* clientWnd = nullptr,
            TModule* module = nullptr);
  ~TMDIChild() override;
  // A child given no place or size takes the next place of the cascade in its client, as a
  // system MDI child made with the default place does: never a window of no size.
  bool Create() override;
  void Destroy(int retVal = 0) override;
  bool ShowWindow(int cmdShow) override;

 protected:
  void SetupWindow() override;

 private:
  std::optional<RECT> restore_;
};

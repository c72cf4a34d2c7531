// MDI: the client window of an MDI frame holds the MDI child frames and knows which is active.
#pragma once

#include "platform/framework/TFrameWindow.h"

class TMDIChild;

class TMDIClient : public TWindow {
  DECLARE_RESPONSE_TABLE(TMDIClient);

 public:
  explicit TMDIClient(TModule* module = nullptr);

  TMDIChild* GetActiveMDIChild() const { return active_; }
  std::vector<TMDIChild*> GetMDIChildren() const;
  // Makes a child active (what WM_MDIACTIVATE with the child's handle does).
  void ActivateChild(TMDIChild* child);

 protected:
  LRESULT EvMDIActivate(WPARAM wParam, LPARAM lParam);

 private:
  friend class TMDIChild;
  void ChildGoing(TMDIChild* child);
  TMDIChild* active_ = nullptr;
};

class TMDIChild : public TFrameWindow {
 public:
  TMDIChild(TMDIClient& parent, const std::string& title = std::string(), TWindow* clientWnd = nullptr,
            TModule* module = nullptr);
  ~TMDIChild() override;
  void Destroy(int retVal = 0) override;

 protected:
  void SetupWindow() override;
};

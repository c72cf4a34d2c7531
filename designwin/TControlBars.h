// The docking bars of the main frame: text (11101, TTextControlBar.h), align (11104) and
// database (11105). The toolbar library draws their buttons and lists and sends their commands
// to these windows; the bars follow the active label window and turn the commands into changes
// of its label. Each bar keeps its own button records and runs its own button pass.
#pragma once

#include "platform/framework/TWindow.h"
#include "platform/toolbars/ToolbarLibrary.h"

#include <vector>

class TKadroFrame;
class TLabel;
class TOperator;
class kadroChild;

// A bar window with its own toolbar buttons kept in step with their command enablers.
// Started for a program or a server rather than a user ("silent", "automation", "embedding"):
// the bars' button passes do not run.
bool NoUserInterface();

class TExBarWindow : public TWindow {
 public:
  TExBarWindow(TWindow* frame, int id, const std::string& title, std::vector<int> buttonIds);

  // At the start of every second idle period: one enabler per button, sent to this window, and
  // one library call with the records when any changed.
  virtual void IdleAction(long idleCount);
  // One enabler per button now, and one library call with the records when any changed.
  void ButtonPass();
  // The bar's own enablers first, then the frame's command route (the frame's rows for the
  // bars, the active view, the label window, the client, the application).
  void EvCommandEnable(TCommandEnabler& ce) override;

  std::vector<int> ButtonIds;
  std::vector<kadro::platform::toolbars::ButtonState> ButtonStates;
  bool PassToggle = false;
};

class TKadroControlBar : public TExBarWindow {
 public:
  TKadroControlBar(TWindow* frame, int id, const std::string& title, std::vector<int> buttonIds);

  virtual bool AcceptsKind(int) { return true; }
  virtual void UpdateFromLabel(TLabel*) {}
  virtual void RequestRefresh() { RefreshRequested = true; }
  virtual void DetachView() { CurrentView = nullptr; }

  // The active label window (its client is the view), and the label of the one the bar follows.
  kadroChild* Candidate() const;
  TLabel* CurrentLabel() const;
  // The active label window when its view may be edited now (force: an open in-place editor
  // does not refuse) and its label is not on its way out; else null.
  kadroChild* EditableCandidate(bool force) const;
  // Whether the view of the window the bar follows may be edited now.
  bool CurrentViewEditable(bool force) const;

  bool SuppressNextChange = false;
  TKadroFrame* Frame = nullptr;
  kadroChild* CurrentView = nullptr;
  bool RefreshRequested = false;

 protected:
  void SetupWindow() override;
};

class TAlignControlBar : public TKadroControlBar {
  DECLARE_RESPONSE_TABLE(TAlignControlBar);

 public:
  TAlignControlBar(int id, const std::string& title, TWindow* frame);
  // 170: forgets the view, takes the active one; enabled when its label has a selection.
  void CeRefresh(TCommandEnabler& ce);
  // 171 to 177: the same condition for the view the last refresh took.
  void CeSelection(TCommandEnabler& ce);
  // 170 to 177: the selection lines up (with Ctrl held, relative to the label).
  void CmAlign(UINT id);
  // The alignment flags of a command.
  static unsigned AlignFlags(UINT id, bool control);

 private:
  void Cm170() { CmAlign(170); }
  void Cm171() { CmAlign(171); }
  void Cm172() { CmAlign(172); }
  void Cm173() { CmAlign(173); }
  void Cm174() { CmAlign(174); }
  void Cm175() { CmAlign(175); }
  void Cm176() { CmAlign(176); }
  void Cm177() { CmAlign(177); }
};

class TDBControlBar : public TKadroControlBar {
  DECLARE_RESPONSE_TABLE(TDBControlBar);

 public:
  TDBControlBar(int id, const std::string& title, TWindow* frame);
  bool AcceptsKind(int) override { return false; }
  void DetachView() override;
  // 506 and the ids the frame routes here: follows the active label window and lists its
  // database connection.
  void CeRefresh(TCommandEnabler& ce);
  // 503: takes the label's connection out, unless one of its fields is in use (message 1285).
  void CmRemoveConnection();
  void CeRemoveConnection(TCommandEnabler& ce);
  // 506: sets the label's connection up through the database wizard.
  void CmNewConnection();
  void FillDatabaseList();

  // The label's database function listed in the library, or null.
  TOperator* ShownDatabase = nullptr;
};

// The label's database connection: the selection dialog that lists the label's database-lookup
// functions, and the one operation that sets a connection up through the database wizard.
//
// The database tool bar and the object wizards' database page never show the dialog: they build
// it as the context of CreateDatabaseConnection (RunDBSelectDialog below) and let the wizard run.
#pragma once

#include <string>

#include "platform/utility/THelpDialog.h"

class TIDListBox;
class TLabel;
class TOperator;
class TSeekOperator;
class TButton;

class TDBSelDialog : public THelpDialog {
 public:
  static constexpr unsigned ResId = 45;
  static constexpr int FunctionListId = 101;
  static constexpr int NewId = 102;
  static constexpr int EditId = 103;
  static constexpr int DeleteId = 104;
  static constexpr int ConnectId = 105;
  static constexpr int EditOtherId = 106;

  TDBSelDialog(TWindow* parent, TLabel* label, unsigned resId = ResId, TModule* module = nullptr);

  TLabel* GetLabel() const { return label_; }
  // The ID of the function the last finished connection set-up made or edited; 0 after Cancel.
  int GetResultID() const { return resultId_; }
  bool IsForObject() const { return forObject_; }
  TWindow* GetObjectWindow() const { return objectWindow_; }

  // Sets the label's connection up through the database wizard: edits the label's first
  // database-lookup function or makes one. Answers true when the user finished the wizard.
  bool CreateDatabaseConnection();
  // The same, started from an object's wizard: that window parents the database wizard.
  bool CreateConnectionForObject(TWindow* objectWindow);

  TIDListBox* FunctionList() const { return list_; }

 protected:
  void SetupWindow() override;

 private:
  void CmNew();
  void CmConnect() { CreateDatabaseConnection(); }
  void CmEdit() { EditSelected(0); }
  void CmEditOther() { EditSelected(2); }
  void CmDelete();
  void EvListNotify(unsigned code);
  void EvSelChange() { UpdateEditButtons(); }
  void EditSelected(int mode);
  // The hook that edits a function in its own dialog; none is built, so it answers 2 (cancelled).
  int EditFunction(TOperator* function, int mode);
  void FillList();
  void UpdateEditButtons();
  void AddRow(const std::string& name, int id, bool select);

  TLabel* label_;
  TWindow* parentWindow_;
  int resultId_ = 0;
  bool forObject_ = false;
  TWindow* objectWindow_ = nullptr;
  TIDListBox* list_;
  TButton* edit_;
  TButton* editOther_;
  TButton* delete_;

  DECLARE_RESPONSE_TABLE(TDBSelDialog);
};

// The database set-up the tool bar and the object wizards start: does nothing while the label
// is edited in place; else runs the set-up on a dialog that is never shown (for an object, with
// the calling wizard as the wizard's parent unless the database wizard runs on its own), then
// marks the label's document changed and refreshes the selection status and the frame's bars,
// after Finish and Cancel alike. Answers true when the user finished the wizard.
bool RunDBSelectDialog(TLabel* label, TWindow* callingWizard);

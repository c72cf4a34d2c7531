// What label documents and stock documents share: the one label each holds, and the slots
// through which an existing label is handed to the next document made.
#pragma once

class TLabel;
class kadroChild;

class TCommonDocData {
 public:
  // Takes the label waiting in the pending slot of its kind, else makes a new one.
  explicit TCommonDocData(bool stock);
  virtual ~TCommonDocData();
  TCommonDocData(const TCommonDocData&) = delete;
  TCommonDocData& operator=(const TCommonDocData&) = delete;

  TLabel* GetLabel() const { return Label; }
  // The label survives the document: it has been handed on.
  void DetachLabel() { Label = nullptr; }

  // The pending slots: the next document of that kind takes the label (a filled slot owns
  // nothing; whoever filled it keeps the label until a document takes it).
  static void SetPendingLabel(TLabel* label);
  static void SetPendingStockLabel(TLabel* label);
  static TLabel* PendingLabel();
  static TLabel* PendingStockLabel();

 protected:
  TLabel* Label = nullptr;
};

// What label views and stock views share: their frame and their document's label.
class TCommonViewData {
 public:
  void Clear() {
    Child = nullptr;
    DocData = nullptr;
  }
  // The document's label; with refresh, the status bar first shows the label's printer.
  TLabel* GetLabel(bool refresh) const;

  kadroChild* Child = nullptr;
  TCommonDocData* DocData = nullptr;
};

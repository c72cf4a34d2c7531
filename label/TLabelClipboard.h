// Copy, cut and paste of a label's objects: the private block (the selection's corner, then the
// variables, functions and objects it needs, in the binary stream form), the pictures of the
// selection in the standard formats, and the internal transfer buffer of a drag between views.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/WinTypes.h"

class TClipboard;
class TDib;
class TLabel;
class TOperator;
class TOperators;
class TOwnedObjects;
class TVar;
class TVars;

class TLabelClipboard {
 public:
  explicit TLabelClipboard(TLabel& label) : label_(label) {}
  TLabelClipboard(const TLabelClipboard&) = delete;
  TLabelClipboard& operator=(const TLabelClipboard&) = delete;

  // Copies the selection: the private block (to the internal transfer buffer while
  // TransferViaBuffer is set, else to the clipboard with pictures of the selection, and a lone
  // object's own form for other programs). Answers whether the block is where it was sent; a
  // failure has been reported.
  bool Copy();
  // Copies the selection and deletes it; answers whether the deletion went ahead (a copy that
  // failed deletes nothing; a refused deletion leaves the copy on the clipboard and the label as
  // it was).
  bool Cut();
  // Pastes text (format 1 or 13) as a new text object, or the private block: its corner lands at
  // `at` (label units), or where it was (keepPosition), or 2 mm right and down of it.
  void Paste(int format, const POINT* at, bool keepPosition);
  // The two halves of a drag between views: the source copies into the transfer buffer, the
  // target pastes it with its corner at a device point of its view.
  void CopyForDrag();
  void PasteAt(POINT devicePoint);
  // Whether the selection may be copied: not empty, and an OLE object only alone.
  bool CanCopy() const;

  // Route the next copy or paste through the internal transfer buffer.
  bool TransferViaBuffer = false;

 private:
  // What a copy carries with a variable: the variable, or the function computing it with its
  // outputs and, recursively, its inputs.
  void CollectVariableClosure(TVar* variable, TVars& vars, std::vector<TOperator*>& functions);
  void CollectVariable(TVar* variable, TVars& list);
  void CollectFunction(TOperator* function, std::vector<TOperator*>& list);
  bool FunctionFeedsPastedObjects(const TOperator* function, const TOwnedObjects& objects) const;
  // Decides which pasted variables and functions join the label's own and numbers and names the
  // new ones; false (one detail entry pending) when a pasted item clashes with the label's.
  bool MergePastedDefinitions(TOwnedObjects& objects, TVars& vars, TOperators& functions);
  // Moves the pasted objects and the new variables and functions into the label.
  void AdoptPastedItems(TOwnedObjects& objects, TVars& vars, TOperators& functions);
  void PutSelectionPictures(TClipboard& clipboard, const RECT& bounds);
  std::optional<TDib> RenderSelection(const RECT& bounds);
  // Each pasted text or barcode without a variable gets a prompted variable holding its fixed
  // contents while the paste merges; a refused paste drops them again.
  void AddFixedValueVariables(TOwnedObjects& objects);
  void DropFixedValueVariables();
  void PlacePastedObjects(TOwnedObjects& objects, POINT corner);

  TLabel& label_;
  std::vector<TVar*> PastedFixedVars;
};

// The linked-objects page the text and barcode wizards share: the objects that may be joined
// (combo 7352), the ordered list of the joined ones (7353) with its add, remove, up and down
// buttons, and the separator choice. The wizards make the controls in their own order and hand
// them over; their handlers come here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TButton;
class TConcOperator;
class TEdit;
class TLabel;
class TListBox;
class TObject;
class TRadioButton;
class TTrComboBox;
class TVar;
struct TSourcePagesXfer;

class TLinkedObjectsPage {
 public:
  struct Controls {
    TButton *up, *down, *add, *remove;
    TListBox* links;
    TTrComboBox* linkable;
    TRadioButton *newLine, *ownSeparator;
    TEdit* separator;
  };
  void Bind(const Controls& controls) { c_ = controls; }

  // Up when a line above the first is selected, down when one above the last is, remove when
  // any is.
  void UpdateListButtons();
  // Add unless the chosen candidate's text is already a line of the list.
  void UpdateAddButton();
  // The selected line one place up (by -1) or down (by 1), selected again; nothing at the ends.
  void Move(int by);
  // Deletes the selected line, then both updates.
  void RemoveSelected();
  // The chosen candidate: its text and the ID of its variable. False without a choice or when
  // the text is already listed.
  bool Chosen(std::string& text, uint32_t& id) const;
  // A new last line, then the add button's update.
  void Append(const std::string& text, uint32_t id);
  // The variable IDs of the lines, in list order.
  std::vector<uint32_t> ListedIds() const;
  // The separator edit takes text only with the own-separator choice; otherwise it is emptied.
  void SeparatorChosen();
  // The separator the controls choose now (see LinkedSeparator).
  std::string Separator() const;

 private:
  void Rebuild(const std::vector<std::pair<std::string, uint32_t>>& items, int selected);
  Controls c_{};
};

// The separator the page's choice stands for: a line break, the first five characters of the
// own separator, or none.
std::string LinkedSeparator(const TSourcePagesXfer& page);
// The page as a concatenation shows it: its inputs in joining order by the name of the label
// object that shows each (its variable or its hidden fixed value), and its separator.
void LoadLinkedPage(TLabel& label, const TConcOperator& conc, TSourcePagesXfer& page);
// The objects of the label this object may join: every other object that is not RFID-bound and
// shows a variable or a hidden fixed value; a text or barcode showing neither gets its hidden
// fixed value now. Objects computed from this object's variables are left out, and so is any
// object `refused` answers true for. Each candidate goes in under the object's name with its
// variable's ID; the first is chosen.
void FillLinkCandidates(TLabel& label, TObject& self, TSourcePagesXfer& page,
                        const std::function<bool(TObject& other, TVar* candidate)>& refused);
// The concatenation the page makes, not yet in the label: "Conc <ID>" with the separator, and
// its output "ConcV<ID>" of length 10.
struct TLinkedConcatenation {
  std::unique_ptr<TConcOperator> function;
  std::unique_ptr<TVar> output;
};
TLinkedConcatenation MakeLinkedConcatenation(TLabel& label, int functionId, int variableId,
                                             const TSourcePagesXfer& page);

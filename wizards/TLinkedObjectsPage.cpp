/*
 * Moves objects between a combo of candidates and an ordered list of linked ones, and turns page
 * state into a concatenation and back. Each list line carries a variable ID as item data. The
 * member functions work on the live controls handed over through Bind, which has to come first;
 * the free functions work on the transfer record and the label. FillLinkCandidates may add
 * variables to the label, while MakeLinkedConcatenation leaves adding its two new objects to the
 * caller.
 */
#include "wizards/TLinkedObjectsPage.h"

#include <algorithm>
#include <cstring>

#include "functions/TConcOperator.h"
#include "label/TLabel.h"
#include "objects/TObject.h"
#include "platform/framework/TControl.h"
#include "platform/utility/TExactComboBox.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "wizards/TSourcePagesXfer.h"
#include "wizards/TextSourceHelpers.h"

void TLinkedObjectsPage::UpdateListButtons() {
  const int sel = c_.links->GetSelIndex();
  c_.up->EnableWindow(sel > 0);
  // The test for sel >= 0 matters: with no selection sel is -1, which is below GetCount() - 1 as
  // soon as the list has a line.
  c_.down->EnableWindow(sel >= 0 && sel < c_.links->GetCount() - 1);
  c_.remove->EnableWindow(sel >= 0);
}

void TLinkedObjectsPage::UpdateAddButton() {
  const int sel = c_.linkable->GetSelIndex();
  const std::string text = sel >= 0 ? c_.linkable->GetString(sel) : std::string();
  // A duplicate is recognised by its text, not by its ID, so two objects of the same name cannot
  // both be linked.
  c_.add->EnableWindow(sel >= 0 && c_.links->FindExactString(text) < 0);
}

void TLinkedObjectsPage::Rebuild(const std::vector<std::pair<std::string, uint32_t>>& items, int selected) {
  c_.links->ClearList();
  for (const auto& [text, id] : items) c_.links->SetItemData(c_.links->AddString(text), id);
  c_.links->SetSelIndex(selected);
}

void TLinkedObjectsPage::Move(int by) {
  const int sel = c_.links->GetSelIndex();
  const int to = sel + by;
  // With three lines and the last selected, Move(1) gives to = 3 and stops here; without a
  // selection sel is -1 and nothing moves either.
  if (sel < 0 || to < 0 || to >= c_.links->GetCount()) return;
  std::vector<std::pair<std::string, uint32_t>> items;
  for (int i = 0; i < c_.links->GetCount(); ++i) items.emplace_back(c_.links->GetString(i), c_.links->GetItemData(i));
  const auto line = items[static_cast<size_t>(sel)];
  items.erase(items.begin() + sel);
  // After the erase, index `to` fits both directions: moving A down in A, B, C leaves B, C, and
  // inserting at 1 gives B, A, C.
  items.insert(items.begin() + to, line);
  Rebuild(items, to);
  UpdateListButtons();
}

void TLinkedObjectsPage::RemoveSelected() {
  const int sel = c_.links->GetSelIndex();
  if (sel < 0) return;
  std::vector<std::pair<std::string, uint32_t>> items;
  for (int i = 0; i < c_.links->GetCount(); ++i)
    if (i != sel) items.emplace_back(c_.links->GetString(i), c_.links->GetItemData(i));
  Rebuild(items, -1);
  UpdateListButtons();
  UpdateAddButton();
}

// For a candidate that is already listed, text and id are filled although the answer is false.
bool TLinkedObjectsPage::Chosen(std::string& text, uint32_t& id) const {
  const int sel = c_.linkable->GetSelIndex();
  if (sel < 0) return false;
  text = c_.linkable->GetString(sel);
  id = c_.linkable->GetItemData(sel);
  return c_.links->FindExactString(text) < 0;
}

void TLinkedObjectsPage::Append(const std::string& text, uint32_t id) {
  c_.links->SetItemData(c_.links->AddString(text), id);
  UpdateAddButton();
}

std::vector<uint32_t> TLinkedObjectsPage::ListedIds() const {
  std::vector<uint32_t> ids;
  for (int i = 0; i < c_.links->GetCount(); ++i) ids.push_back(c_.links->GetItemData(i));
  return ids;
}

void TLinkedObjectsPage::SeparatorChosen() {
  const bool own = c_.ownSeparator->GetCheck() == BF_CHECKED;
  if (!own) c_.separator->SetText(std::string());
  c_.separator->EnableWindow(own);
}

std::string TLinkedObjectsPage::Separator() const {
  // Same rule as LinkedSeparator, but read from the controls instead of the record; the two have
  // to stay in step.
  if (c_.newLine->GetCheck() == BF_CHECKED) return "\r\n";
  if (c_.ownSeparator->GetCheck() == BF_CHECKED) return c_.separator->GetText().substr(0, 5);
  return std::string();
}

std::string LinkedSeparator(const TSourcePagesXfer& page) {
  if (page.Is(page.NewLine)) return "\r\n";
  if (page.Is(page.OwnSeparator)) return page.Separator.substr(0, 5);
  return std::string();
}

void LoadLinkedPage(TLabel& label, const TConcOperator& conc, TSourcePagesXfer& page) {
  page.Links.Clear();
  for (int id : conc.Order) {
    for (TObject* o : label.GetObjects()) {
      const bool shows = (o->Variable && o->Variable->ID == id) || (o->SecondVariable && o->SecondVariable->ID == id);
      // The first object showing the ID names the line. An input that no object shows gets no
      // line, so it is absent from the page's list.
      if (!shows) continue;
      page.Links.AddStringItem(o->GetName(), static_cast<uint32_t>(id));
      break;
    }
  }
  // strnlen stops at the end of the array, so a separator that fills it without a closing zero is
  // still read within bounds.
  const std::string sep(conc.Separator, strnlen(conc.Separator, sizeof conc.Separator));
  page.NoSeparator = sep.empty() ? BF_CHECKED : BF_UNCHECKED;
  page.NewLine = sep == "\r\n" ? BF_CHECKED : BF_UNCHECKED;
  page.OwnSeparator = !sep.empty() && sep != "\r\n" ? BF_CHECKED : BF_UNCHECKED;
  if (page.Is(page.OwnSeparator)) page.Separator = sep.substr(0, 5);
}

void FillLinkCandidates(TLabel& label, TObject& self, TSourcePagesXfer& page,
                        const std::function<bool(TObject& other, TVar* candidate)>& refused) {
  TComboBoxData& d = page.Linkable;
  d.Clear();
  for (TObject* o : label.GetObjects()) {
    if (o == &self || o->ID == self.ID || o->RfidRole == 450) continue;
    // The object's own variable goes before the hidden one when it has both.
    TVar* candidate = o->Variable ? o->Variable : o->SecondVariable;
    if (candidate == nullptr && (o->Kind == KindText || o->Kind == KindBarcode)) {
      // Every other text or barcode gets its hidden fixed value now, so that it can be linked;
      // it stays with its object whether or not the wizard links it.
      auto fixed = MakeFixedValueVariable(&label, *o, FreeVariableID(label));
      // The unique_ptr lets go here because the label's list and the object keep using the
      // variable after this block.
      candidate = fixed.release();
      label.Vars.Add(candidate);
      o->SecondVariable = candidate;
    }
    if (candidate == nullptr) continue;
    // Nothing that is computed from this object.
    if (o->Variable && ((self.Variable && o->Variable->DependsOnVar(self.Variable)) ||
                        (self.SecondVariable && o->Variable->DependsOnVar(self.SecondVariable))))
      continue;
    if (refused && refused(*o, candidate)) continue;
    d.Strings.push_back(o->GetName());
    d.ItemDatas.push_back(static_cast<uint32_t>(candidate->ID));
  }
  if (!d.Strings.empty()) d.Select(0);
}

TLinkedConcatenation MakeLinkedConcatenation(TLabel& label, int functionId, int variableId,
                                             const TSourcePagesXfer& page) {
  TLinkedConcatenation made;
  made.function = std::make_unique<TConcOperator>(&label, functionId, &label.Vars, 0);
  made.function->SetName("Conc " + std::to_string(functionId));
  made.output = std::make_unique<TVar>(&label, variableId);
  made.output->InputType = VarFunctionOutput;
  made.output->Length = 10;
  made.output->LongName = "ConcV" + std::to_string(variableId);
  const std::string sep = LinkedSeparator(page);
  std::memset(made.function->Separator, 0, sizeof made.function->Separator);
  // At most size - 1 bytes are copied into the zeroed array, so a closing zero remains.
  std::memcpy(made.function->Separator, sep.data(), std::min(sep.size(), sizeof made.function->Separator - 1));
  return made;
}

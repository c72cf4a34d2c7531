#include "wizards/TEanWizData.h"

#include <algorithm>

#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "label/TLabel.h"

TEanWizData::TEanWizData(TLabel* label) : Label(label), WorkVars(label, false) {}

TEanWizData::~TEanWizData() {
  rows_.clear();
  // What is left in the work list either went into the label (in use, or made by the finish as
  // another kind) or was never used: only the last are ours to free.
  std::vector<TVar*> rest(WorkVars.begin(), WorkVars.end());
  WorkVars.Flush();
  const TVars* labelVars = varlink::Vars(Label);
  for (TVar* v : rest) {
    const bool inLabel = labelVars && std::find(labelVars->begin(), labelVars->end(), v) != labelVars->end();
    if (!inLabel && !v->IsUsed(true) && v->InputType == VarPrompted) delete v;
  }
}

bool TEanWizData::AddRow(std::unique_ptr<TAppIDData> row) { return InsertRow(rows_.size(), std::move(row)); }

bool TEanWizData::InsertRow(std::size_t at, std::unique_ptr<TAppIDData> row) {
  if (!row || rows_.size() >= MaxRows) return false;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(at, rows_.size())), std::move(row));
  return true;
}

std::unique_ptr<TAppIDData> TEanWizData::TakeRow(std::size_t at) {
  if (at >= rows_.size()) return nullptr;
  std::unique_ptr<TAppIDData> row = std::move(rows_[at]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
  return row;
}

int TEanWizData::IndexOf(const TAppIDData* row) const {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].get() == row) return static_cast<int>(i);
  return -1;
}

void TEanWizData::Reorder(const std::vector<TAppIDData*>& order) {
  std::vector<std::unique_ptr<TAppIDData>> sorted;
  sorted.reserve(rows_.size());
  for (TAppIDData* r : order) {
    const int i = IndexOf(r);
    if (i >= 0) sorted.push_back(std::move(rows_[static_cast<std::size_t>(i)]));
  }
  // Rows the order left out keep their relative place at the end.
  for (auto& r : rows_)
    if (r) sorted.push_back(std::move(r));
  rows_ = std::move(sorted);
}

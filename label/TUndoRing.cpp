#include "label/TUndoRing.h"

#include "objects/TUndoData.h"

TUndoRing::TUndoRing() = default;
TUndoRing::~TUndoRing() = default;

void TUndoRing::DropRedoable() {
  while (undone_ > 0) {
    writePos_ = Slot(writePos_ - 1);
    entries_[static_cast<size_t>(writePos_)].reset();
    --count_;
    --undone_;
  }
}

TUndoData& TUndoRing::Open(std::unique_ptr<TUndoData> entry) {
  if (count_ < Slots) ++count_;
  auto& slot = entries_[static_cast<size_t>(writePos_)];
  slot = std::move(entry);
  return *slot;
}

void TUndoRing::Abandon() {
  entries_[static_cast<size_t>(writePos_)].reset();
  --count_;
}

TUndoData* TUndoRing::Take(bool undo) {
  const int slot = Slot(writePos_ - undone_ - 1);
  if (undo) ++undone_;
  return entries_[static_cast<size_t>(slot)].get();
}

void TUndoRing::Clear() {
  for (auto& entry : entries_) entry.reset();
  count_ = undone_ = writePos_ = 0;
}

/*
 * Keeps the steps in a circular array in which writePos_ is the slot for the next step and the
 * recorded ones lie behind it, newest first. Recording calls DropRedoable, then Open, then Commit
 * or Abandon. Undo and redo only move undone_, the distance from the newest step to the current
 * one. During a tentative recording, displaced steps are moved aside for Retract.
 */
#include "label/TUndoRing.h"

#include "objects/TUndoData.h"

TUndoRing::TUndoRing() = default;
TUndoRing::~TUndoRing() = default;

void TUndoRing::DropRedoable() {
  if (tentative_ == Tentative::Recorded) Settle();
  while (undone_ > 0) {
    writePos_ = Slot(writePos_ - 1);
    auto& slot = entries_[static_cast<size_t>(writePos_)];
    if (tentative_ == Tentative::Recording) dropped_.push_back(std::move(slot));
    slot.reset();
    --count_;
    --undone_;
  }
}

TUndoData& TUndoRing::Open(std::unique_ptr<TUndoData> entry) {
  if (tentative_ == Tentative::Recorded) Settle();
  if (count_ < Slots) ++count_;
  auto& slot = entries_[static_cast<size_t>(writePos_)];
  if (tentative_ == Tentative::Recording) pushedOut_ = std::move(slot);
  slot = std::move(entry);
  return *slot;
}

void TUndoRing::Commit() {
  writePos_ = Slot(writePos_ + 1);
  if (tentative_ == Tentative::Recording) tentative_ = Tentative::Recorded;
}

void TUndoRing::Abandon() {
  Settle();
  entries_[static_cast<size_t>(writePos_)].reset();
  --count_;
}

TUndoData* TUndoRing::Take(bool undo) {
  Settle();
  // With writePos_ 5 and undone_ 1 this is slot 3. After MarkRedone it is slot 4, so a redo marks
  // first and then takes without undo.
  const int slot = Slot(writePos_ - undone_ - 1);
  if (undo) ++undone_;
  return entries_[static_cast<size_t>(slot)].get();
}

void TUndoRing::MarkRedone() {
  Settle();
  --undone_;
}

void TUndoRing::Clear() {
  Settle();
  for (auto& entry : entries_) entry.reset();
  count_ = undone_ = writePos_ = 0;
}

void TUndoRing::BeginTentative() {
  Settle();
  tentative_ = Tentative::Recording;
  savedCount_ = count_, savedUndone_ = undone_, savedWritePos_ = writePos_;
}

void TUndoRing::Retract() {
  if (tentative_ != Tentative::Recorded) return Settle();
  // The step stands in the slot before the write position; the steps dropped to make room for
  // it stood from the old write position backwards, and the one it pushed out in its own slot.
  const int stepSlot = Slot(writePos_ - 1);
  // This comes before the dropped steps go back, because one of them may belong in this very slot.
  // With an old write position of 5 and two steps dropped, the new step stood in slot 3; the loop
  // then refills slots 4 and 3.
  entries_[static_cast<size_t>(stepSlot)] = std::move(pushedOut_);
  for (size_t i = 0; i < dropped_.size(); ++i)
    entries_[static_cast<size_t>(Slot(savedWritePos_ - 1 - static_cast<int>(i)))] = std::move(dropped_[i]);
  count_ = savedCount_, undone_ = savedUndone_, writePos_ = savedWritePos_;
  Settle();
}

void TUndoRing::Settle() {
  tentative_ = Tentative::None;
  dropped_.clear();
  pushedOut_.reset();
}

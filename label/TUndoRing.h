// The label's undo history: a ring of the last 20 steps, each owning what it keeps, and how many
// of the newest were undone (those can be redone until a new step is recorded). What a step keeps
// and how it is applied is the label's business; the ring only keeps the order.
#pragma once

#include <array>
#include <memory>
#include <vector>

class TUndoData;

class TUndoRing {
 public:
  static constexpr int Slots = 20;

  // Out of line: the steps' type is complete only there.
  TUndoRing();
  ~TUndoRing();
  TUndoRing(const TUndoRing&) = delete;
  TUndoRing& operator=(const TUndoRing&) = delete;

  int Count() const { return count_; }
  int Undone() const { return undone_; }
  bool CanUndo() const { return undone_ < count_; }
  bool CanRedo() const { return undone_ > 0; }

  // A new step drops what could have been redone.
  void DropRedoable();
  // Puts `entry` into the write slot (over the oldest step when the ring is full). It becomes a
  // step only with Commit; Abandon forgets it.
  TUndoData& Open(std::unique_ptr<TUndoData> entry);
  TUndoData* Opened() { return entries_[static_cast<size_t>(writePos_)].get(); }
  void Commit();
  void Abandon();
  // The newest step not yet undone, marked undone when `undo` is set; call only when CanUndo.
  TUndoData* Take(bool undo);
  // Makes the last undone step the next to apply again; call only when CanRedo.
  void MarkRedone();
  void Clear();

  // The next step recorded may turn out to have changed nothing (a press on the selection that
  // may be released where it went down): what recording it drops (the steps that could have
  // been redone) or pushes out (the oldest step of a full ring) is kept aside. Retract, right
  // after that step, takes it back and puts the ring as it was; anything else done to the ring
  // first makes the step an ordinary one.
  void BeginTentative();
  void Retract();
  // Every slot, empty ones too, in storage order (for inspection).
  const std::array<std::unique_ptr<TUndoData>, Slots>& Entries() const { return entries_; }
  // The step recorded last, undone or not; null when there is none.
  const TUndoData* Newest() const { return count_ == 0 ? nullptr : entries_[static_cast<size_t>(Slot(writePos_ - 1))].get(); }
  TUndoData* Newest() { return count_ == 0 ? nullptr : entries_[static_cast<size_t>(Slot(writePos_ - 1))].get(); }

 private:
  static int Slot(int i) { return ((i % Slots) + Slots) % Slots; }

  // Forgets what a tentative step set aside: the step stays.
  void Settle();

  std::array<std::unique_ptr<TUndoData>, Slots> entries_;
  int count_ = 0, undone_ = 0, writePos_ = 0;
  enum class Tentative { None, Recording, Recorded };
  Tentative tentative_ = Tentative::None;
  // The ring before the tentative step, and what recording it dropped (newest first) or pushed out.
  int savedCount_ = 0, savedUndone_ = 0, savedWritePos_ = 0;
  std::vector<std::unique_ptr<TUndoData>> dropped_;
  std::unique_ptr<TUndoData> pushedOut_;
};

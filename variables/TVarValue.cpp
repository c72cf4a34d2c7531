// The value slots of a print run, the queue of values given while the printer prints, and the
// snapshots taken before a run.
#include "variables/TVarValue.h"

#include "variables/TPicture.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"

namespace {

// Each slot holds its image through a unique_ptr, so moving an image between variable, slot and
// snapshot means making a new object. A missing image copies as null, which also clears whatever
// the target held.
std::unique_ptr<TVarImage> CopyImage(const std::unique_ptr<TVarImage>& image) {
  return image ? std::make_unique<TVarImage>(*image) : nullptr;
}

bool InRange(int n, size_t size) { return n >= 0 && static_cast<size_t>(n) < size; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Value slots of the variable

void TVar::AllocateValues(int count) {
  // Slots run from 0 to count inclusive, so a count of 3 makes four of them. A negative count is
  // treated as 0 and leaves one slot.
  if (count < 0) count = 0;
  ValueSlots.assign(static_cast<size_t>(count) + 1, TKadroContents(std::string()));
  SlotTags.assign(static_cast<size_t>(count) + 1, 0);
  // Clearing first drops the images of an earlier allocation; resize alone would keep those in the
  // slots that remain.
  SlotImages.clear();
  SlotImages.resize(static_cast<size_t>(count) + 1);
  SlotCount = count;
  InputPicture->AllocateValues(count);
  OutputPicture->AllocateValues(count);
}

// Saves the current state into slot n, and LoadValueAt is its inverse. The three slot vectors are
// always sized together, so one range check covers them, and an n outside it leaves the pictures
// untouched too.
void TVar::StoreValueAt(int n) {
  if (!InRange(n, ValueSlots.size())) return;
  ValueSlots[static_cast<size_t>(n)] = Value;
  SlotTags[static_cast<size_t>(n)] = CountCounter;
  InputPicture->StoreValueAt(n);
  OutputPicture->StoreValueAt(n);
  SlotImages[static_cast<size_t>(n)] = CopyImage(Image);
}

void TVar::LoadValueAt(int n) {
  if (!InRange(n, ValueSlots.size())) return;
  Value = ValueSlots[static_cast<size_t>(n)];
  CountCounter = SlotTags[static_cast<size_t>(n)];
  InputPicture->LoadValueAt(n);
  OutputPicture->LoadValueAt(n);
  Image = CopyImage(SlotImages[static_cast<size_t>(n)]);
}

void TVar::GetValueAt(int n, TKadroContents& out) const {
  out = InRange(n, ValueSlots.size()) ? ValueSlots[static_cast<size_t>(n)] : TKadroContents(std::string());
}

// The slot's value and counter stand in for the current ones while GetPrintText runs. A return
// added before they are put back would leave the slot's value as the current one. An n out of
// range formats the current value.
int TVar::GetPrintTextAt(int n, TKadroContents& out) {
  const TKadroContents keptValue = Value;
  const int keptCounter = CountCounter;
  if (InRange(n, ValueSlots.size())) {
    Value = ValueSlots[static_cast<size_t>(n)];
    CountCounter = SlotTags[static_cast<size_t>(n)];
  }
  const int id = GetPrintText(out, nullptr);
  Value = keptValue;
  CountCounter = keptCounter;
  return id;
}

// ---------------------------------------------------------------------------------------------
// The queue

void TVar::AllocateQueue(int n) {
  if (n < 0) n = 0;
  QueueValues.assign(static_cast<size_t>(n) + 1, TKadroContents(std::string()));
  QueueLifetimes.assign(static_cast<size_t>(n) + 1, 0);
  QueueCount = 0;
}

void TVar::QueueValue(const TKadroContents& value) {
  TLabelCore* label = ValueLabel();
  const int limit = varlink::HasPrintRun(label) ? varlink::LabelsPerPage(label) : 9999;
  // The first value sizes the queue: a page of labels plus the spare entry in a print run,
  // otherwise one entry that grows on demand.
  if (QueueValues.empty()) AllocateQueue(varlink::HasPrintRun(label) ? limit : 0);
  if (ReplaceLastQueued && QueueCount > 0) {
    // Stepping back makes the new value overwrite the newest queued one. The flag works once and
    // stays set while the queue is empty.
    --QueueCount;
    ReplaceLastQueued = false;
  }
  // The entry after the counted ones is the spare one; it grows only while the limit allows.
  if (static_cast<size_t>(QueueCount) >= QueueValues.size()) {
    QueueValues.resize(static_cast<size_t>(QueueCount) + 1);
    QueueLifetimes.resize(static_cast<size_t>(QueueCount) + 1);
  }
  QueueValues[static_cast<size_t>(QueueCount)] = value;
  QueueLifetimes[static_cast<size_t>(QueueCount)] = -1;
  if (QueueCount < limit) ++QueueCount;
}

// Answers 0 both for an empty queue and for a value taken. When SetValue refuses the value, its
// code is returned and the entry stays at the front.
int TVar::TakeQueuedValue() {
  if (QueueCount <= 0) return 0;
  Lifetime = QueueLifetimes[0];
  if (const int id = SetValue(QueueValues[0])) return id;
  CountCounter = 0;
  LifetimeCounter = 0;
  // The counters are reset before this, so the slot is stored with a tag of 0.
  if (!ValueSlots.empty() && varlink::HasPrintRun(Label)) StoreValueAt(varlink::LabelsPerPage(Label));
  // The whole vector moves down, not only the counted entries, and keeps its size; the last entry
  // remains as a leftover beyond the count.
  for (int i = 1; i < static_cast<int>(QueueValues.size()); ++i) {
    QueueValues[static_cast<size_t>(i) - 1] = QueueValues[static_cast<size_t>(i)];
    QueueLifetimes[static_cast<size_t>(i) - 1] = QueueLifetimes[static_cast<size_t>(i)];
  }
  --QueueCount;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// TVarValue

TVarValue::TVarValue(const TVarValue& o) : Count(o.Count), Values(o.Values), Tags(o.Tags) {
  for (const auto& image : o.Images) Images.push_back(CopyImage(image));
  if (o.InputPicture) InputPicture = o.InputPicture->Clone();
  if (o.OutputPicture) OutputPicture = o.OutputPicture->Clone();
}

// Defined here because the header only declares TPicture and TVarImage, and unique_ptr needs the
// complete types to delete them.
TVarValue::~TVarValue() = default;

void TVarValue::Allocate(int count) {
  if (count < 0) count = 0;
  // Null pictures tell RestoreTo to leave the variable's own pictures alone.
  InputPicture.reset();
  OutputPicture.reset();
  Count = count;
  Values.assign(static_cast<size_t>(count) + 1, TKadroContents(std::string()));
  Tags.assign(static_cast<size_t>(count) + 1, 0);
  Images.clear();
  Images.resize(static_cast<size_t>(count) + 1);
}

// The loop stops at the shorter vector, so a variable with fewer slots than SlotCount + 1 leaves
// the rest empty. The current Value, counter and Image are not part of the snapshot.
void TVarValue::TakeFrom(const TVar& var) {
  Allocate(var.SlotCount);
  for (size_t i = 0; i < Values.size() && i < var.ValueSlots.size(); ++i) {
    Values[i] = var.ValueSlots[i];
    Tags[i] = var.SlotTags[i];
    Images[i] = CopyImage(var.SlotImages[i]);
  }
  InputPicture = var.InputPicture->Clone();
  OutputPicture = var.OutputPicture->Clone();
}

void TVarValue::RestoreTo(TVar& var) const {
  // This must come before the pictures are replaced: it also reallocates the slots inside the
  // variable's pictures, which would undo restored ones.
  var.AllocateValues(Count);
  for (size_t i = 0; i < Values.size() && i < var.ValueSlots.size(); ++i) {
    var.ValueSlots[i] = Values[i];
    var.SlotTags[i] = Tags[i];
    var.SlotImages[i] = CopyImage(Images[i]);
  }
  if (InputPicture) var.InputPicture = InputPicture->Clone();
  if (OutputPicture) var.OutputPicture = OutputPicture->Clone();
}

/*
 * Writes and reads an axis record through a TIO, in binary or text form. Both functions must keep
 * the same field order and the same counter group, or the reader gets out of step with what
 * follows. The reader gathers everything in locals and fills the record only at the end.
 */
#include "labelfile/AxisDataStream.h"

#include "services/TIO.h"
#include "services/TProfileIO.h"

void WriteAxisData(TIO& io, const TAxisData& axis) {
  io.WriteLong(axis.step);
  io.WriteLong(axis.extent);
  io.WriteLong(axis.offset1);
  io.WriteLong(axis.offset2);
  io.WriteBool(axis.horizontal);
  io.WriteInt(axis.count);
  auto* profile = dynamic_cast<TProfileIO*>(&io);
  if (axis.count < 1) {
    // The text form keeps a group even when it is empty, so that the positions after it stay.
    if (profile) {
      profile->StartCounter(1);
      profile->WriteInt(axis.count);
      profile->StopCounter();
    }
    return;
  }
  if (profile) profile->StartCounter(1);
  // Exactly count values must follow, because the reader relies on the count. A short list is
  // filled up with zeros: count 3 with multipliers 2 and 5 writes 2, 5, 0.
  for (int i = 0; i < axis.count; ++i)
    io.WriteInt(i < static_cast<int>(axis.multipliers.size()) ? axis.multipliers[static_cast<size_t>(i)] : 0);
  if (profile) profile->StopCounter();
}

void ReadAxisData(TIO& io, TAxisData& axis) {
  try {
    long s = 0, e = 0, o1 = 0, o2 = 0;
    bool h = true;
    int n = 0;
    io.ReadLong(s);
    io.ReadLong(e);
    io.ReadLong(o1);
    io.ReadLong(o2);
    io.ReadBool(h);
    io.ReadInt(n);
    auto* profile = dynamic_cast<TProfileIO*>(&io);
    std::vector<int32_t> values;
    if (n > 0) {
      // A count beyond what any object needs is a damaged record, not a reason to allocate.
      if (n > 1000000) throw TXIO("axis record: too many multipliers");
      if (profile) profile->StartCounter(1);
      values.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        int v = 0;
        io.ReadInt(v);
        values.push_back(v);
      }
      if (profile) profile->StopCounter();
    } else if (profile) {
      // Takes up the value that WriteAxisData puts into an empty group, and discards it.
      int placeholder = 0;
      profile->StartCounter(1);
      profile->ReadInt(placeholder);
      profile->StopCounter();
    }
    axis.step = static_cast<int32_t>(s);
    axis.extent = static_cast<int32_t>(e);
    axis.offset1 = static_cast<int32_t>(o1);
    axis.offset2 = static_cast<int32_t>(o2);
    axis.horizontal = h;
    axis.multipliers = std::move(values);
    // A negative count is stored as 0, matching the empty list.
    axis.count = n > 0 ? n : 0;
  } catch (const TXIO&) {
    axis.Reset();
  }
}

// The count that opens a family of records in a label file.
#pragma once

#include "services/TIO.h"

// A family a later version of the format added may be missing from an older file's stream: when
// it may be, a count that cannot be read is taken as none; otherwise the failure goes on.
inline int ReadFamilyCount(TIO& io, bool mayBeMissing) {
  int count = 0;
  if (!mayBeMissing) {
    io.ReadInt(count);
    return count;
  }
  try {
    io.ReadInt(count);
  } catch (const TXIO&) {
    count = 0;
  }
  return count;
}

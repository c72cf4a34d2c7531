// The list of a label file's OLE parts: the stream "OcDocument" in the file's root storage holds
// the counter that names new parts and the names of the parts in order; each part keeps its own
// data in the sub-storage of its name.
//
//   offset 0  int16  part counter (the number of the last part name made)
//   offset 2  int32  part count
//   then per part: int16 name length L (0..32), L single-byte characters
#pragma once

class TOcDocument;
class TOcStorage;

// Writes the list into `storage` and lets every part save itself. `sameStorage`: the storage is
// the one the document was loaded from; otherwise the parts copy their data across and, on
// success, the document goes on with the new storage. True at once without a storage.
bool SaveOlePartList(TOcDocument& document, TOcStorage& storage, bool sameStorage, bool remember);
// Reads the list and makes one part per stored name, each with its sub-storage read into memory
// (a damaged one leaves the part by name only). True without a storage or without the stream;
// false on a short stream or a name longer than 32 characters.
bool LoadOlePartList(TOcDocument& document);

// The OLE side of a compound-file document: its root storage, the counter that names new parts
// and the parts themselves. Objects of other programs cannot be activated here, so a part is a
// named entry whose data is the sub-storage of that name, carried along unread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ole/TOcStorage.h"

class TOcDocument;

class TOcPart {
 public:
  TOcPart(TOcDocument& document, std::string name);
  const std::string& GetName() const { return name_; }
  TOcDocument& GetDocument() const { return document_; }
  bool IsLoaded() const { return loaded_; }
  // Takes a copy of the part's data from the document's storage, so that it can be written into
  // another storage (a save under a new name).
  bool Load();
  // Writes the part into a storage. Into the storage the document was loaded from nothing needs
  // writing: the part's sub-storage is there already. `remember` keeps the new storage as the
  // part's own.
  bool Save(TOcStorage& storage, bool sameStorage, bool remember);

 private:
  TOcDocument& document_;
  std::string name_;
  bool loaded_ = false;
  // The sub-storage's streams and storages as loaded: path inside the part, bytes.
  struct Element {
    std::string path;
    bool storage = false;
    std::string bytes;
  };
  std::vector<Element> data_;
};

class TOcDocument {
 public:
  explicit TOcDocument(TOcStorage* storage = nullptr) : storage_(storage) {}

  TOcStorage* GetStorage() const { return storage_; }
  void SetStorage(TOcStorage* storage) { storage_ = storage; }

  // The next part name, "OcPart.<n>" with the counter raised first.
  std::string NewPartName();
  int GetPartCounter() const { return partCounter_; }
  void SetPartCounter(int counter) { partCounter_ = counter; }

  // Makes a part of that name; the part joins the collection.
  TOcPart* MakePart(const std::string& name);
  void RemovePart(TOcPart* part);
  void ClearParts() { parts_.clear(); }
  const std::vector<std::unique_ptr<TOcPart>>& GetParts() const { return parts_; }

 private:
  TOcStorage* storage_;
  int partCounter_ = 0;
  std::vector<std::unique_ptr<TOcPart>> parts_;
};

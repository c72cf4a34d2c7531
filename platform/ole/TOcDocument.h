// The OLE side of a compound-file document: its root storage, the counter that names new parts
// and the parts themselves. No OLE server runs on this platform: a part keeps what its sub-storage
// holds, byte for byte, so that a save writes it back unchanged, and it draws the presentation its
// server left in that storage (a device-independent bitmap or a metafile). Activating a part or
// making a new one from a server answers with a message and changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/ole/TOcStorage.h"

class TDC;
class TOcDocument;

// A storage element copied into memory: a stream with its bytes or a storage with its elements.
struct TOcElementCopy {
  std::string Name;
  bool IsStorage = false;
  std::string Bytes;
  std::vector<TOcElementCopy> Children;
};

// Clipboard formats a presentation stream can hold.
inline constexpr uint32_t kPresMetafilePict = 3;
inline constexpr uint32_t kPresDib = 8;
inline constexpr uint32_t kPresEnhMetafile = 14;

// Shared: the document lists it and every label object that shows it holds it, so that neither
// outlives the other's pointer. A part closed or left behind by its document forgets it.
class TOcPart : public std::enable_shared_from_this<TOcPart> {
 public:
  TOcPart(TOcDocument* document, std::string name);
  TOcPart(const TOcPart&) = delete;
  TOcPart& operator=(const TOcPart&) = delete;

  const std::string& GetName() const { return name_; }
  // The document whose collection lists the part; null once the part left it.
  TOcDocument* GetDocument() const { return document_; }
  void ForgetDocument() { document_ = nullptr; }

  // Position and size in part units (0.1 mm).
  POINT GetPos() const { return pos_; }
  SIZE GetSize() const { return size_; }
  void SetPos(POINT p) { pos_ = p; }
  void SetSize(SIZE s) { size_ = s; }
  bool IsSelected() const { return selected_; }
  void Select(bool on) { selected_ = on; }
  // Without a server a part is never active in place nor connected.
  bool IsActive() const { return false; }
  bool IsConnected() const { return false; }
  bool IsLink() const { return false; }
  void Deactivate() {}
  // In-place activation: refused here; the message says why.
  bool Activate(std::string& message);

  // Copies the part's sub-storage from the document's storage into memory and reads its
  // presentation. A part that never stored anything has nothing to carry and is loaded at once.
  // False without a document storage or on a damaged sub-storage.
  bool Load();
  bool IsLoaded() const { return loaded_; }
  // Writes the part into a storage. Into the storage the document was loaded from nothing needs
  // writing: the part's sub-storage is there already. `remember` is the caller's wish to go on
  // with the new storage, which the document itself takes.
  bool Save(TOcStorage& storage, bool sameStorage, bool remember);

  // Draws the stored presentation into the device rectangle; false when there is none that can
  // be drawn (the caller then draws a placeholder).
  bool Draw(TDC& dc, const RECT& deviceRect) const;
  // The presentation found on loading: its clipboard format (0 none) and data.
  uint32_t PresentationFormat() const { return presFormat_; }
  const std::string& PresentationData() const { return presData_; }

  // Leaves the document's collection; the part lives on while a holder keeps it.
  void Close();

  // The sub-storage as loaded.
  TOcElementCopy Contents;

 private:
  void ReadPresentation();

  TOcDocument* document_;
  std::string name_;
  POINT pos_{0, 0};
  SIZE size_{0, 0};
  bool selected_ = false;
  bool loaded_ = false;
  // Whether the document's storage held a sub-storage of the part's name when it was loaded.
  bool stored_ = false;
  uint32_t presFormat_ = 0;
  std::string presData_;
};

class TOcDocument {
 public:
  explicit TOcDocument(TOcStorage* storage = nullptr) : storage_(storage) {}
  // The parts that objects still hold forget the document.
  ~TOcDocument();
  TOcDocument(const TOcDocument&) = delete;
  TOcDocument& operator=(const TOcDocument&) = delete;

  TOcStorage* GetStorage() const { return storage_; }
  void SetStorage(TOcStorage* storage) { storage_ = storage; }

  // The next part name, "OcPart.<n>" with the counter raised first.
  std::string NewPartName();
  int GetPartCounter() const { return partCounter_; }
  void SetPartCounter(int counter) { partCounter_ = counter; }

  // Makes a part of that name; the part joins the collection.
  TOcPart* MakePart(const std::string& name);
  // Takes the part out of the collection; false when it is not one of this document's.
  bool RemovePart(TOcPart* part);
  void ClearParts();
  const std::vector<std::shared_ptr<TOcPart>>& GetParts() const { return parts_; }
  int Count() const { return static_cast<int>(parts_.size()); }
  TOcPart* Part(int i) const { return parts_[static_cast<size_t>(i)].get(); }

  // Inserting a new part needs its server: refused here; the message says why.
  bool InsertPart(std::string& message);

 private:
  TOcStorage* storage_;
  int partCounter_ = 0;
  std::vector<std::shared_ptr<TOcPart>> parts_;
};

// The OLE parts of a label document. No OLE server runs on this platform: a part keeps what its
// sub-storage of the compound file holds, byte for byte, so that saving writes it back unchanged,
// and it draws the presentation its server left in the storage (a device-independent bitmap or a
// metafile). Activating a part or making a new one from a server answers with a message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

class TDC;
class TOcDocument;
class TOcStorage;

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
// outlives the other's pointer.
class TOcPart : public std::enable_shared_from_this<TOcPart> {
 public:
  TOcPart(TOcDocument* document, const std::string& name);
  TOcPart(const TOcPart&) = delete;
  TOcPart& operator=(const TOcPart&) = delete;

  const std::string& GetName() const { return name_; }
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
  bool IsLink() const { return link_; }
  void Deactivate() {}
  // In-place activation: refused here; the message says why.
  bool Activate(std::string& message);

  // Reads the part's sub-storage (named as the part) of `root`; false when it is missing.
  bool Load(TOcStorage& root);
  bool IsLoaded() const { return loaded_; }
  // Writes the sub-storage back into `root`, replacing one of the same name.
  bool Save(TOcStorage& root) const;

  // Draws the stored presentation into the device rectangle; false when there is none that can
  // be drawn (the caller then draws a placeholder).
  bool Draw(TDC& dc, const RECT& deviceRect) const;
  // The presentation found on loading: its clipboard format (0 none) and data.
  uint32_t PresentationFormat() const { return presFormat_; }
  const std::string& PresentationData() const { return presData_; }

  // Leaves the document; the part lives on while a holder keeps it.
  void Close();
  TOcDocument* GetDocument() const { return document_; }
  void ForgetDocument() { document_ = nullptr; }

  TOcElementCopy Contents;

 private:
  void ReadPresentation();

  TOcDocument* document_;
  std::string name_;
  POINT pos_{0, 0};
  SIZE size_{0, 0};
  bool selected_ = false;
  bool link_ = false;
  bool loaded_ = false;
  uint32_t presFormat_ = 0;
  std::string presData_;
};

// The OLE side of a label document: its parts and the counter that names new parts.
class TOcDocument {
 public:
  TOcDocument() = default;
  // The parts that objects still hold forget the document.
  ~TOcDocument();
  TOcDocument(const TOcDocument&) = delete;
  TOcDocument& operator=(const TOcDocument&) = delete;

  // The stream of the part list in the file's root storage.
  static constexpr const char* kListStream = "OcDocument";

  int Count() const { return static_cast<int>(parts_.size()); }
  TOcPart* Part(int i) const { return parts_[static_cast<size_t>(i)].get(); }
  // Makes a part of that name; the document keeps it until it is removed.
  TOcPart* AddPart(const std::string& name);
  // Takes the part out of the list; false when it is not one of this document's.
  bool Remove(TOcPart* part);
  // Inserting a new part needs its server: refused here; the message says why.
  bool InsertPart(std::string& message);

  // The part list and every part's sub-storage. Loading without the list stream is a document
  // without parts; a name longer than 32 bytes or a cut stream fails.
  bool LoadOlePartList(TOcStorage& root);
  bool SaveOlePartList(TOcStorage& root) const;

  int PartCounter = 0;

 private:
  std::vector<std::shared_ptr<TOcPart>> parts_;
};

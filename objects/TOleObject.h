// An object of another program embedded in the label (307). The label stream holds only the
// part's name; the object is linked to its part of the document by that name. Copies of an object
// (undo entries, clipboard copies) share the part through one counted holder.
#pragma once

#include <memory>
#include <string>
#include "variables/TLabelCore.h"
#include "objects/TObject.h"
#include "platform/ole/TOcDocument.h"

// The holder that the objects showing one part share; the last one to go closes the part.
class TkadroPart {
 public:
  TkadroPart() = default;
  ~TkadroPart();
  TkadroPart(const TkadroPart&) = delete;
  TkadroPart& operator=(const TkadroPart&) = delete;

  std::shared_ptr<TOcPart> Part;
  int32_t UseCount = 0;
};

// The parts of a document as the label links its objects to them.
// What a document offers the label of its OLE parts: the names of the parts in order.
class TOcPartCollection {
 public:
  virtual ~TOcPartCollection() = default;
  virtual int Count() const = 0;
  virtual TOcPart* Part(int index) const = 0;
  virtual std::string PartName(int index) const = 0;
};

class TDocumentParts : public TOcPartCollection {
 public:
  explicit TDocumentParts(TOcDocument& document) : Document(document) {}
  int Count() const override { return Document.Count(); }
  TOcPart* Part(int index) const override { return Document.Part(index); }
  std::string PartName(int index) const override { return Document.Part(index)->GetName(); }
  TOcDocument& Document;
};

// Part units are 0.1 mm, label units 0.01 mm; both conversions truncate toward zero in 32 bits.
inline int32_t PartToLabel(int32_t v) { return v * 1000 / 100; }
inline int32_t LabelToPart(int32_t v) { return v * 100 / 1000; }

class TOleObject : public TObject {
 public:
  TOleObject(TLabelCore* label, uint32_t id);
  // Shares the holder of the object it copies.
  TOleObject(const TOleObject& other);
  ~TOleObject() override;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TOleObject>(*this); }
  void Paint(TDC& dc, const RECT& clip) override;
  void GetStatusText(std::string& text) override;
  void Select(bool flag) override;
  void MoveBy(POINT offset) override;
  void AdjustDrag(POINT& delta) override;
  void RecalcContents() override;
  void RecalcLayout() override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;
  void Save(TIO& io, bool defaultsOnly) override;
  int Print(TDC& dc, const RECT& rect, int plane) override;

  // Binds a part (raises TXOwl 10009 for none); a shared holder is given up for a new one.
  void AttachPart(TOcPart* part);
  // The object's rectangle from the part's position and size.
  void TakePartRect();
  // The part's position and size from the object's rectangle.
  void GivePartRect();
  // Double-click or the edit command: no server runs here, so this answers the message.
  bool Activate(std::string& message);
  TOcPart* GetPart() const { return PartHolder != nullptr ? PartHolder->Part.get() : nullptr; }

  int32_t PartFound = 0;
  std::string PartName;
  TkadroPart* PartHolder = nullptr;
  RECT SavedPartRect{0, 0, 0, 0};
  bool EmptyPart = false;

 private:
  void ReleaseHolder();
};

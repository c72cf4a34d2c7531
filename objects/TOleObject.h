// An object of another program embedded in the label (307). The label stream holds only the
// part's name; the object is linked to its part of the document by that name.
#pragma once

#include <string>

#include "objects/TObject.h"

class TOcPart;

class TOleObject : public TObject {
 public:
  TOleObject(TLabel* label, uint32_t id);
  TOleObject(const TOleObject& other) = default;

  std::unique_ptr<TObject> Clone() override { return std::make_unique<TOleObject>(*this); }
  // Binds the embedded part; the part's rectangle then follows the object's.
  void AttachPart(TOcPart* part);
  // The object's rectangle handed to the part (object units divided by 10).
  RECT GivePartRect() const;
  // The record: the object's own, then the name of its part.
  void Save(TIO& io, bool defaultsOnly) override;
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override;

  std::string PartName;
  TOcPart* Part = nullptr;
  int PartFound = 0;
  bool EmptyPart = false;
};

// The anchor of a label object: per axis not anchored, anchored to an edge of the label, or to
// an edge of a named object of the same label, at a signed distance from that edge.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/WinTypes.h"
#include "platform/utility/TUnit.h"

class TIO;
class TLabelCore;
class TObject;

enum AnchorMode : uint32_t { AnchorNone = 0, AnchorToLabel = 1, AnchorToObject = 2 };
enum AnchorEdge : uint32_t { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 3, EdgeBottom = 4 };

class TObjectAnchor {
 public:
  TObjectAnchor(TLabelCore* label, TObject* owner);
  TObjectAnchor(const TObjectAnchor& other) = delete;
  // Copies the settings and keeps its own owner and label.
  TObjectAnchor& operator=(const TObjectAnchor& other);

  // The stored form in sub-stream 34; a read that fails leaves the whole anchor at defaults.
  void Load(TIO& io);
  void Save(TIO& io) const;

  bool IsActive() const { return HMode == AnchorToLabel || HMode == AnchorToObject ||
                                 VMode == AnchorToLabel || VMode == AnchorToObject; }
  bool HasLabelTarget() const { return HMode == AnchorToLabel || VMode == AnchorToLabel; }
  bool HasObjectTarget() const { return HMode == AnchorToObject || VMode == AnchorToObject; }
  TObject* GetTargetX() const;
  TObject* GetTargetY() const;

  // Whether the owner may be placed now in a pass of the label: no object target it names is
  // still waiting to be placed.
  bool CheckTarget() const;
  // Moves the owner to where the anchor puts it.
  void Reposition();
  // Takes the offsets again from the owner's present place.
  void Update();
  // Whether the owner keeps to the far end of a label whose length follows its content.
  bool IsAnchoredToLabelEnd() const;
  // Exchanges the axes after the label was turned by the given quarter turns (1 or 3).
  void SwapAxes(int quarterTurns);

  void SetupUnits();
  void ConvertUnits(int unit);
  void ResetUnitResolution();
  void ChangeUnitResolution();

  // Back to not anchored, with zero offsets in the label's unit.
  void Reset();

  // One axis' coordinate for an edge of a target rectangle (target null: the label).
  long EdgeCoordinate(uint32_t edge, long present, const RECT& targetRect, long offset,
                      TObject* target) const;

  uint32_t HMode = AnchorNone;
  uint32_t VMode = AnchorNone;
  std::string HTarget;
  std::string VTarget;
  uint32_t HEdge = 0;
  uint32_t VEdge = 0;
  TUnit HOffset;
  TUnit VOffset;
  int32_t HOffsetLogical = 0;
  int32_t VOffsetLogical = 0;
  TObject* Owner;
  TLabelCore* Label;

 private:
  RECT LabelRect() const;
  bool ChainReachesLabelEnd(const TObject* object, int depth) const;
};

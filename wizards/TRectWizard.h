// The rectangle and ellipse wizards. Finishing one makes the new object's settings the defaults
// of its kind, in its default-object file and in its defaults block.
#pragma once

#include "objects/TObjectDefaults.h"

class TRectWizard {
 public:
  // Finishing the wizard: the rectangle's settings become the defaults of its kind ("DR.DOB").
  void Finish(TObject& rectangle) { SaveObjectDefaults(rectangle); }
};

class TEllipseWizard {
 public:
  // Finishing the wizard: the ellipse's settings become the defaults of its kind ("DE.DOB").
  void Finish(TObject& ellipse) { SaveObjectDefaults(ellipse); }
};

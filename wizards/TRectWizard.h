// The rectangle and ellipse wizards. Their pages come with the object wizards; what the object
// model relies on is their finish: the new object's settings become the kind's defaults, in its
// default-object file and in its defaults block.
#pragma once

#include <string>

class TObject;

// Saves an object in the defaults-only form into the kind's block (made when missing) and into
// its default-object file in the settings folder; a file that cannot be written is skipped.
void SaveObjectDefaults(TObject& object);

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

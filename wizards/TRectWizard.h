// The rectangle and ellipse wizards: one page each that edits a shape's line thickness (and a
// rectangle's corner radius), checks the shape against what the label printer's driver draws
// itself, and on Finish writes the shape and makes its settings the defaults of its kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/utility/TUnit.h"
#include "platform/utility/TWizzard.h"

class TCheckBox;
class TGroupBox;
class TStatic;
class TUnitEdit;
class TRectangle;

// The transfer records: one static record per wizard, so the values survive from one run to
// the next.
struct TRectWizardXfer {
  TUnit ThicknessX;      // 110
  TUnit ThicknessY;      // 111
  TUnit RoundThickness;  // 801
  TUnit Radius;          // 802
  uint16_t Rounded = 0;     // 800
  uint16_t AsGraphics = 0;  // 805
};

struct TEllipseWizardXfer {
  TUnit Thickness;          // 801
  uint16_t AsGraphics = 0;  // 805
};

class TRectWizard : public TWizzard {
 public:
  static constexpr int ThicknessXId = 110, ThicknessYId = 111, RoundedId = 800, RoundThicknessId = 801,
                       RadiusId = 802, GraphicsId = 805, GroupId = 112, FirstCaptionId = 806, SecondCaptionId = 807;
  // The wizard's bit in the preference WizardUsage.
  static constexpr int ShowModeBit = 8;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1541;

  TRectWizard(TWindow* parent, TRectangle* rectangle, TModule* module);
  ~TRectWizard() override;

  static TRectWizardXfer& Buffer();

  // Whether the rectangle may be accepted as it stands in the controls; interactive asks the
  // user when the driver cannot draw it as a box. The text of the last check's problems goes to
  // `message` when given.
  bool CheckDriverLimits(bool interactive, std::string* message = nullptr);
  void UpdateGraphicsCheck();

  bool CanClose() override;
  bool CanGoNext() override { return false; }
  void CBShowModeClicked() override;

  TUnitEdit* ThicknessXEdit() const { return thicknessX_; }
  TUnitEdit* ThicknessYEdit() const { return thicknessY_; }
  TUnitEdit* RoundThicknessEdit() const { return roundThickness_; }
  TUnitEdit* RadiusEdit() const { return radius_; }
  TCheckBox* RoundedBox() const { return rounded_; }
  TCheckBox* GraphicsBox() const { return graphics_; }

  void ThicknessXChanged();
  void ThicknessYChanged();
  void RoundThicknessChanged();
  void RadiusChanged();
  void CBRoundedClicked();
  void CBGraphicsClicked();

 protected:
  void SetupWindow() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetField(TUnit& field, long logical, bool horizontal);
  void ClampThickness(TUnit& value, bool horizontal, long across);

  TRectangle* rectangle_;
  bool userChoseGraphics_ = false;
  TUnitEdit* thicknessX_;
  TUnitEdit* thicknessY_;
  TUnitEdit* roundThickness_;
  TUnitEdit* radius_;
  TCheckBox* rounded_;
  TCheckBox* graphics_;
  TGroupBox* group_;
  TStatic* firstCaption_;
  TStatic* secondCaption_;

  DECLARE_RESPONSE_TABLE(TRectWizard);
};

class TEllipseWizard : public TWizzard {
 public:
  static constexpr int ThicknessId = 801, GraphicsId = 805;
  static constexpr int ShowModeBit = 16;
  // The picture beside the pages.
  static constexpr unsigned PictureId = 1542;

  TEllipseWizard(TWindow* parent, TRectangle* ellipse, TModule* module);
  ~TEllipseWizard() override;

  static TEllipseWizardXfer& Buffer();

  bool CheckDriverLimits(bool interactive, std::string* message = nullptr);
  void UpdateGraphicsCheck();

  bool CanClose() override;
  bool CanGoNext() override { return false; }
  void CBShowModeClicked() override;

  TUnitEdit* ThicknessEdit() const { return thickness_; }
  TCheckBox* GraphicsBox() const { return graphics_; }

  void ThicknessChanged();
  void CBGraphicsClicked();

 protected:
  void SetupWindow() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  TRectangle* ellipse_;
  bool userChoseGraphics_ = false;
  TUnitEdit* thickness_;
  TCheckBox* graphics_;

  DECLARE_RESPONSE_TABLE(TEllipseWizard);
};

// The properties command of a rectangle or an ellipse: runs its wizard modally; IDOK when the
// shape was changed.
int RunRectWizard(TWindow* parent, TRectangle* rectangle, TModule* module);
int RunEllipseWizard(TWindow* parent, TRectangle* ellipse, TModule* module);

// Makes the label's properties command and its rectangle and ellipse tools run these wizards,
// keeping the label's other editors as they are.
void InstallShapeWizardHooks();

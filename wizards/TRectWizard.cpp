/*
 * Runs two one-page wizards that edit a box or an ellipse through static transfer records.
 * SetupWindow fills the record from the shape and sends it to the controls; each later change
 * reads the controls back, clamps the value and repeats the silent driver check, which sets or
 * frees the graphics box. The shape itself is written in CanClose, after the base class and the
 * interactive check have agreed. userChoseGraphics_ keeps the user's own choice apart from a tick
 * the driver check forced. The hooks at the end connect both wizards to the label editor.
 */
#include "wizards/TRectWizard.h"

#include <algorithm>

#include "label/TLabel.h"
#include "label/TLabelEditorHooks.h"
#include "objects/TObjectDefaults.h"
#include "objects/TRectangle.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TControl.h"
#include "platform/utility/DeviceScale.h"
#include "platform/utility/TUnitEdit.h"
#include "services/StringResources.h"
#include "wizards/WizardShowMode.h"
#include "services/MessageIds.h"

namespace {

constexpr unsigned kShapeHelpRect = 66, kShapeHelpEllipse = 87;
constexpr unsigned kShapeTitle = 7541;
constexpr unsigned kProblemsHead = 9001, kProblemsCaption = 9019;
// The largest value the thickness edits take, in printer dots.
constexpr double kMaxThicknessDots = 99999999.0;

int16_t ShapeCapsWord(const uint8_t* caps, size_t size, size_t at) {
  // A field that would reach past the table reads as 0.
  if (at + 2 > size) return 0;
  // Low byte first and signed: the bytes 0x2C, 0x01 give 300, and 0xFF, 0xFF give -1.
  return static_cast<int16_t>(caps[at] | (caps[at + 1] << 8));
}

// Driver dots in logical units at the label's printer resolution.
long ShapeDotsToLogical(const TLabel* label, int dots, bool horizontal) {
  // Without a label there is no printer scale, so the dots pass through unconverted.
  if (label == nullptr) return dots;
  return ToLogical(label->PrinterScale, dots, horizontal);
}

int ShapeUnitOf(const TLabel* label) { return label ? label->GetUnit() : TUnit::Mm; }
int ShapeResOf(const TLabel* label, bool horizontal) {
  if (label == nullptr) return 0;
  return horizontal ? label->GetResX() : label->GetResY();
}

void AddShapeProblem(std::string& message, unsigned id) { message += " - " + LoadResString(id) + "\n"; }

// The silent and interactive answers shared by both shapes: the user is asked only when the
// driver cannot draw the shape and printing as graphics was not the user's own choice.
bool AnswerShapeCheck(bool problem, bool interactive, bool graphicsChecked, bool userChoseGraphics,
                      const std::string& message, HWND owner) {
  // A silent call reports just whether the driver can draw the shape; the graphics box and the
  // user's choice play no part.
  if (!interactive) return !problem;
  // A ticked box that was not the user's choice leads to the question even when no problem is
  // left. A choice of graphics by the user skips it even with problems.
  if ((!problem && !graphicsChecked) || userChoseGraphics) return true;
  return kadro::platform::MessageBox(owner, message, LoadResString(kProblemsCaption), MB_YESNO | MB_ICONQUESTION) ==
         IDYES;
}

// False for a shape without a label as well. SetupWindow then treats graphics as the user's
// choice, so the interactive check asks nothing until a click changes that.
bool ShapeDriverIsOurs(TRectangle* shape) { return shape->Label && shape->Label->GetVisor().HasDriverData(); }


// A shape the printer cannot draw prints as graphics: the box is forced on and locked; otherwise
// it is free again and off unless the user chose it.
void ShowGraphicsCheck(TCheckBox& box, bool printerDraws, bool userChoseGraphics) {
  // The user's choice comes in as a separate flag because a forced tick looks just like a chosen
  // one. When the shape becomes drawable again, the flag tells which ticks to take away.
  if (!printerDraws) {
    box.Check();
    box.EnableWindow(false);
  } else {
    if (!userChoseGraphics) box.Uncheck();
    box.EnableWindow(true);
  }
}

}  // namespace

// --- Rectangle ---

DEFINE_RESPONSE_TABLE1(TRectWizard, TWizzard)
EV_CHILD_NOTIFY(TRectWizard::RoundedId, BN_CLICKED, CBRoundedClicked),
EV_CHILD_NOTIFY(TRectWizard::GraphicsId, BN_CLICKED, CBGraphicsClicked),
END_RESPONSE_TABLE;

TRectWizardXfer& TRectWizard::Buffer() {
  // The edits hold pointers into this one record, so it has to outlive every wizard, and two
  // rectangle wizards open at once would share their values.
  static TRectWizardXfer buffer;
  return buffer;
}

TRectWizard::TRectWizard(TWindow* parent, TRectangle* rectangle, TModule* module)
    : TWizzard(parent, TWizzardCategory{"IDSEC_RECTGENERAL", kShapeTitle}, TWizzardSection{1494, 1495}, PictureId,
               FrameTemplate, module, 0),
      rectangle_(rectangle) {
  TLabel* label = AsLabel(rectangle_->Label);
  // One printer dot scaled by 0.001 from logical units: a dot of 8 logical units gives 0.008. The
  // same factor turns the maximum in dots into the edit's range.
  const double dotCm = ShapeDotsToLogical(label, 1, true) * 0.001;
  thicknessX_ = new TUnitEdit(this, ThicknessXId);
  thicknessX_->SetRange(dotCm, kMaxThicknessDots * dotCm);
  thicknessY_ = new TUnitEdit(this, ThicknessYId);
  thicknessY_->SetRange(dotCm, kMaxThicknessDots * dotCm);
  // These two edits get no range here; RoundThicknessChanged and RadiusChanged limit them against
  // the shape's current size.
  roundThickness_ = new TUnitEdit(this, RoundThicknessId);
  radius_ = new TUnitEdit(this, RadiusId);
  rounded_ = new TCheckBox(this, RoundedId);
  graphics_ = new TCheckBox(this, GraphicsId);
  group_ = new TGroupBox(this, GroupId, std::string());
  firstCaption_ = new TStatic(this, FirstCaptionId);
  secondCaption_ = new TStatic(this, SecondCaptionId);
  TRectWizardXfer& b = Buffer();
  // Each control is tied to its own field of the record, so a single TransferData call moves the
  // whole page in either direction.
  thicknessX_->SetTransferBuffer(&b.ThicknessX);
  thicknessY_->SetTransferBuffer(&b.ThicknessY);
  roundThickness_->SetTransferBuffer(&b.RoundThickness);
  radius_->SetTransferBuffer(&b.Radius);
  rounded_->SetTransferBuffer(&b.Rounded);
  graphics_->SetTransferBuffer(&b.AsGraphics);
  SetHelpContext(kShapeHelpRect);
  ApplyWizardShowMode(*this, ShowModeBit);
}

TRectWizard::~TRectWizard() = default;

void TRectWizard::SetupWindow() {
  TWizzard::SetupWindow();
  TRectWizardXfer& b = Buffer();
  TRectangle& r = *rectangle_;
  b.Rounded = r.IsRounded ? BF_CHECKED : BF_UNCHECKED;
  if (r.IsRounded) {
    // All three thickness fields start from the pen width, so unticking the rounded box shows the
    // same line thickness in both square-box fields.
    b.RoundThickness = b.ThicknessX = b.ThicknessY = r.PenWidthUnit;
    b.Radius = r.RadiusUnit;
    // The shape keeps the diameter of its corners; the page shows the radius.
    b.Radius.SetIntValue(r.RadiusUnit.GetIntValue() / 2);
  } else {
    // The hidden pair is filled too: after ticking the rounded box, the thickness starts at the X
    // value and the radius at the Y value.
    b.ThicknessX = b.RoundThickness = r.ThicknessXUnit;
    b.ThicknessY = b.Radius = r.ThicknessYUnit;
  }
  b.AsGraphics = r.PrintAsGraphics ? BF_CHECKED : BF_UNCHECKED;
  SetCaption(LoadResString(Msg::Rectangle));
  // This has to come before CBRoundedClicked, which reads the rounded box and, through the driver
  // check, copies the controls back into the record. Without it, the values just loaded would be
  // overwritten by what the controls held.
  TransferData(TTransferDirection::Set);
  CBRoundedClicked();
  ChangeProperty();
  UpdateGraphicsCheck();
  // The flag is still false during the update above, so a drawable shape had its box unticked
  // there; the stored setting is put back here.
  if (r.PrintAsGraphics) graphics_->Check();
  // Set last, once the box shows the shape's setting. Without driver data the flag is true, and
  // later updates leave a tick alone.
  userChoseGraphics_ = ShapeDriverIsOurs(rectangle_) ? r.PrintAsGraphics : true;
}

LRESULT TRectWizard::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The unit edits tell their parent when they were left with a value.
  if (msg == TUnitEdit::UnitChangedMessage) {
    // The base class handles the message first and its result is returned; the clamping afterwards
    // does not alter the answer.
    const LRESULT result = TWizzard::HandleMessage(msg, wParam, lParam);
    switch (static_cast<int>(wParam)) {
      case ThicknessXId: ThicknessXChanged(); break;
      case ThicknessYId: ThicknessYChanged(); break;
      case RoundThicknessId: RoundThicknessChanged(); break;
      case RadiusId: RadiusChanged(); break;
      default: break;
    }
    return result;
  }
  return TWizzard::HandleMessage(msg, wParam, lParam);
}

void TRectWizard::SetField(TUnit& field, long logical, bool horizontal) {
  field.Setup(ShapeUnitOf(AsLabel(rectangle_->Label)), logical, ShapeResOf(AsLabel(rectangle_->Label), horizontal));
  // Sends the whole record, not just this field. Callers therefore read the controls first, or
  // newer entries in the other edits would be replaced by old values.
  TransferData(TTransferDirection::Set);
}

// A frame line is at least one printer dot and at most half the side it runs across.
void TRectWizard::ClampThickness(TUnit& v, bool horizontal, long across) {
  TransferData(TTransferDirection::Get);
  const long dot = ShapeDotsToLogical(AsLabel(rectangle_->Label), 1, horizontal);
  if (v.GetIntValue() < dot) SetField(v, dot, horizontal);
  // Tested after the lower limit, so it wins on a very thin shape: with a dot of 8 and a side of
  // 10, an entry of 3 is raised to 8 and then cut to 5.
  if (v.GetIntValue() > across / 2) SetField(v, across / 2, horizontal);
  UpdateGraphicsCheck();
}

// The X thickness belongs to the horizontal lines, which stack along the height: a box 1000 high
// allows up to 500.
void TRectWizard::ThicknessXChanged() { ClampThickness(Buffer().ThicknessX, true, rectangle_->Height()); }

// The vertical lines stand side by side along the width, so half of that is their limit.
void TRectWizard::ThicknessYChanged() { ClampThickness(Buffer().ThicknessY, false, rectangle_->Width()); }

void TRectWizard::RoundThicknessChanged() {
  TransferData(TTransferDirection::Get);
  TUnit& v = Buffer().RoundThickness;
  const long dot = ShapeDotsToLogical(AsLabel(rectangle_->Label), 1, false);
  const long w = rectangle_->Width(), h = rectangle_->Height();
  if (v.GetIntValue() < dot) SetField(v, dot, true);
  // One thickness serves all four sides, so the shorter side decides: in a box of 400 by 300, an
  // entry of 180 becomes 150.
  if (v.GetIntValue() > h / 2 || v.GetIntValue() > w / 2) SetField(v, std::min(w, h) / 2, true);
  UpdateGraphicsCheck();
}

void TRectWizard::RadiusChanged() {
  TransferData(TTransferDirection::Get);
  TUnit& v = Buffer().Radius;
  const long w = rectangle_->Width(), h = rectangle_->Height();
  // Only the upper end is corrected. A radius below the driver's minimum stays as entered and
  // shows up as a problem in CheckDriverLimits instead.
  if (v.GetIntValue() > h / 2 || v.GetIntValue() > w / 2) SetField(v, std::min(w, h) / 2, true);
  UpdateGraphicsCheck();
}

void TRectWizard::CBRoundedClicked() {
  // Hiding all four first means either state of the rounded box ends with exactly one pair
  // visible.
  for (TUnitEdit* e : {thicknessX_, thicknessY_, roundThickness_, radius_}) e->ShowWindow(SW_HIDE);
  const bool rounded = rounded_->GetCheck() == BF_CHECKED;
  group_->SetCaption(LoadResString(rounded ? Msg::SettingsCaption : Msg::BoxCaption));
  firstCaption_->SetText(LoadResString(rounded ? Msg::LineThicknessCaption : Msg::HorizontalLinesCaption));
  secondCaption_->SetText(LoadResString(rounded ? Msg::CornerRadiusCaption : Msg::VerticalLinesCaption));
  (rounded ? roundThickness_ : thicknessX_)->ShowWindow(SW_SHOW);
  (rounded ? radius_ : thicknessY_)->ShowWindow(SW_SHOW);
  // The switch changes which limits apply, so the graphics box is judged again.
  UpdateGraphicsCheck();
}

// The flag is taken from the box after a click; ticks made by ShowGraphicsCheck do not set it.
void TRectWizard::CBGraphicsClicked() { userChoseGraphics_ = graphics_->GetCheck() == BF_CHECKED; }

bool TRectWizard::CheckDriverLimits(bool interactive, std::string* out) {
  // The check judges what the controls show now, not what the shape holds; just the width and
  // height come from the shape.
  TransferData(TTransferDirection::Get);
  const TRectWizardXfer& b = Buffer();
  TLabel* label = AsLabel(rectangle_->Label);
  // Without a label the table stays zero, so all maxima and the level are 0 and a shape of
  // positive size counts as not drawable.
  std::array<uint8_t, 32> caps{};
  if (label) caps = label->GetVisor().GetBoxCaps();
  auto word = [&](size_t at) { return ShapeCapsWord(caps.data(), caps.size(), at); };
  auto lx = [&](size_t at) { return ShapeDotsToLogical(label, word(at), true); };
  auto ly = [&](size_t at) { return ShapeDotsToLogical(label, word(at), false); };
  const long w = rectangle_->Width(), h = rectangle_->Height();
  const int level = word(DriverShapeCaps::Level);
  const bool rounded = rounded_->GetCheck() == BF_CHECKED;
  std::string message = LoadResString(kProblemsHead) + "\n";
  bool problem = false;
  // Checking goes on after a failure, so the message lists all the problems found and not just the
  // first.
  auto fail = [&](unsigned id) {
    AddShapeProblem(message, id);
    problem = true;
  };
  if (w < lx(DriverShapeCaps::MinWidth) || w > lx(DriverShapeCaps::MaxWidth)) fail(9002);
  if (h < lx(DriverShapeCaps::MinHeight) || h > lx(DriverShapeCaps::MaxHeight)) fail(9003);
  if (level < 1) fail(9020);
  // Level 1 covers square corners alone. A rounded box at level 0 gets both this problem and the
  // one above.
  if (level <= 1 && rounded) fail(9010);
  // Only the visible pair of fields is tested; values left in the hidden pair cannot cause a
  // problem.
  if (rounded) {
    if (b.RoundThickness.GetIntValue() > lx(DriverShapeCaps::BoxMaxThicknessX)) fail(9004);
    const long radius = b.Radius.GetIntValue();
    if (radius < lx(DriverShapeCaps::BoxMinRadius) || radius > lx(DriverShapeCaps::BoxMaxRadius)) fail(9007);
  } else {
    if (b.ThicknessX.GetIntValue() > lx(DriverShapeCaps::BoxMaxThicknessX)) fail(9005);
    if (b.ThicknessY.GetIntValue() > ly(DriverShapeCaps::BoxMaxThicknessY)) fail(9006);
  }
  // Handed out before the question is asked. With no problem it still holds the heading line.
  if (out) *out = message;
  return AnswerShapeCheck(problem, interactive, graphics_->GetCheck() == BF_CHECKED, userChoseGraphics_, message,
                          GetHandle());
}

// The silent check returns true when the driver can draw the shape, which is what printerDraws
// expects.
void TRectWizard::UpdateGraphicsCheck() { ShowGraphicsCheck(*graphics_, CheckDriverLimits(false), userChoseGraphics_); }

bool TRectWizard::CanClose() {
  TransferData(TTransferDirection::Get);
  if (!TWizzard::CanClose()) return false;
  // The last step that can refuse. The shape is not touched above it, so a No leaves the rectangle
  // as it was.
  if (!CheckDriverLimits(true)) return false;
  TRectWizardXfer& b = Buffer();
  TRectangle& r = *rectangle_;
  r.IsRounded = b.Rounded != 0;
  if (rounded_->GetCheck() == BF_CHECKED) {
    r.PenWidthUnit = b.RoundThickness;
    // Reverses the halving in SetupWindow: a radius of 200 on the page is stored as a diameter of
    // 400.
    const long diameter = 2 * b.Radius.GetIntValue();
    r.RadiusUnit.SetIntValue(diameter);
    r.PenWidth = static_cast<int32_t>(b.RoundThickness.GetIntValue());
    r.Radius = static_cast<int32_t>(diameter);
    // A rounded box has one thickness: both square-box fields take it, in their own units.
    b.ThicknessX.SetIntValue(b.RoundThickness.GetIntValue());
    b.ThicknessY.SetIntValue(b.RoundThickness.GetIntValue());
  } else {
    // Only the plain number is cleared; RadiusUnit and the pen width keep their previous values.
    r.Radius = 0;
  }
  // Has to follow the branch above, which for a rounded box has just replaced both record fields
  // with the single thickness.
  r.ThicknessXUnit = b.ThicknessX;
  r.ThicknessYUnit = b.ThicknessY;
  r.ThicknessX = static_cast<int32_t>(b.ThicknessX.GetIntValue());
  r.ThicknessY = static_cast<int32_t>(b.ThicknessY.GetIntValue());
  r.PrintAsGraphics = b.AsGraphics != 0;
  // Comes last so that the defaults are taken from the finished shape.
  SaveObjectDefaults(r);
  return true;
}

// The same bit goes to ApplyWizardShowMode in the constructor, so the stored mode is the one the
// next run reads.
void TRectWizard::CBShowModeClicked() { StoreWizardShowMode(*this, ShowModeBit); }

// --- Ellipse ---

DEFINE_RESPONSE_TABLE1(TEllipseWizard, TWizzard)
EV_CHILD_NOTIFY(TEllipseWizard::GraphicsId, BN_CLICKED, CBGraphicsClicked),
END_RESPONSE_TABLE;

TEllipseWizardXfer& TEllipseWizard::Buffer() {
  static TEllipseWizardXfer buffer;
  return buffer;
}

TEllipseWizard::TEllipseWizard(TWindow* parent, TRectangle* ellipse, TModule* module)
    : TWizzard(parent, TWizzardCategory{"IDSEC_ELLIPSEGENERAL", kShapeTitle}, TWizzardSection{1498, 1499}, PictureId,
               FrameTemplate, module, 0),
      ellipse_(ellipse) {
  thickness_ = new TUnitEdit(this, ThicknessId);
  const double dotCm = ShapeDotsToLogical(AsLabel(ellipse_->Label), 1, true) * 0.001;
  // The upper limit is fixed when the wizard is built. Half the shorter side is an integer
  // division: 1001 by 601 gives 300, and so 0.3.
  thickness_->SetRange(dotCm, std::min(ellipse_->Width(), ellipse_->Height()) / 2 * 0.001);
  graphics_ = new TCheckBox(this, GraphicsId);
  thickness_->SetTransferBuffer(&Buffer().Thickness);
  graphics_->SetTransferBuffer(&Buffer().AsGraphics);
  SetHelpContext(kShapeHelpEllipse);
  ApplyWizardShowMode(*this, ShowModeBit);
}

TEllipseWizard::~TEllipseWizard() = default;

void TEllipseWizard::SetupWindow() {
  TWizzard::SetupWindow();
  TEllipseWizardXfer& b = Buffer();
  b.Thickness = ellipse_->PenWidthUnit;
  b.AsGraphics = ellipse_->PrintAsGraphics ? BF_CHECKED : BF_UNCHECKED;
  SetCaption(LoadResString(Msg::Ellipse));
  // Comes before UpdateGraphicsCheck, whose driver check reads the controls back into the record.
  TransferData(TTransferDirection::Set);
  ChangeProperty();
  UpdateGraphicsCheck();
  // UpdateGraphicsCheck runs with the flag still false and unticks the box for a drawable ellipse,
  // so the stored setting is restored before the flag is set.
  if (ellipse_->PrintAsGraphics) graphics_->Check();
  userChoseGraphics_ = ShapeDriverIsOurs(ellipse_) ? ellipse_->PrintAsGraphics : true;
}

LRESULT TEllipseWizard::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == TUnitEdit::UnitChangedMessage) {
    const LRESULT result = TWizzard::HandleMessage(msg, wParam, lParam);
    if (static_cast<int>(wParam) == ThicknessId) ThicknessChanged();
    return result;
  }
  return TWizzard::HandleMessage(msg, wParam, lParam);
}

void TEllipseWizard::ThicknessChanged() {
  TransferData(TTransferDirection::Get);
  TUnit& v = Buffer().Thickness;
  TLabel* label = AsLabel(ellipse_->Label);
  const long dot = ShapeDotsToLogical(label, 1, false);
  const long w = ellipse_->Width(), h = ellipse_->Height();
  // Writes the record and sends it to the controls at once, so the edit shows the corrected value.
  // The controls were read at the top of the method, which keeps the graphics box current.
  auto set = [&](long logical) {
    v.Setup(ShapeUnitOf(label), logical, ShapeResOf(label, true));
    TransferData(TTransferDirection::Set);
  };
  if (v.GetIntValue() < dot) set(dot);
  // As the later test, the upper limit wins over the one-dot minimum. An ellipse of 400 by 300
  // cuts an entry of 200 to 150.
  if (v.GetIntValue() > h / 2 || v.GetIntValue() > w / 2) set(std::min(w, h) / 2);
  UpdateGraphicsCheck();
}

void TEllipseWizard::CBGraphicsClicked() { userChoseGraphics_ = graphics_->GetCheck() == BF_CHECKED; }

bool TEllipseWizard::CheckDriverLimits(bool interactive, std::string* out) {
  TransferData(TTransferDirection::Get);
  TLabel* label = AsLabel(ellipse_->Label);
  std::array<uint8_t, 24> caps{};
  // A missing label leaves zeros, which fail the level test below and the size tests for a
  // positive size.
  if (label) caps = label->GetVisor().GetEllipseCaps();
  auto word = [&](size_t at) { return ShapeCapsWord(caps.data(), caps.size(), at); };
  auto lx = [&](size_t at) { return ShapeDotsToLogical(label, word(at), true); };
  const long w = ellipse_->Width(), h = ellipse_->Height();
  const int level = word(DriverShapeCaps::Level);
  std::string message = LoadResString(kProblemsHead) + "\n";
  bool problem = false;
  auto fail = [&](unsigned id) {
    AddShapeProblem(message, id);
    problem = true;
  };
  if (w < lx(DriverShapeCaps::MinWidth) || w > lx(DriverShapeCaps::MaxWidth)) fail(9002);
  if (h < lx(DriverShapeCaps::MinHeight) || h > lx(DriverShapeCaps::MaxHeight)) fail(9003);
  // Level 1 draws circles only: 300 by 300 passes and 300 by 200 fails. Level 2 and above accept
  // both, and below 1 nothing passes.
  if ((level == 1 && w != h) || level < 1) fail(9012);
  if (Buffer().Thickness.GetIntValue() > lx(DriverShapeCaps::EllipseMaxPen)) fail(9004);
  if (out) *out = message;
  return AnswerShapeCheck(problem, interactive, graphics_->GetCheck() == BF_CHECKED, userChoseGraphics_, message,
                          GetHandle());
}

void TEllipseWizard::UpdateGraphicsCheck() { ShowGraphicsCheck(*graphics_, CheckDriverLimits(false), userChoseGraphics_); }

bool TEllipseWizard::CanClose() {
  TransferData(TTransferDirection::Get);
  if (!TWizzard::CanClose()) return false;
  // Until this has agreed, the ellipse is unchanged; a No keeps the wizard open with the entries
  // still in the controls.
  if (!CheckDriverLimits(true)) return false;
  const TEllipseWizardXfer& b = Buffer();
  ellipse_->PenWidthUnit = b.Thickness;
  // The pen width is stored twice, as a value with its unit and as a plain number, and both have
  // to change together.
  ellipse_->PenWidth = static_cast<int32_t>(b.Thickness.GetIntValue());
  ellipse_->PrintAsGraphics = b.AsGraphics != 0;
  SaveObjectDefaults(*ellipse_);
  return true;
}

void TEllipseWizard::CBShowModeClicked() { StoreWizardShowMode(*this, ShowModeBit); }

// --- Launchers ---

int RunRectWizard(TWindow* parent, TRectangle* rectangle, TModule* module) {
  TRectWizard wizard(parent, rectangle, module);
  // Execute is modal, so the wizard on the stack and the shape it points to are needed just until
  // it returns.
  return wizard.Execute();
}

int RunEllipseWizard(TWindow* parent, TRectangle* ellipse, TModule* module) {
  TEllipseWizard wizard(parent, ellipse, module);
  return wizard.Execute();
}

void InstallShapeWizardHooks() {
  // Works on a copy of the current hooks and replaces two entries, so the other editors survive
  // when the set is stored again below.
  TLabelEditorHooks hooks = LabelEditorHooks();
  // Over the program's main window, with the language module's pages.
  const auto mainWindow = []() -> TWindow* {
    // The main window is looked up each time a wizard runs, not when the hooks are installed, so
    // the hooks may be installed before the window exists.
    TApplication* app = TApplication::Current();
    return app ? app->GetMainWindow() : nullptr;
  };
  hooks.RectWizard = [mainWindow](TLabel&, TObject& object) {
    auto* shape = dynamic_cast<TRectangle*>(&object);
    // An object of another class opens nothing and answers like a cancelled wizard.
    return shape ? RunRectWizard(mainWindow(), shape, nullptr) : IDCANCEL;
  };
  hooks.EllipseWizard = [mainWindow](TLabel&, TObject& object) {
    // Ellipses are TRectangle objects too, so the cast cannot tell the two shapes apart; the hook
    // that is called decides which wizard runs.
    auto* shape = dynamic_cast<TRectangle*>(&object);
    return shape ? RunEllipseWizard(mainWindow(), shape, nullptr) : IDCANCEL;
  };
  SetLabelEditorHooks(std::move(hooks));
}

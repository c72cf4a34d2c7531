// The stored record of a label object: the full form (label file, clipboard) and the
// defaults-only form (the kinds' defaults blocks and ".DOB" files). Items that later file
// versions added sit in numbered sub-streams, each read under its own guard so that a missing
// or short one gives its defaults; the main-stream items are gated by the label's version.
#include <cstring>
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "objects/LogicalBounds.h"
#include "objects/TObject.h"
#include "variables/TVar.h"

namespace {

constexpr int kRotateStream = 9;
constexpr int kPageStream = 2;
constexpr int kLockStream = 7;
constexpr int kCounterStream = 13;
constexpr int kSideStream = 20;
constexpr int kRfidTypeStream = 23;
constexpr int kRfidSubTypeStream = 25;
constexpr int kRfidRangeStream = 28;
constexpr int kPrinterVariableStream = 45;
constexpr int kMarkerStream = 49;
constexpr int kPrinterAlignmentStream = 53;
constexpr int kReservedBytes = 64;

int Version(const TLabelCore* label) { return label ? label->GetVersion() : 29; }
bool ProfileMode(const TLabelCore* label) { return label != nullptr && label->IsProfileMode(); }

}  // namespace

void TObject::Save(TIO& io, bool defaultsOnly) {
  const bool full = !defaultsOnly;
  const int version = Version(Label);
  io.WriteUInt(Kind, nullptr);
  if (full) {
    io.WriteInt(Status, nullptr);
    io.WriteLong(Rect.left, nullptr);
    io.WriteLong(Rect.top, nullptr);
    io.WriteLong(Rect.right, nullptr);
    io.WriteLong(Rect.bottom, nullptr);
    if (version >= 8) {
      io.WriteDouble(XUnit.GetValue(), nullptr);
      io.WriteDouble(YUnit.GetValue(), nullptr);
      io.WriteDouble(WidthUnit.GetValue(), nullptr);
      io.WriteDouble(HeightUnit.GetValue(), nullptr);
    }
  }
  const uint8_t color[4] = {GetRValue(Color), GetGValue(Color), GetBValue(Color), 0};
  io.WriteBytes(color, 4, nullptr);
  io.WriteInt(Rotation, nullptr);

  io.WriteSubStream(kRotateStream, [&] { io.WriteUChar(RotateFlag, nullptr); });

  if (full) {
    if (Format != nullptr) FormatID = FormatIdOf(Format);
    if (Format != nullptr)
      io.WriteUInt(static_cast<unsigned>(FormatID), nullptr);
    else
      io.WriteInt(0, nullptr);
    io.WriteInt(Variable != nullptr ? VariableIdOf(Variable) : 0, nullptr);
  }
  if (version >= 16) io.WriteInt(ZOrder, nullptr);

  io.WriteSubStream(kPageStream, [&] { io.WriteInt(PageNumber, nullptr); });

  io.WriteSubStream(kLockStream, [&] {
    io.WriteBool(bLocked, nullptr);
    io.WriteInt(AnchorPoint, nullptr);
    io.WriteString(Name, nullptr, true);
    io.WriteBool(ExtraFlag, nullptr);
    io.WriteInt(AnchorElementID, nullptr);
    if (!ProfileMode(Label)) {
      const uint8_t reserved[kReservedBytes] = {};
      io.WriteBytes(reserved, kReservedBytes, nullptr);
    }
  });

  io.WriteSubStream(kCounterStream, [&] { io.WriteBool(PrinterCounter, nullptr); });

  io.WriteSubStream(kSideStream, [&] {
    io.WriteInt(Side, nullptr);
    io.WriteInt(PlaneIndex, nullptr);
    io.WriteInt(RfidRole, nullptr);
  });

  io.WriteSubStream(kRfidTypeStream, [&] { io.WriteInt(RfidFieldType, nullptr); });
  io.WriteSubStream(kRfidSubTypeStream, [&] { io.WriteInt(RfidSubType, nullptr); });
  io.WriteSubStream(kRfidRangeStream, [&] {
    io.WriteInt(RfidStart, nullptr);
    io.WriteInt(RfidLength, nullptr);
    io.WriteInt(RfidExtra, nullptr);
  });

  Anchor.Save(io);

  io.WriteSubStream(kPrinterVariableStream, [&] { io.WriteBool(PrinterSideVariable, nullptr); });
  io.WriteSubStream(kMarkerStream, [&] { io.WriteBool(MarkerLine, nullptr); });
  io.WriteSubStream(kPrinterAlignmentStream, [&] { io.WriteInt(PrinterAlignment, nullptr); });
}

bool TObject::TakesNameOfVariable(const TVar* variable) const { return LinkedVariableKind(variable) != 7; }

void TObject::Load(TIO& io, bool defaultsOnly, bool keepNames) {
  const bool full = !defaultsOnly;
  const int version = Version(Label);

  // The kind; the label reader has read it itself for the text kinds of a full record.
  if (!(full && (Kind == KindText || Kind == KindCurvedText))) {
    unsigned kind = 0;
    io.ReadUInt(kind);
    Kind = kind;
  }

  // Status, rectangle and measurement values.
  if (full) {
    if (version >= 5) {
      int status = 0;
      io.ReadInt(status);
      Status = status;
    }
    long l = 0, t = 0, r = 0, b = 0;
    io.ReadLong(l);
    io.ReadLong(t);
    io.ReadLong(r);
    io.ReadLong(b);
    Rect = RECT{BoundedLogical(l), BoundedLogical(t), BoundedLogical(r), BoundedLogical(b)};
    if (version < 8) {
      SetupUnits();
    } else {
      double v[4] = {};
      for (double& d : v) io.ReadDouble(d);
      const int unit = Label ? Label->GetUnit() : UnitMm;
      const int resX = Label ? Label->GetResX() : 0;
      const int resY = Label ? Label->GetResY() : 0;
      XUnit = TUnit(unit, v[0], resX);
      YUnit = TUnit(unit, v[1], resY);
      WidthUnit = TUnit(unit, v[2], resX);
      HeightUnit = TUnit(unit, v[3], resY);
      UnitsDirty = v[0] == 0 || v[1] == 0 || v[2] == 0 || v[3] == 0;
    }
  }

  // Colour and rotation.
  uint8_t color[4] = {};
  io.ReadBytes(color, 4);
  Color = RGB(color[0], color[1], color[2]);
  int rotation = 0;
  io.ReadInt(rotation);
  // Turns past a whole one say nothing more, and the drawing scales the angle by up to 900.
  Rotation = rotation % 360;
  RotationTarget = Rotation;

  // Allowed turns.
  const uint8_t rotateFlagBefore = RotateFlag;
  if (!io.ReadSubStream(kRotateStream, [&] {
        unsigned char flag = 0;
        io.ReadUChar(flag);
        RotateFlag = flag;
      })) {
    // An older record held the angle in degrees.
    if (Rotation > 3) RotateFlag = 255;
  } else if (ProfileMode(Label) && RotateFlag == 0) {
    RotateFlag = rotateFlagBefore;
  }

  // Format and variable.
  if (full && version >= 3) {
    unsigned formatId = 0;
    io.ReadUInt(formatId);
    FormatID = static_cast<int32_t>(formatId);
    Format = FindLabelFormat(Label, FormatID);
    int variableId = 0;
    io.ReadInt(variableId);
    VariableID = variableId;
    Variable = FindLabelVariable(Label, variableId);
    if (Variable != nullptr) ++Variable->UseCount;
    if (Variable == nullptr && variableId >= 10000 && Label != nullptr)
      Label->UnresolvedVarLinks = true;
  }

  // Z-order.
  if (version >= 16) {
    int z = -1;
    io.ReadInt(z);
    ZOrder = z;
  } else {
    ZOrder = -1;
  }

  // Page.
  const int32_t pageBefore = PageNumber;
  if (!io.ReadSubStream(kPageStream, [&] {
        int page = 1;
        io.ReadInt(page);
        PageNumber = page;
      }))
    PageNumber = 1;
  if (PageNumber < 1) PageNumber = 1;
  if (defaultsOnly) PageNumber = pageBefore;

  // Lock, reference point, name and the reserved block.
  std::string nameRead;
  if (!io.ReadSubStream(kLockStream, [&] {
        bool locked = false, extra = false;
        int point = 0, element = -1;
        io.ReadBool(locked);
        io.ReadInt(point);
        io.ReadString(nameRead);
        io.ReadBool(extra);
        io.ReadInt(element);
        if (!ProfileMode(Label)) {
          uint8_t reserved[kReservedBytes];
          io.ReadBytes(reserved, kReservedBytes);
        }
        bLocked = locked;
        AnchorPoint = point;
        ExtraFlag = extra;
        AnchorElementID = element;
      })) {
    bLocked = false;
    AnchorPoint = 0;
    AnchorDefaulted = true;
    AnchorElementID = -1;
    ExtraFlag = false;
    if (Rotation != 0) UnitsDirty = true;
    nameRead.clear();
  }
  // A reference point outside the nine points of the rectangle counts as the top-left corner.
  if (AnchorPoint < 0 || AnchorPoint > 8) AnchorPoint = 0;
  if (full) {
    if (nameRead.empty()) {
      MakeDefaultName(nullptr, false, nullptr);
    } else {
      Name = nameRead;
      if (!keepNames) MakeDefaultName(nameRead.c_str(), false, nullptr);
    }
  }

  // A linked variable names the object, except the outputs of a database function.
  if (Variable != nullptr && TakesNameOfVariable(Variable)) {
    const std::string variableName = LinkedVariableName(Variable);
    if (!variableName.empty()) Name = variableName;
  }

  // Counted by the printer.
  CounterFlagMissing = false;
  if (!io.ReadSubStream(kCounterStream, [&] {
        bool counter = false;
        io.ReadBool(counter);
        PrinterCounter = counter;
      })) {
    PrinterCounter = false;
    CounterFlagMissing = true;
    NeedsLayout = false;
  }

  // Side, plane and RFID role.
  if (!io.ReadSubStream(kSideStream, [&] {
        int side = 0, plane = 0, role = 100;
        io.ReadInt(side);
        io.ReadInt(plane);
        io.ReadInt(role);
        if (full) Side = side;
        PlaneIndex = plane;
        RfidRole = role == 0 ? 100 : role;
      })) {
    Side = 0;
    PlaneIndex = 0;
    RfidRole = 100;
  }

  // RFID binding.
  if (!io.ReadSubStream(kRfidTypeStream, [&] {
        int type = 0;
        io.ReadInt(type);
        RfidFieldType = defaultsOnly ? 0 : type;
      })) {
    RfidFieldType = 0;
    if (RfidRole == 450) RfidRole = 100;
  }
  if (!io.ReadSubStream(kRfidSubTypeStream, [&] {
        int sub = 0;
        io.ReadInt(sub);
        RfidSubType = sub;
      }))
    RfidSubType = 0;
  if (!io.ReadSubStream(kRfidRangeStream, [&] {
        int start = 0, length = 0, extra = 0;
        io.ReadInt(start);
        io.ReadInt(length);
        io.ReadInt(extra);
        RfidStart = start;
        RfidLength = length;
        RfidExtra = extra;
      })) {
    RfidStart = RfidLength = RfidExtra = 0;
  }

  // The anchor.
  Anchor.Load(io);

  // Computed by the printer.
  if (!io.ReadSubStream(kPrinterVariableStream, [&] {
        bool flag = false;
        io.ReadBool(flag);
        PrinterSideVariable = flag;
      }))
    PrinterSideVariable = false;

  // Marker line; a pasted object never keeps the flag.
  if (!io.ReadSubStream(kMarkerStream, [&] {
        bool flag = false;
        io.ReadBool(flag);
        MarkerLine = flag;
      }))
    MarkerLine = false;
  if (keepNames) MarkerLine = false;

  // Files from before the printer alignment code follow the object's alignment.
  if (!io.ReadSubStream(kPrinterAlignmentStream, [&] {
        int32_t code = -1;
        io.ReadInt(code);
        PrinterAlignment = code < -1 ? -1 : code;
      }))
    PrinterAlignment = -1;
}

void TObject::ApplyDefaults() {
  HGLOBAL block = GetDefaultsBlock(false);
  if (block == 0 || (Label != nullptr && Label->SkipDefaultsOnce)) {
    if (Label != nullptr) Label->SkipDefaultsOnce = false;
    return;
  }
  TIO io;
  // The stream works on its own copy of the handle: reading never moves the kind's block.
  HGLOBAL handle = block;
  io.SetMemoryHandle(&handle);
  try {
    io.Open();
    io.Rewind();
    Load(io, true, false);
  } catch (const TXIO&) {
    // A record cut at the block's end: the object keeps what was read so far.
  }
  RfidRole = 100;
}

/*
 * Sends label objects through their stored form and checks what comes back. Save writes a record
 * into a global memory block, a new stream is opened at the start of that block, and an object
 * with another id loads it, so the bytes are the only link between the two. Other cases write
 * short records by hand for older label versions, cut a record off, fill a defaults block with
 * nonsense, or take the defaults through their file on disk. The per-kind defaults blocks are kept
 * outside the label, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "services/TIO.h"
#include "objects/TObject.h"
#include "objects/TObjectDefaults.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "platform/core/Folders.h"
#include "platform/core/GlobalMemory.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TVar.h"

namespace {

// A memory block with a stream on it, as the clipboard and the defaults blocks use.
class MemoryRecord {
 public:
  // GHND gives movable memory filled with zeros, so bytes beyond the written record start out as
  // zero.
  explicit MemoryRecord(size_t size = 4096) : block_(GlobalAlloc(GHND, size)) {}
  ~MemoryRecord() { GlobalFree(block_); }
  TIO& Write() { return Attach(); }
  // Closes the stream in use before another is opened on the same block. Reading starts at the
  // front each time, so one record can be loaded into several objects by calling this again.
  TIO& Read() {
    if (io_) io_->Close();
    return Attach();
  }

 private:
  // Replacing io_ destroys the previous stream, so a reference handed out by an earlier Write or
  // Read is dead after the next call. Rewind puts the new stream at the first byte of the block.
  TIO& Attach() {
    io_ = std::make_unique<TIO>();
    io_->SetMemoryHandle(&block_);
    io_->Open();
    io_->Rewind();
    return *io_;
  }
  HGLOBAL block_;
  std::unique_ptr<TIO> io_;
};

// An object of the rectangle's kind that stores the base record alone: the shape's own items
// are the shape's tests'.
class BaseRecordRect : public TRectangle {
 public:
  using TRectangle::TRectangle;
  // The qualified calls bypass the Load and Save of TRectangle, so the record ends with the base
  // items and WriteOldRecord can produce one by hand.
  void Load(TIO& io, bool defaultsOnly, bool keepNames) override { TObject::Load(io, defaultsOnly, keepNames); }
  void Save(TIO& io, bool defaultsOnly) override { TObject::Save(io, defaultsOnly); }
};

class RecordTest : public LabelTest {
 protected:
  // The blocks go first, while the label still exists. A block left behind would change what
  // ApplyDefaults does in a later test.
  void TearDown() override {
    ClearKindDefaultsBlocks();
    LabelTest::TearDown();
  }

  // A rectangle with every stored item set away from its default.
  BaseRecordRect* FullRectangle() {
    // The four numbers are left, top, width and height, so Rect becomes 120, 340, 680, 1120. With
    // all three flags false the kind is 302.
    auto* r = new BaseRecordRect(label.get(), 1, 120, 340, 560, 780, false, false, false);
    r->Status = StatusHidden;
    // Has to follow the constructor, because the measurement values are worked out from the
    // rectangle. None of them is zero here, which lets the loaded copy come back with UnitsDirty
    // false.
    r->SetupUnits();
    r->Color = RGB(0x12, 0x34, 0x56);
    r->Rotation = 2;
    r->RotateFlag = 5;
    r->ZOrder = 3;
    r->PageNumber = 2;
    r->bLocked = true;
    r->AnchorPoint = 4;
    r->Name = "Frame";
    r->ExtraFlag = true;
    r->AnchorElementID = 77;
    r->PrinterCounter = true;
    r->Side = 1;
    r->PlaneIndex = 2;
    r->RfidRole = 450;
    r->RfidFieldType = 3;
    r->RfidSubType = 4;
    r->RfidStart = 5;
    r->RfidLength = 6;
    r->RfidExtra = 7;
    r->Anchor.HMode = AnchorToLabel;
    r->Anchor.HEdge = EdgeRight;
    // A negative offset, so the round trip also covers the sign.
    r->Anchor.HOffsetLogical = -250;
    r->Anchor.VMode = AnchorToObject;
    r->Anchor.VTarget = "Other";
    r->Anchor.VEdge = EdgeBottom;
    r->Anchor.VOffsetLogical = 90;
    // Called after both logical offsets are set, since the round trip compares the measurement
    // value HOffset as well as HOffsetLogical.
    r->Anchor.SetupUnits();
    r->PrinterSideVariable = true;
    r->MarkerLine = true;
    r->PrinterAlignment = 2;
    return r;
  }
};

// The loading object has id 2 and is built without any of the values of FullRectangle. A value
// that differs from its default can therefore match only if it was both written and read at the
// same place in the record.
TEST_F(RecordTest, EveryItemOfAFullRecordComesBack) {
  std::unique_ptr<BaseRecordRect> saved(FullRectangle());
  MemoryRecord record;
  saved->Save(record.Write(), false);
  BaseRecordRect read(label.get(), 2);
  read.Load(record.Read(), false, false);

  EXPECT_EQ(read.Kind, 302u);
  EXPECT_EQ(read.Status, StatusHidden);
  EXPECT_EQ(read.Rect, saved->Rect);
  EXPECT_DOUBLE_EQ(read.XUnit.GetValue(), saved->XUnit.GetValue());
  EXPECT_DOUBLE_EQ(read.YUnit.GetValue(), saved->YUnit.GetValue());
  EXPECT_DOUBLE_EQ(read.WidthUnit.GetValue(), saved->WidthUnit.GetValue());
  EXPECT_DOUBLE_EQ(read.HeightUnit.GetValue(), saved->HeightUnit.GetValue());
  EXPECT_FALSE(read.UnitsDirty);
  EXPECT_EQ(read.Color, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(read.Rotation, 2);
  // FullRectangle sets Rotation but not RotationTarget; after loading, the target agrees with the
  // rotation.
  EXPECT_EQ(read.RotationTarget, 2);
  EXPECT_EQ(read.RotateFlag, 5);
  EXPECT_EQ(read.FormatID, 0);
  EXPECT_EQ(read.Variable, nullptr);
  EXPECT_EQ(read.ZOrder, 3);
  EXPECT_EQ(read.PageNumber, 2);
  EXPECT_TRUE(read.bLocked);
  EXPECT_EQ(read.AnchorPoint, 4);
  EXPECT_EQ(read.Name, "Frame");
  EXPECT_TRUE(read.ExtraFlag);
  EXPECT_EQ(read.AnchorElementID, 77);
  // False because the record holds an anchor id. The records of older versions below lack it and
  // end with true and an id of -1. CounterFlagMissing works the same way for PrinterCounter.
  EXPECT_FALSE(read.AnchorDefaulted);
  EXPECT_TRUE(read.PrinterCounter);
  EXPECT_FALSE(read.CounterFlagMissing);
  EXPECT_EQ(read.Side, 1);
  EXPECT_EQ(read.PlaneIndex, 2);
  EXPECT_EQ(read.RfidRole, 450);
  EXPECT_EQ(read.RfidFieldType, 3);
  EXPECT_EQ(read.RfidSubType, 4);
  EXPECT_EQ(read.RfidStart, 5);
  EXPECT_EQ(read.RfidLength, 6);
  EXPECT_EQ(read.RfidExtra, 7);
  EXPECT_EQ(read.Anchor.HMode, static_cast<uint32_t>(AnchorToLabel));
  EXPECT_EQ(read.Anchor.HEdge, static_cast<uint32_t>(EdgeRight));
  EXPECT_EQ(read.Anchor.HOffsetLogical, -250);
  EXPECT_DOUBLE_EQ(read.Anchor.HOffset.GetValue(), saved->Anchor.HOffset.GetValue());
  EXPECT_EQ(read.Anchor.VMode, static_cast<uint32_t>(AnchorToObject));
  EXPECT_EQ(read.Anchor.VTarget, "Other");
  EXPECT_EQ(read.Anchor.VEdge, static_cast<uint32_t>(EdgeBottom));
  EXPECT_EQ(read.Anchor.VOffsetLogical, 90);
  EXPECT_TRUE(read.PrinterSideVariable);
  EXPECT_TRUE(read.MarkerLine);
  EXPECT_EQ(read.PrinterAlignment, 2);
}

// A variable is stored by its id and looked up in the label's list on loading. Id 12 is found and
// gives back the pointer; id 10001 is gone from the list by then, so the pointer stays null.
TEST_F(RecordTest, VariableLinksByIdAndUnresolvedLinks) {
  auto* variable = new TVar(label.get(), 12);
  variable->LongName = "Price";
  label->Vars.Add(variable);
  auto* missing = new TVar(label.get(), 10001);
  label->Vars.Add(missing);
  TText text(label.get(), 1);
  text.Variable = variable;
  MemoryRecord record;
  text.Save(record.Write(), false);
  // The label reader reads a text's kind itself before it builds the object.
  TIO& in = record.Read();
  unsigned kind = 0;
  // The kind must be taken off the stream before Load, which goes on with the item after it. The
  // rectangle records of the other tests are loaded from their very first item instead.
  in.ReadUInt(kind);
  EXPECT_EQ(kind, 301u);
  TText read(label.get(), 2);
  read.Load(in, false, false);
  EXPECT_EQ(read.VariableID, 12);
  EXPECT_EQ(read.Variable, variable);
  EXPECT_EQ(read.Name, "Price");  // a linked variable names its object
  EXPECT_FALSE(label->UnresolvedVarLinks);

  text.Variable = missing;
  MemoryRecord second;
  text.Save(second.Write(), false);
  // Removed after saving and before loading, so the record still names id 10001 while the list no
  // longer has it.
  label->Vars.Remove(missing, true);
  TIO& in2 = second.Read();
  in2.ReadUInt(kind);
  TText unresolved(label.get(), 3);
  unresolved.Load(in2, false, false);
  EXPECT_EQ(unresolved.Variable, nullptr);
  // The id survives although the link failed, and the label's flag tells that at least one such
  // link is open.
  EXPECT_EQ(unresolved.VariableID, 10001);
  EXPECT_TRUE(label->UnresolvedVarLinks);
}

// A left edge of 0 gives a stored x measurement of 0. Loading takes a zero as a value still to be
// worked out and leaves UnitsDirty set, unlike the full record, where no measurement is zero.
TEST_F(RecordTest, ZeroMeasurementValuesAskForNewOnes) {
  BaseRecordRect r(label.get(), 1, 0, 50, 100, 100, false, false, false);
  r.SetupUnits();  // x = 0
  MemoryRecord record;
  r.Save(record.Write(), false);
  BaseRecordRect read(label.get(), 2);
  read.Load(record.Read(), false, false);
  EXPECT_TRUE(read.UnitsDirty);
}

// A record as an older file holds it: only the main stream, gated by the version.
void WriteOldRecord(TIO& io, int version, int rotation) {
  // The order of these writes is the record's layout, and each version gate must agree with the
  // loader's. One item too many or too few would shift everything after it.
  io.WriteUInt(302, nullptr);
  // The status. Versions below 5 have none, and the object then ends with 0.
  if (version >= 5) io.WriteInt(1, nullptr);
  // Edges, not a position and a size: left 100, top 200, right 300, bottom 400.
  io.WriteLong(100, nullptr);
  io.WriteLong(200, nullptr);
  io.WriteLong(300, nullptr);
  io.WriteLong(400, nullptr);
  // Measurement values 1.5, 2.5, 3.5 and 4.5, with x first. Without them the loader works them out
  // from the rectangle.
  if (version >= 8)
    for (int i = 0; i < 4; ++i) io.WriteDouble(1.5 + i, nullptr);
  const uint8_t color[4] = {1, 2, 3, 0};
  io.WriteBytes(color, 4, nullptr);
  io.WriteInt(rotation, nullptr);
  if (version >= 3) {
    io.WriteInt(0, nullptr);
    io.WriteInt(0, nullptr);
  }
  // The z-order. Older records leave it at -1.
  if (version >= 16) io.WriteInt(5, nullptr);
}

TEST_F(RecordTest, OldVersionsReadWithTheirDefaults) {
  // The versions lie on both sides of the gates in WriteOldRecord: 16 has a z-order and 15 has
  // none, 7 lacks the measurement values, 4 the status, and 2 the pair of integers after the
  // rotation. Only the row with rotation 90 expects a rotate flag of 255; rotations 0 to 3 give 7.
  const struct {
    int version;
    int rotation;
    int32_t status;
    int32_t zorder;
    uint8_t rotateFlag;
  } cases[] = {
      {29, 1, 1, 5, 7}, {16, 2, 1, 5, 7}, {15, 90, 1, -1, 255}, {7, 0, 1, -1, 7},
      {4, 0, 0, -1, 7}, {2, 3, 0, -1, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The loader takes the version from the label, not from the record, so this has to match the
    // version handed to WriteOldRecord and be set before Load.
    label->Version = c.version;
    MemoryRecord record;
    WriteOldRecord(record.Write(), c.version, c.rotation);
    BaseRecordRect read(label.get(), 9);
    read.Load(record.Read(), false, false);
    EXPECT_EQ(read.Rect, (RECT{100, 200, 300, 400}));
    EXPECT_EQ(read.Status, c.status);
    EXPECT_EQ(read.ZOrder, c.zorder);
    EXPECT_EQ(read.RotateFlag, c.rotateFlag);
    EXPECT_EQ(read.Color, RGB(1, 2, 3));
    EXPECT_EQ(read.PageNumber, 1);
    EXPECT_FALSE(read.bLocked);
    EXPECT_TRUE(read.AnchorDefaulted);
    EXPECT_EQ(read.AnchorElementID, -1);
    EXPECT_EQ(read.Name, "Rectangle1");  // no name stored: a default one
    EXPECT_TRUE(read.CounterFlagMissing);
    EXPECT_FALSE(read.PrinterCounter);
    EXPECT_EQ(read.RfidRole, 100);
    EXPECT_FALSE(read.Anchor.IsActive());
    EXPECT_FALSE(read.MarkerLine);
    EXPECT_EQ(read.PrinterAlignment, -1) << "follows the object's alignment";
    if (c.version >= 8) {
      EXPECT_DOUBLE_EQ(read.XUnit.GetValue(), 1.5);
    } else {
      // Measurement values set up from the rectangle.
      EXPECT_EQ(read.XUnit.GetIntValue(), 100);
      // Bottom 400 less top 200.
      EXPECT_EQ(read.HeightUnit.GetIntValue(), 200);
    }
  }
  label->Version = 29;
}

// The block has plenty of room after these three items, so the exception cannot come from reaching
// the end of the memory.
TEST_F(RecordTest, ARecordCutInTheMainStreamIsRefused) {
  MemoryRecord record;
  TIO& io = record.Write();
  io.WriteUInt(302, nullptr);
  io.WriteInt(0, nullptr);
  io.WriteLong(100, nullptr);  // the rectangle stops after its left edge
  BaseRecordRect read(label.get(), 1);
  EXPECT_THROW(read.Load(record.Read(), false, false), TXIO);
}

// Odd values do not make the load fail as a cut record does; each is replaced: page -4 becomes 1,
// role 0 becomes 100 and anchor point 40 becomes 0.
TEST_F(RecordTest, ImpossibleValuesAreMendedOnReading) {
  std::unique_ptr<BaseRecordRect> saved(FullRectangle());
  saved->PageNumber = -4;
  saved->RfidRole = 0;
  saved->AnchorPoint = 40;
  MemoryRecord record;
  saved->Save(record.Write(), false);
  BaseRecordRect read(label.get(), 2);
  read.Load(record.Read(), false, false);
  EXPECT_EQ(read.PageNumber, 1);
  EXPECT_EQ(read.RfidRole, 100);
  EXPECT_EQ(read.AnchorPoint, 0);
}

TEST_F(RecordTest, PasteKeepsTheNameAndDropsTheMarkerLine) {
  auto* existing = Place(new BaseRecordRect(label.get(), 1));
  existing->Name = "Frame";
  std::unique_ptr<BaseRecordRect> saved(FullRectangle());
  MemoryRecord record;
  saved->Save(record.Write(), false);

  auto* pasted = Place(new BaseRecordRect(label.get(), 2, 0, 0, 1, 1, false, false, false));
  // With the last argument true the stored name is taken as it is, even though another object is
  // already called Frame.
  pasted->Load(record.Read(), false, true);
  EXPECT_EQ(pasted->Name, "Frame");
  EXPECT_FALSE(pasted->MarkerLine);

  auto* read = Place(new BaseRecordRect(label.get(), 3, 0, 0, 2, 2, false, false, false));
  // The same record read again without keeping names: Frame is taken, so the object gets the next
  // free name, Frame1.
  read->Load(record.Read(), false, false);
  EXPECT_EQ(read->Name, "Frame1");
  EXPECT_TRUE(read->MarkerLine);
}

TEST_F(RecordTest, DefaultsOnlyRecordLeavesPlaceNameAndSideAlone) {
  std::unique_ptr<BaseRecordRect> model(FullRectangle());
  model->PageNumber = 3;
  // 512 bytes is also the size of the rectangle kind's own defaults block.
  MemoryRecord record(512);
  model->Save(record.Write(), true);

  BaseRecordRect fresh(label.get(), 5, 10, 20, 30, 40, false, false, false);
  fresh.Name = "Mine";
  fresh.Load(record.Read(), true, false);
  // Still the rectangle from the constructor: 10 + 30 = 40 and 20 + 40 = 60. The model's place,
  // page 3, side 1 and hidden status are not taken over either.
  EXPECT_EQ(fresh.Rect, (RECT{10, 20, 40, 60}));
  EXPECT_EQ(fresh.PageNumber, 1);
  EXPECT_EQ(fresh.Side, 0);
  EXPECT_EQ(fresh.Name, "Mine");
  EXPECT_EQ(fresh.Status, StatusNormal);
  EXPECT_EQ(fresh.Color, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(fresh.RotateFlag, 5);
  EXPECT_EQ(fresh.RfidFieldType, 0);  // never taken from defaults
  EXPECT_EQ(fresh.RfidSubType, 4);
  EXPECT_EQ(fresh.Anchor.VTarget, "Other");
}

TEST_F(RecordTest, AFinishedWizardsDefaultsFileIsWrittenAndApplied) {
  // Start-up of a first run writes the version of the default-object files.
  ReadDefaultObjectBlocks(DefaultObjectsFolder(), DefaultObjectBlocks());
  std::unique_ptr<BaseRecordRect> model(FullRectangle());
  SaveObjectDefaults(*model);
  const std::string path = kadro::platform::JoinPath(DefaultObjectsFolder(), "DR.DOB");
  ASSERT_TRUE(kadro::platform::FileExists(path));

  // A new run: the block comes from the file only, through the start-up loader.
  ClearKindDefaultsBlocks();
  ReadDefaultObjectBlocks(DefaultObjectsFolder(), DefaultObjectBlocks());
  // Passing false asks for an existing block, so a handle here shows that the loader filled it
  // from the file.
  ASSERT_NE(GetKindDefaultsBlock(302, false), 0u);
  auto* fresh = Place(new BaseRecordRect(label.get(), 7, 1000, 1000, 300, 200, false, false, false));
  fresh->Name = "New";
  fresh->ApplyDefaults();
  EXPECT_EQ(fresh->Color, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(fresh->Rotation, 2);
  EXPECT_EQ(fresh->RotateFlag, 5);
  EXPECT_TRUE(fresh->bLocked);
  EXPECT_EQ(fresh->Rect, (RECT{1000, 1000, 1300, 1200}));
  EXPECT_EQ(fresh->PageNumber, 1);
  EXPECT_EQ(fresh->Name, "New");
  // The model's role was 450; applying defaults leaves the role at 100.
  EXPECT_EQ(fresh->RfidRole, 100);

  // An ellipse has its own file and block; a rectangle's defaults do not reach it.
  BaseRecordRect ellipse(label.get(), 8, 0, 0, 10, 10, false, false, true);
  ellipse.ApplyDefaults();
  EXPECT_EQ(ellipse.Color, RGB(0, 0, 0));

  // Skipping once leaves the object alone and clears the flag.
  label->SkipDefaultsOnce = true;
  BaseRecordRect skipped(label.get(), 9);
  skipped.ApplyDefaults();
  EXPECT_EQ(skipped.Color, RGB(0, 0, 0));
  EXPECT_FALSE(label->SkipDefaultsOnce);
}

TEST_F(RecordTest, ADefaultsBlockCutShortKeepsWhatWasRead) {
  std::unique_ptr<BaseRecordRect> model(FullRectangle());
  HGLOBAL block = GetKindDefaultsBlock(302, true);
  {
    // The inner scope ends the stream before the block is handed over. The stream gets the address
    // of the handle, so SetKindDefaultsBlock receives whatever handle the variable holds after
    // saving.
    TIO io;
    io.SetMemoryHandle(&block);
    io.Open();
    model->Save(io, true);
    io.Close();
  }
  SetKindDefaultsBlock(302, block);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  const size_t size = GlobalSize(block);
  // Keep only the first bytes, as a file longer than its block would be cut.
  std::fill(bytes + 40, bytes + size, 0);
  BaseRecordRect fresh(label.get(), 2);
  EXPECT_NO_THROW(fresh.ApplyDefaults());
  EXPECT_EQ(fresh.RfidRole, 100);
  // Garbage in the block never crashes either.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  // ... and a block with the stream's mark and a lying length neither.
  std::memcpy(bytes, "KDIO\xff\xff\xff\x7f\x01\xff\xff\xff\x7f", 13);
  BaseRecordRect again(label.get(), 3);
  EXPECT_NO_THROW(again.ApplyDefaults());
}

}  // namespace

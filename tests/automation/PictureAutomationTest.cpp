// The picture face through the dispatcher: Load of good, unknown, missing and non-regular files,
// the undo entry of a load, the mirror flags and the resize mode.
#include <gtest/gtest.h>

#include "automation/AutomationServer.h"
#include "automation/TObjectAutomation.h"
#include "automation/TPictureAutomation.h"
#include "label/TLabel.h"
#include "objects/TUndoData.h"
#include "platform/core/TextConv.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "richobjects/TGraphics.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "tests/automation/LabelAutomationTest.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// Drives a TGraphics on a label through its automation class, using real files in the fixture's
// home folder. A test writes a bitmap, puts a picture showing it on the label, then calls members
// by name and compares the answer with the object's own fields. Results arrive on three paths that
// the tests keep apart: the call's HRESULT, the member's returned value, and the global
// SilentError.
class PictureAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  // Writes a 24-bit bitmap of w by h pixels; only its size matters to the tests. The stream is a
  // temporary, so the file is flushed and closed before the path is returned.
  std::string WriteBmp(const std::string& name, int w, int h) {
    TDib dib(w, h, 24);
    const std::vector<uint8_t> bytes = kadro::platform::imaging::EncodeBmp(dib);
    const std::string path = InHome(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  // The label owns the picture; the returned pointer is only borrowed. Adding it this way leaves
  // the undo history empty, which the count of one after a load relies on.
  TGraphics* Picture(const std::string& file) {
    auto* g = new TGraphics(label.get(), label->NewObjectId(), 500, 500, file);
    label->AddObject(std::unique_ptr<TObject>(g), false);
    return g;
  }
  // The class comes from Describe, so members are looked up on the face of the object's actual
  // kind. `out` is written even when the call fails.
  HRESULT_T Call(TObject* o, const char* member, uint16_t kind, std::vector<TAutoVal> args, TAutoVal* out = nullptr) {
    const TAutoDescriptor d = TObjectAutomation::Describe(o);
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    const HRESULT_T hr = d.Class->Call(d.Object, id, kind, args, result, why);
    if (out) *out = result;
    return hr;
  }
  // A refused file is still a successful call: the HRESULT stays S_OK and the returned long tells
  // the outcome, 0 for loaded and -1 for refused.
  int32_t Load(TGraphics* g, const std::string& name) {
    TAutoVal r;
    EXPECT_EQ(Call(g, "Load", akMethod, {TAutoVal(kadro::platform::Utf8ToUtf16(name))}, &r), S_OK_);
    return r.AsLong();
  }
};

TEST_F(PictureAutomationTest, LoadTakesTheBitmapsSizeAndOneUndoRestoresTheOldPicture) {
  TGraphics* g = Picture(WriteBmp("first.bmp", 40, 20));
  ASSERT_EQ(TObjectAutomation::Describe(g).Class, kadroGraphicsClass);
  const RECT before = g->Rect;
  // The space and the non-ASCII letter check that the name survives the conversion to UTF-16 and
  // back.
  const std::string second = WriteBmp("zweite \u00e4.bmp", 80, 60);
  ASSERT_EQ(Load(g, second), 0);
  TAutoVal name;
  Call(g, "FileName", akGet, {}, &name);
  EXPECT_TRUE(name == TAutoVal(kadro::platform::Utf8ToUtf16(second)));
  EXPECT_EQ(g->ImageType, 1);
  // Twice the pixels each way: twice the size at the printer's resolution.
  EXPECT_EQ(g->Width(), 2 * (before.right - before.left));
  // The height grows from 20 to 60 pixels, hence the factor three.
  EXPECT_EQ(g->Height(), 3 * (before.bottom - before.top));
  ASSERT_EQ(label->UndoHistory.Count(), 1);
  for (const auto& slot : label->UndoHistory.Entries()) {
    // Entries can hold empty slots, so the one recorded step has to be searched for.
    if (!slot) continue;
    const auto& old = static_cast<const TGraphics&>(*slot->Objects.at(0));
    EXPECT_EQ(old.FileName, InHome("first.bmp"));
    EXPECT_EQ(old.Rect.right - old.Rect.left, before.right - before.left);
  }
}

TEST_F(PictureAutomationTest, ARefusedLoadKeepsTheNameAndRectangle) {
  TGraphics* g = Picture(WriteBmp("keep.bmp", 40, 20));
  const RECT before = g->Rect;
  std::ofstream(InHome("notes.xyz")) << "not a picture";
  std::filesystem::create_directory(InHome("folder.bmp"));
  ASSERT_EQ(::mkfifo(InHome("pipe.bmp").c_str(), 0600), 0);
  // The pipe has no writer: opening it would block the server for good.
  for (const char* name : {"missing.bmp", "notes.xyz", "folder.bmp", "pipe.bmp", "/dev/zero"}) {
    const std::string path = name[0] == '/' ? std::string(name) : InHome(name);
    EXPECT_EQ(Load(g, path), -1) << name;
    EXPECT_EQ(g->FileName, InHome("keep.bmp")) << name;
    EXPECT_EQ(g->Rect.left, before.left) << name;
    EXPECT_EQ(g->Width(), before.right - before.left) << name;
    EXPECT_EQ(g->ImageType, 1) << name;
  }
  // Refusals are told by the return value alone; no error is recorded.
  EXPECT_EQ(SilentError.ErrorID, 0);
}

TEST_F(PictureAutomationTest, FlagsAnswerAsLongsAndTheResizeModeTakesAnyLong) {
  TGraphics* g = Picture(WriteBmp("flags.bmp", 10, 10));
  TAutoVal v;
  // Any nonzero long sets the flag, and it reads back as 1, not 5.
  ASSERT_EQ(Call(g, "HorzMirror", akPut, {TAutoVal(int32_t{5})}), S_OK_);
  Call(g, "HorzMirror", akGet, {}, &v);
  EXPECT_EQ(v.VarType(), VT_I4);
  EXPECT_EQ(v.AsLong(), 1);
  Call(g, "ResizeMode", akPut, {TAutoVal(int32_t{-7})});
  Call(g, "ResizeMode", akGet, {}, &v);
  EXPECT_EQ(v.AsLong(), -7);
  // No stored graphic of that name in the printer: error 1176 as the client's last error (the
  // member reports silently by itself; a box would block the call), the flag stays.
  ASSERT_FALSE(SilentMode);
  Call(g, "OnMemoryCard", akPut, {TAutoVal(true)});
  EXPECT_FALSE(SilentMode);
  EXPECT_FALSE(g->OnMemoryCard);
  EXPECT_EQ(SilentError.ErrorID, 1176);
  ASSERT_EQ(Call(g, "OnMemoryCard", akPut, {TAutoVal(false)}), S_OK_);
}

}  // namespace

// The rich-text editor server: its calls through automation, and the editor's text buffer, which
// must give back the RTF it was given when nothing is changed.
#include "platform/servers/RichTextEditorServer.h"

#include <gtest/gtest.h>

#include "platform/core/TextConv.h"
#include "platform/gdi/RichTextDocument.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/ole/TAutoProxy.h"
#include "platform/servers/OutsideServers.h"
#include "tests/support/KadroFixture.h"

namespace {

using namespace kadro::platform;

using RichTextEditorTest = kadro::test::KadroTest;

TEST_F(RichTextEditorTest, HeadlessEditHandsBackTheTextOrTheInstalledAnswer) {
  // The proxy finds the server by its registered name, so registration has to come before Bind.
  RegisterOutsideServers();
  TAutoProxy editor;
  ASSERT_TRUE(editor.Bind("kRichEdit5.RichTextEditor"));
  EXPECT_EQ(editor.Call(1, {int32_t{6}, int32_t{0}, std::u16string(u"help")}).AsLong(), 1);
  std::u16string text = u"{\\rtf1\\fs20 gegeben}";
  // With no answer installed the call returns 1 and leaves the text passed by pointer untouched.
  EXPECT_EQ(editor.Call(2, {int32_t{0}, std::u16string(), &text}).AsLong(), 1);
  EXPECT_EQ(text, u"{\\rtf1\\fs20 gegeben}");
  // The installed answer edits the caller's text in place, and its false becomes the result 0. The
  // edit is kept all the same, hence the trailing exclamation mark below.
  RichTextEditorServer::SetAnswer([](std::u16string& rtf) {
    rtf += u"!";
    return false;
  });
  EXPECT_EQ(editor.Call(2, {int32_t{0}, std::u16string(), &text}).AsLong(), 0);
  EXPECT_EQ(text, u"{\\rtf1\\fs20 gegeben}!");
  // The answer belongs to the class and not to one editor, so it is cleared here to keep it from
  // outliving the test.
  RichTextEditorServer::SetAnswer(nullptr);
}

TEST_F(RichTextEditorTest, EditorBufferKeepsTheRtfSubset) {
  const char* const rtf =
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}{\\colortbl ;\\red0\\green128\\blue0;}"
      "\\pard\\qc\\li360\\sa120\\f0\\fs24 Gr\\u252?n \\b fett\\b0  \\i\\ul schr\\ulnone\\i0 \\par"
      "\\pard\\qj\\f1\\fs36\\cf1\\strike gr\\'fcn\\strike0\\tab x}";
  const RichDocument before = ReadRtf(rtf);
  const std::u16string back = RichTextThroughEditorBuffer(Utf8ToUtf16(rtf));
  const RichDocument after = ReadRtf(Utf16ToUtf8(back));
  // The parsed documents are compared, not the RTF strings: the buffer may write its control words
  // differently as long as they read the same.
  EXPECT_EQ(after, before) << Utf16ToUtf8(back);
  // Plain text comes back as RTF in one format.
  const RichDocument plain = ReadRtf(Utf16ToUtf8(RichTextThroughEditorBuffer(u"zwei\r\nZeilen")));
  ASSERT_EQ(plain.paragraphs.size(), 2u);
  EXPECT_EQ(plain.PlainText(), u"zwei\rZeilen");
}

}  // namespace

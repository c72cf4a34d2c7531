#include <gtest/gtest.h>

#include <string>

#include "platform/framework/TControl.h"

namespace {

class LimitedEdit : public TEdit {
 public:
  LimitedEdit(int limit) : TEdit(nullptr, 1), limit_(limit) {}
  int TypingLimit() const override { return limit_; }

 private:
  int limit_;
};

// Typing into a limited edit keeps what fits of the added text wherever it went in; a text
// that already passes the limit may shrink or be replaced by one no longer, never grow.
TEST(EditTypingTest, TypingStopsAtTheEditsLimit) {
  const struct {
    const char* name;
    int limit;
    const char* before;
    const char* typed;
    const char* after;
  } cases[] = {
      {"fits", 5, "abc", "abcd", "abcd"},
      {"appended run cut", 5, "abc", "abcdefgh", "abcde"},
      {"inserted in the middle", 5, "abcd", "abXYcd", "abXcd"},
      {"full: nothing more", 4, "abcd", "abcdX", "abcd"},
      {"pasted over a selection", 4, "abcd", "aWXYZd", "aWXd"},
      {"deleting", 3, "abcdef", "abcde", "abcde"},
      {"no limit", 0, "a", "abcdefgh", "abcdefgh"},
      {"surrogate pair goes whole", 3, "ab", "ab\xF0\x9F\x98\x80", "ab"},
      {"two-byte characters count once", 3, "\xC3\xA4", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F",
       "\xC3\xA4\xC3\xB6\xC3\xBC"},
  };
  for (const auto& c : cases) {
    LimitedEdit edit(c.limit);
    edit.SetCaption(c.before);
    edit.Type(c.typed);
    EXPECT_EQ(edit.GetCaption(), c.after) << c.name;
  }
}

// Any edit carries the limit it is given: typing and pasting stop at it, and limiting an edit
// whose text is already longer cuts that text.
TEST(EditTypingTest, APlainEditKeepsToTheLimitItIsGiven) {
  TEdit edit(nullptr, 1);
  edit.SetCaption("ABCDEFGHIJ");
  edit.LimitText(4);
  EXPECT_EQ(edit.GetCaption(), "ABCD");
  EXPECT_EQ(edit.GetTextLimit(), 4);
  edit.Type("");
  edit.Type("ABCDEFGHIJ");  // pasted into an empty edit
  EXPECT_EQ(edit.GetCaption(), "ABCD");
  edit.Type("ABCDE");
  EXPECT_EQ(edit.GetCaption(), "ABCD");
  edit.LimitText(0);
  edit.Type("ABCDEFGHIJ");
  EXPECT_EQ(edit.GetCaption(), "ABCDEFGHIJ");
}

}  // namespace

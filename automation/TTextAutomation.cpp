/*
 * Serves label texts to automation clients: one large table for all texts, and three small ones
 * that extend it for paragraphs, rich texts and curved texts. A row's Build function casts the
 * served object to TText and makes a command, whose Execute reads or changes the text and whose
 * Return hands over the value. Members that concern one kind of text sit in the common table too,
 * so their accessors test the kind at run time, give a neutral value for other kinds and ignore
 * writes to them.
 */
#include "automation/TTextAutomation.h"

#include "automation/TAutoMembers.h"
#include "automation/TObjectAutomation.h"
#include "label/TLabel.h"
#include "objects/TText.h"
#include "richobjects/TCurvedText.h"
#include "richobjects/TParagraph.h"
#include "richobjects/TRTFText.h"

// The tables store the addresses of these pointers, not their values, so they can be built while
// the pointers are still null. The three smaller faces name kadroTextClass as the class they
// extend.
TAutoClass* kadroTextClass = nullptr;
TAutoClass* kadroParagraphClass = nullptr;
TAutoClass* kadroRTFTextClass = nullptr;
TAutoClass* kadroCurvedTextClass = nullptr;

namespace {

// The range checks ignore the text itself; the parameter is there to match the signature
// TLongMember takes. A height of 0 is refused here.
bool PtSizeYFits(TText&, int32_t v) { return v >= 1 && v <= kMaxClientPtSize; }
// Unlike the height, a width of 0 is accepted.
bool PtSizeXFits(TText&, int32_t v) { return v >= 0 && v <= kMaxClientPtSize; }
bool ScaleFits(TText&, int32_t v) { return v >= 1 && v <= kMaxClientScaleFactor; }
// The best-fit layouts step through sizes between the limits: keep them to sizes a font takes.
bool FitLimitFits(TText&, int32_t v) { return v >= 0 && v <= kMaxClientPtSize; }

// These casts double as the test for the kind of text: null means another kind, and the accessors
// below then fall back to a default or do nothing.
TParagraph* AsParagraph(TText& t) { return dynamic_cast<TParagraph*>(&t); }
TRTFText* AsRichText(TText& t) { return dynamic_cast<TRTFText*>(&t); }
TCurvedText* AsCurved(TText& t) { return dynamic_cast<TCurvedText*>(&t); }

// Used after changes made directly to a field and after the curved text's angle setters. The
// layout is computed before the repaint is requested, so that the repaint finds the new one.
void RelayOut(TText& t) {
  t.RecalcLayout();
  t.Invalidate();
}

constexpr TTextMember<TText> kTextFontName{[](TText& t) { return std::string(t.Font.lfFaceName); },
                                           [](TText& t, const std::string& v) {
                                             // A paragraph is also marked for fitting, because
                                             // sizes fitted with the old font need not suit the
                                             // new one. The mark is set on each write, even when
                                             // the name is unchanged.
                                             t.SetFontName(v);
                                             if (TParagraph* p = AsParagraph(t)) p->FitPending = true;
                                           }};
// 400 is the normal weight in a LOGFONT, so any heavier one, such as 500, reads as bold and not
// just the usual 700.
constexpr TFlagMember<TText> kTextBold{[](TText& t) { return t.Font.lfWeight > 400; },
                                       [](TText& t, bool v) { t.SetBold(v); }};
constexpr TFlagMember<TText> kTextInverse{[](TText& t) { return t.bInverse; }, [](TText& t, bool v) { t.SetInverse(v); }};
constexpr TFlagMember<TText> kTextMirror{[](TText& t) { return t.bMirror; }, [](TText& t, bool v) { t.SetMirror(v); }};
// Reads false for a text that does not support right-to-left, even when its bRTL field is set. The
// write is passed on without that test.
constexpr TFlagMember<TText> kTextRTL{[](TText& t) { return t.SupportsRTL() && t.bRTL; },
                                      [](TText& t, bool v) { t.SetRTL(v); }};
constexpr TFlagMember<TText> kTextStacked{[](TText& t) { return t.bStackedText; },
                                          [](TText& t, bool v) { t.SetStacked(v); }};
// The third entry is the range check; members without one leave it out, and the value goes to the
// setter as it came.
constexpr TLongMember<TText> kTextPtSizeX{[](TText& t) { return t.PtSizeX; }, [](TText& t, int32_t v) { t.SetPtSizeX(v); },
                                          &PtSizeXFits};
constexpr TLongMember<TText> kTextPtSizeY{[](TText& t) { return t.PtSizeY; }, [](TText& t, int32_t v) { t.SetPtSizeY(v); },
                                          &PtSizeYFits};
constexpr TLongMember<TText> kTextSpacingX{[](TText& t) { return t.SpacingX; },
                                           [](TText& t, int32_t v) { t.SetSpacingX(v); }};
constexpr TLongMember<TText> kTextSpacingY{[](TText& t) { return t.SpacingY; },
                                           [](TText& t, int32_t v) { t.SetSpacingY(v); }};
constexpr TLongMember<TText> kTextScale{[](TText& t) { return t.ScaleFactor; },
                                        [](TText& t, int32_t v) { t.SetScaleFactor(v); }, &ScaleFits};
// Passed on as narrow text, like the font name; only the contents have wide-text commands of their
// own.
constexpr TTextMember<TText> kTextMask{[](TText& t) { return t.ContentsMask; },
                                       [](TText& t, const std::string& v) { t.SetContentsMask(v); }};
constexpr TLongMember<TText> kTextCharSet{[](TText& t) { return static_cast<int32_t>(t.Font.lfCharSet); },
                                          [](TText& t, int32_t v) { t.SetCharSet(v); }};
// Paragraphs and rich texts each have their own BestFit field and no common setter, so both
// accessors choose by kind. Other texts read false, and a write leaves them unchanged without an
// undo step.
constexpr TFlagMember<TText> kTextBestFit{
    [](TText& t) {
      if (TParagraph* p = AsParagraph(t)) return p->BestFit;
      if (TRTFText* r = AsRichText(t)) return r->BestFit;
      return false;
    },
    [](TText& t, bool v) {
      if (TParagraph* p = AsParagraph(t)) {
        // The undo step is recorded before the field is written; afterwards the old value would
        // already be gone. The other direct field writes with an undo step keep the same order.
        t.RecordUndo(false);
        p->BestFit = v;
        // Must precede RelayOut, so that the layout it starts already sees the fit as pending.
        p->FitPending = true;
        RelayOut(t);
      } else if (TRTFText* r = AsRichText(t)) {
        t.RecordUndo(false);
        r->BestFit = v;
        RelayOut(t);
      }
    }};
// Horizontal limits exist for paragraphs alone. Other texts, rich ones included, read 0 and ignore
// the write. Zero passes the range check, negative values do not.
constexpr TLongMember<TText> kTextMinSizeX{[](TText& t) { return AsParagraph(t) ? AsParagraph(t)->MinSizeX : 0; },
                                           [](TText& t, int32_t v) {
                                             if (TParagraph* p = AsParagraph(t)) {
                                               t.RecordUndo(false);
                                               p->MinSizeX = v;
                                             }
                                           },
                                           &FitLimitFits};
constexpr TLongMember<TText> kTextMaxSizeX{[](TText& t) { return AsParagraph(t) ? AsParagraph(t)->MaxSizeX : 0; },
                                           [](TText& t, int32_t v) {
                                             if (TParagraph* p = AsParagraph(t)) {
                                               t.RecordUndo(false);
                                               p->MaxSizeX = v;
                                             }
                                           },
                                           &FitLimitFits};
// A rich text keeps whole points: a value in tenths reads back rounded down to a whole point.
int32_t ReadSizeY(TText& t, bool max) {
  if (TParagraph* p = AsParagraph(t)) return max ? p->MaxSizeY : p->MinSizeY;
  // Rich text stores points but the client works in tenths, so a stored 12 reads as 120.
  if (TRTFText* r = AsRichText(t)) return (max ? r->MaxFontSize : r->MinFontSize) * 10;
  return 0;
}
// Writes one of the two vertical limits, chosen by `max`. A paragraph takes the value as it is,
// while a rich text divides it by ten: 125 is stored as 12 and reads back as 120, and anything
// from 1 to 9 becomes 0. Other kinds are left alone.
void WriteSizeY(TText& t, int32_t v, bool max) {
  if (TParagraph* p = AsParagraph(t)) {
    t.RecordUndo(false);
    (max ? p->MaxSizeY : p->MinSizeY) = v;
  } else if (TRTFText* r = AsRichText(t)) {
    t.RecordUndo(false);
    (max ? r->MaxFontSize : r->MinFontSize) = v > 0 ? v / 10 : v;
    RelayOut(t);
  }
}
// Minimum and maximum share the two helpers above and differ only in the flag they pass, so a
// change to the unit conversion is made once for both.
constexpr TLongMember<TText> kTextMinSizeY{[](TText& t) { return ReadSizeY(t, false); },
                                           [](TText& t, int32_t v) { WriteSizeY(t, v, false); }, &FitLimitFits};
constexpr TLongMember<TText> kTextMaxSizeY{[](TText& t) { return ReadSizeY(t, true); },
                                           [](TText& t, int32_t v) { WriteSizeY(t, v, true); }, &FitLimitFits};
// A zero mask character means there is none and reads as an empty text; without the test the
// client would get a text holding a single NUL.
constexpr TTextMember<TText> kTextMaskChar{
    [](TText& t) { return t.MaskCharacter ? std::string(1, t.MaskCharacter) : std::string(); },
    [](TText& t, const std::string& v) { t.SetMaskCharacter(v); }};
constexpr TLongMember<TText> kTextJustification{[](TText& t) { return t.Justification; },
                                                [](TText& t, int32_t v) { t.SetJustification(v); }};
constexpr TLongMember<TText> kTextColor{[](TText& t) { return static_cast<int32_t>(t.GetColor()); },
                                        [](TText& t, int32_t v) { t.SetColor(v); }};
// Read-only: it has no setter and its row is akGet.
constexpr TLongMember<TText> kTextLines{[](TText& t) { return t.NumberOfLines; }};
// -1 tells the client that the text is not curved. A write to such a text does nothing, and no
// error is raised here.
constexpr TLongMember<TText> kTextStartAngle{[](TText& t) { return AsCurved(t) ? AsCurved(t)->StartAngle : -1; },
                                             [](TText& t, int32_t v) {
                                               if (TCurvedText* c = AsCurved(t)) {
                                                 // The setter changes the angle, and the layout and
                                                 // repaint are triggered separately afterwards; the
                                                 // text angle below follows the same order.
                                                 c->SetStartAngle(v);
                                                 RelayOut(t);
                                               }
                                             }};
constexpr TLongMember<TText> kTextTextAngle{[](TText& t) { return AsCurved(t) ? AsCurved(t)->TextAngle : -1; },
                                            [](TText& t, int32_t v) {
                                              if (TCurvedText* c = AsCurved(t)) {
                                                c->SetTextAngle(v);
                                                RelayOut(t);
                                              }
                                            }};
// The client sees a number where the text keeps a bool: false is 1, true is 2, and -1 stands for a
// text that is not curved.
constexpr TLongMember<TText> kTextDirection{[](TText& t) { return AsCurved(t) ? (AsCurved(t)->Direction ? 2 : 1) : -1; },
                                            [](TText& t, int32_t v) {
                                              if (TCurvedText* c = AsCurved(t)) {
                                                // A number other than 1 or 2 leaves the direction as
                                                // it was, though the text is still laid out again.
                                                if (v == 1) c->Direction = false;
                                                if (v == 2) c->Direction = true;
                                                RelayOut(t);
                                              }
                                            }};

// The style bytes: a client's true stores 1 (not the low bits of a bool's -1).
class TStyleByteCommand : public TAutoCommand {
 public:
  enum Which { Italic, Underline, StrikeOut };
  // `value` serves both directions: for a put it arrives filled with the client's number, for a
  // get Build passes 0 and Execute overwrites it.
  TStyleByteCommand(TText* t, int attr, Which which, int32_t v) : TAutoCommand(attr), This(t), which(which), value(v) {}
  void Execute() override {
    // One command class handles both get and put; the akPut bit in Attr tells them apart, and
    // Build tests the same bit before it touches the stack.
    if (Attr & akPut) {
      if (which == Italic) This->SetItalic(value);
      if (which == Underline) This->SetUnderlined(value);
      if (which == StrikeOut) This->SetStrikeOut(value);
    } else {
      const LOGFONT& f = This->Font;
      // Gives the stored byte itself, not a bool, so a style byte of 2 reads back as 2.
      value = which == Italic ? f.lfItalic : which == Underline ? f.lfUnderline : f.lfStrikeOut;
    }
  }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  // A table row holds a plain function pointer with no room for extra data, so the style is a
  // template argument and each style gets its own Build function.
  template <Which W>
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TText* t = dynamic_cast<TText*>(o);
    if (t == nullptr) return nullptr;
    int32_t v = 0;
    if (attr & akPut) {
      // The style bytes keep the low 8 bits of a number put (256 reads 0); a true or false, or
      // a text that reads as one, is 1 or 0.
      const TAutoVal& sent = s.putSent_;
      // `sent` is consulted for the type the client used and `in` for the value as a bool. Without
      // the first, a put of the number 2 could not be told from a plain true and would be stored
      // as 1.
      const TAutoVal& in = s[TAutoStack::PutIndex];
      if (sent.Is<int32_t>() || sent.Is<int16_t>()) v = sent.AsLong();
      else v = in.Get<bool>() ? 1 : 0;
    }
    return new TStyleByteCommand(t, attr, W, v);
  }
  TText* This;
  Which which;
  int32_t value;
};

// The contents travel as wide text both ways, as they are.
class TCommand_PropContents : public TAutoCommand {
 public:
  TCommand_PropContents(TText* t, int attr) : TAutoCommand(attr), This(t) {}
  // Taken as a copy when the command runs, so Return does not depend on the text any more.
  void Execute() override { value = This->Contents.Wide(); }
  void Return(TAutoVal& v) override { v = TAutoVal(value); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack&) {
    TText* t = dynamic_cast<TText*>(o);
    return t ? new TCommand_PropContents(t, attr) : nullptr;
  }
  TText* This;
  std::u16string value;
};

// Sets the contents and answers with the number SetContentsFromClient returns. The new text is
// moved into the command while it is built, so running it needs nothing from the argument stack.
class TCommand_FuncSetContents : public TAutoCommand {
 public:
  TCommand_FuncSetContents(TText* t, int attr, std::u16string v) : TAutoCommand(attr), This(t), value(std::move(v)) {}
  void Execute() override { result = This->SetContentsFromClient(value); }
  void Return(TAutoVal& v) override { v = TAutoVal(result); }
  static TAutoCommand* Build(TAutoServed* o, int attr, TAutoStack& s) {
    TText* t = dynamic_cast<TText*>(o);
    return t ? new TCommand_FuncSetContents(t, attr, s.Wide(0)) : nullptr;
  }
  TText* This;
  std::u16string value;
  // Stays -1 until Execute has run.
  int32_t result = -1;
};

}  // namespace

// Rows and member constants have to agree: akProperty for a member with a setter, akGet for one
// without, and the VT type that fits the command template. The Value row is argument 0 of
// SetContents, so it must stay directly behind it. The table is static, so the pointer returned
// stays valid and each call gives the same rows.
TAutoSymbol* TTextAutomation::TextTable() {
  static TAutoSymbol table[] = {
      {"", "", akExtends, -1, {VT_DISPATCH, &kadroObjectClass}, nullptr, &SameServedObject},
      {"Contents", "", akGet, -1, {VT_BSTR}, &TCommand_PropContents::Build},
      {"FontName", "", akProperty, -1, {VT_BSTR}, &TTextCommand<TText, kTextFontName>::Build},
      {"IsItalic", "", akProperty, -1, {VT_BOOL}, &TStyleByteCommand::Build<TStyleByteCommand::Italic>},
      {"IsBold", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TText, kTextBold>::Build},
      {"IsInverse", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TText, kTextInverse>::Build},
      {"IsMirror", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TText, kTextMirror>::Build},
      {"PtSizeX", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextPtSizeX>::Build},
      {"PtSizeY", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextPtSizeY>::Build},
      {"SpacingX", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextSpacingX>::Build},
      {"SpacingY", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextSpacingY>::Build},
      {"SetContents", "", akMethod, -1, {VT_I4}, &TCommand_FuncSetContents::Build},
      {"Value", "", akArg, 0, {VT_BSTR}},
      {"IsRTL", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TText, kTextRTL>::Build},
      {"IsStacked", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TText, kTextStacked>::Build},
      {"ScaleFactor", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextScale>::Build},
      {"ContentsMask", "", akProperty, -1, {VT_BSTR}, &TTextCommand<TText, kTextMask>::Build},
      {"CharSet", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextCharSet>::Build},
      {"BestFit", "", akProperty, -1, {VT_BOOL}, &TFlagCommand<TText, kTextBestFit>::Build},
      {"MinSizeX", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextMinSizeX>::Build},
      {"MinSizeY", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextMinSizeY>::Build},
      {"MaxSizeX", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextMaxSizeX>::Build},
      {"MaxSizeY", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextMaxSizeY>::Build},
      {"IsUnderlined", "", akProperty, -1, {VT_BOOL}, &TStyleByteCommand::Build<TStyleByteCommand::Underline>},
      {"IsStrikeOut", "", akProperty, -1, {VT_BOOL}, &TStyleByteCommand::Build<TStyleByteCommand::StrikeOut>},
      {"MaskCharacter", "", akProperty, -1, {VT_BSTR}, &TTextCommand<TText, kTextMaskChar>::Build},
      {"Justification", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextJustification>::Build},
      {"Color", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextColor>::Build},
      {"NumberOfLines", "", akGet, -1, {VT_I4}, &TLongCommand<TText, kTextLines>::Build},
      {"StartAngle", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextStartAngle>::Build},
      {"TextAngle", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextTextAngle>::Build},
      {"TextDirection", "", akProperty, -1, {VT_I4}, &TLongCommand<TText, kTextDirection>::Build},
      {"IText", "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},
  };
  return table;
}

// Defines a table function for a text kind that adds no members: one row extends the IText class,
// the other closes the table under the kind's own name. Each use expands to a separate function,
// so each has its own static table. A kind that gains members of its own needs a table written out
// in full.
#define KADRO_TEXT_SUBFACE(fn, closing)                                                  \
  TAutoSymbol* TTextAutomation::fn() {                                                    \
    static TAutoSymbol table[] = {                                                        \
        {"", "", akExtends, -1, {VT_DISPATCH, &kadroTextClass}, nullptr, &SameServedObject}, \
        {closing, "", akClose, 0, {}, nullptr, nullptr, &BuildKeptObjectRelease, 320},    \
    };                                                                                    \
    return table;                                                                         \
  }
// Clients reach the BestFit, size limit and angle members on these faces through the extended
// IText rows, whose accessors recognise the actual kind.
KADRO_TEXT_SUBFACE(ParagraphTable, "IParagraph")
KADRO_TEXT_SUBFACE(RTFTextTable, "IRTFText")
KADRO_TEXT_SUBFACE(CurvedTextTable, "ICurvedText")
#undef KADRO_TEXT_SUBFACE

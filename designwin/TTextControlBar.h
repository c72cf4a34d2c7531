// The Text bar: font, size, bold, italic, underline and alignment of the selected text objects,
// of the text in the in-place editor, or of the defaults for new text. It fills the toolbar
// library's font list from the label's printer, the size list with the standard sizes or the
// printer font's own heights, reads the selection back into the lists and buttons, and applies
// the commands the library sends it.
#pragma once

#include "designwin/TControlBars.h"

#include <memory>
#include <string>
#include <vector>

class TDC;
class TRichEdit;
class TText;
class TObject;
class TOnScreenEdit;

class TTextControlBar : public TKadroControlBar {
  DECLARE_RESPONSE_TABLE(TTextControlBar);

 public:
  TTextControlBar(int id, const std::string& title, TWindow* frame);
  ~TTextControlBar() override;

  bool AcceptsKind(int kind) override { return kind == 301 || kind == 309 || kind == 311 || kind == 312 || kind == 320; }
  void DetachView() override;
  // Reads the label's editor or selection (or, without them, the defaults for new text) into
  // the lists and buttons; refills the font list first unless it is being filled.
  void UpdateFromLabel(TLabel* label) override;
  // The refresh enabler (301): follows the active label window.
  void CeRefresh(TCommandEnabler& ce);

  // --- the lists ------------------------------------------------------------------------------
  void FillFontList();
  // The entry of a font (face, and with "Show Codepages" its character set); -1 when none.
  int FindFontEntry(const LOGFONT& font) const;
  // The selected entry's face and character set into font; its index, negative when none.
  int GetSelectedFont(LOGFONT& font) const;
  // The sizes for a face: the standard list, or the heights of a printer font with a list of
  // sizes, and the size (tenths of a point) selected or shown.
  void FillTextBarSizeList(TLabel* label, const std::string& face, int size, TText* text);
  // Whether a change reaches text objects (editor or selection) rather than the defaults.
  bool HasTextTargets(TLabel* label) const;

  // --- the commands ---------------------------------------------------------------------------
  void CmFont();
  void CmSize();
  void CmStyle(UINT id);
  void CmAlign(UINT id);
  // The justification button: the selected paragraphs run their lines to both edges while it is
  // down, and take the bar's alignment again when it comes up.
  void CmJustify();
  void CmSizeStep(bool larger);
  void CmFilter(UINT id);

  // --- rules the lists follow -----------------------------------------------------------------
  // Whether an entry (data word, pitch-and-family) is shown under the filters.
  static bool ShowsEntry(uint32_t data, int pitch, bool showTrueType, bool showPrinterFonts, bool fixedPitchOnly);
  // Of heights in tenths of a point, the one for a requested size: the nearer neighbour of the
  // first larger height (the larger on a tie), else the last; exact when one has the same whole
  // points as the request.
  static int NearestHeight(const std::vector<int>& heights, int requested, bool& exact);
  // A size in tenths as the list shows it: one decimal, no leading zero below 1.
  static std::string SizeText(int tenths, const std::string& separator);
  // A typed size in tenths: only digits and the separator count, "-" or "(" make it negative.
  static int ParseSizeText(const std::string& text, const std::string& separator);
  // The user's decimal separator ("," when the settings give none).
  static std::string DecimalSeparator();
  static const char* const StandardSizes[19];

  std::unique_ptr<TText> PrototypeText;
  std::string KeyboardLayout;
  int Alignment = -1;
  int Bold = 0, Italic = 0, Underline = 0;
  bool FillingFonts = false;

 private:
  // What the font list was last filled for (label, printer, filters); the same again needs no
  // new enumeration, which takes long on a printer with many scripts.
  std::string FontListKey(TLabel& label) const;
  std::string FilledFor;
  TLabel* BarLabel() const;
  // The rich-edit control open over an object in the bar's view, and that object; null when none.
  TRichEdit* RichEditor(TText** edited = nullptr) const;
  // Reads the rich-edit control's selection into the states and a copy of its object.
  std::unique_ptr<TText> ReadRichEditor(TRichEdit& editor, TText& edited, bool& fontMixed, bool& sizeMixed);
  // The label's printer DC, or null when the label has no printer.
  TDC* PrinterDC(TLabel& label, std::unique_ptr<TDC>& own) const;
  // The printer's font of a face and character set, complete; false when the printer has none.
  bool FindPrinterFont(TLabel& label, const LOGFONT& wanted, LOGFONT& found, int& type) const;
  void RefreshEditorBefore(TOnScreenEdit* editor);
  void RefreshEditorAfter(TOnScreenEdit* editor);
  void ApplyFontToText(TText& text, const LOGFONT& font);
  // Drops what the object's value format refuses; false when something was dropped.
  bool CheckValueFormat(TText& text);
  // Ends a change of the selection: objects updated, document modified, view repainted.
  void FinishSelectionChange(TLabel& label, bool propagate);
  // A device context on the view the bar works for (null without one), on which a change to
  // the selection is shown at once.
  std::unique_ptr<TDC> ViewDC() const;
  void ReadStyleFrom(const TText& text);
  void UsePrototype(TLabel& label);
  TText* StoredDefaults(TLabel& label);
  // The defaults for new text (or paragraphs) for the rest of the run; the files stay as they are.
  void WriteDefaults(TText& text);

  void CeItalic(TCommandEnabler& ce);
  void CeUnderline(TCommandEnabler& ce);
  void CeAlign(TCommandEnabler& ce);
  void CeFilterTrueType(TCommandEnabler& ce);
  void CeFilterPrinter(TCommandEnabler& ce);
  void CeSizeStep(TCommandEnabler& ce);
  void Cm301() { CmStyle(301); }
  void Cm311() { CmStyle(311); }
  void Cm302() { CmStyle(302); }
  void Cm312() { CmStyle(312); }
  void Cm305() { CmStyle(305); }
  void Cm315() { CmStyle(315); }
  void Cm306() { CmAlign(306); }
  void Cm307() { CmAlign(307); }
  void Cm308() { CmAlign(308); }
  void Cm508() { CmSizeStep(false); }
  void Cm509() { CmSizeStep(true); }
  void Cm510() { CmFilter(510); }
  void Cm511() { CmFilter(511); }
};

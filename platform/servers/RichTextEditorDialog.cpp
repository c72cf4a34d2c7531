// The rich-text editor's dialog on the display: a text view whose tags carry the RTF subset the
// label objects read (face, size, bold, italic, underline, strike-through, colour, paragraph
// alignment and indents), with buttons that apply the styles to the selection.
#include <gtk/gtk.h>

#include <cstdio>
#include <map>

#include "platform/core/TextConv.h"
#include "platform/gdi/RichTextDocument.h"
#include "platform/servers/RichTextEditorServer.h"

namespace kadro::platform {

namespace {

// Returns the buffer's tag of that name, building it on first use. The name is the whole record of
// a format: the part after the prefix sets the look here, and Read parses the same part back into
// the document, so a new prefix has to be added in both places.
GtkTextTag* NamedTag(GtkTextBuffer* buffer, const std::string& name) {
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
  GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str());
  if (tag != nullptr) return tag;
  tag = gtk_text_tag_new(name.c_str());
  if (name == "b") g_object_set(tag, "weight", PANGO_WEIGHT_BOLD, nullptr);
  else if (name == "i") g_object_set(tag, "style", PANGO_STYLE_ITALIC, nullptr);
  else if (name == "ul") g_object_set(tag, "underline", PANGO_UNDERLINE_SINGLE, nullptr);
  else if (name == "strike") g_object_set(tag, "strikethrough", TRUE, nullptr);
  else if (name.rfind("fs:", 0) == 0) g_object_set(tag, "size-points", std::stoi(name.substr(3)) / 2.0, nullptr);
  else if (name.rfind("f:", 0) == 0) g_object_set(tag, "family", name.substr(2).c_str(), nullptr);
  else if (name.rfind("cf:", 0) == 0) {
    // The digits are a COLORREF, whose low byte is red: "cf:0000ff" gives red 1.0 with green and
    // blue 0.
    const unsigned long c = std::stoul(name.substr(3), nullptr, 16);
    GdkRGBA rgba{GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, 1.0};
    g_object_set(tag, "foreground-rgba", &rgba, nullptr);
  } else if (name.rfind("q:", 0) == 0) {
    // The order follows the numbers that Fill and the alignment buttons put in the name; the mask
    // keeps the index within the four entries.
    static const GtkJustification j[] = {GTK_JUSTIFY_LEFT, GTK_JUSTIFY_CENTER, GTK_JUSTIFY_RIGHT, GTK_JUSTIFY_FILL};
    g_object_set(tag, "justification", j[std::stoi(name.substr(2)) & 3], nullptr);
  } else if (name.rfind("pf:", 0) == 0) {
    // The division rounds only what is shown, 720 twips to 48 pixels and 10 twips to 0; the name
    // keeps the exact twips for Read.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    std::sscanf(name.c_str() + 3, "%d,%d,%d,%d,%d", &li, &ri, &fi, &sb, &sa);
    // Twips to screen pixels at 96 dots per inch.
    g_object_set(tag, "left-margin", li / 15, "right-margin", ri / 15, "indent", fi / 15, "pixels-above-lines", sb / 15,
                 "pixels-below-lines", sa / 15, nullptr);
  }
  gtk_text_tag_table_add(table, tag);
  // The table holds its own reference, so the one from creation is dropped and the caller gets a
  // borrowed pointer.
  g_object_unref(tag);
  return tag;
}

// Only styles that are on get a tag, and colour 0 gets none, because Read starts each character
// with the styles off and colour 0. A bold 12 point Sans run gives "f:Sans", "fs:24" and "b".
std::vector<std::string> RunTags(const RichRun& r) {
  std::vector<std::string> t{"f:" + r.face, "fs:" + std::to_string(r.halfPoints)};
  if (r.bold) t.push_back("b");
  if (r.italic) t.push_back("i");
  if (r.underline) t.push_back("ul");
  if (r.strike) t.push_back("strike");
  if (r.color != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "cf:%06lx", static_cast<unsigned long>(r.color));
    t.push_back(buf);
  }
  return t;
}

std::string ParaTag(const RichParagraph& p) {
  // An int takes at most 11 characters, so the name needs no more than 3 + 55 + 4 + 1 = 63 bytes.
  char buf[80];
  std::snprintf(buf, sizeof buf, "pf:%d,%d,%d,%d,%d", p.leftIndent, p.rightIndent, p.firstIndent, p.spaceBefore, p.spaceAfter);
  return buf;
}

// Rebuilds the buffer by appending run after run and tagging what was just added. Positions are
// kept as character offsets, because an insertion invalidates iterators taken before it.
void Fill(GtkTextBuffer* buffer, const RichDocument& doc) {
  gtk_text_buffer_set_text(buffer, "", 0);
  for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
    const RichParagraph& p = doc.paragraphs[i];
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    const int start = gtk_text_iter_get_offset(&end);
    for (const RichRun& r : p.runs) {
      const std::string text = Utf16ToUtf8(r.text);
      gtk_text_buffer_get_end_iter(buffer, &end);
      const int from = gtk_text_iter_get_offset(&end);
      gtk_text_buffer_insert(buffer, &end, text.c_str(), static_cast<int>(text.size()));
      GtkTextIter a, b;
      gtk_text_buffer_get_iter_at_offset(buffer, &a, from);
      gtk_text_buffer_get_end_iter(buffer, &b);
      for (const auto& name : RunTags(r)) gtk_text_buffer_apply_tag(buffer, NamedTag(buffer, name), &a, &b);
    }
    gtk_text_buffer_get_end_iter(buffer, &end);
    // The newline separates paragraphs and does not follow the last one: three paragraphs give two
    // newlines, from which Read makes three again.
    if (i + 1 < doc.paragraphs.size()) gtk_text_buffer_insert(buffer, &end, "\n", 1);
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
    gtk_text_buffer_get_end_iter(buffer, &b);
    // The range includes the newline, so an empty paragraph before another one still has a
    // character to carry its alignment and indents.
    gtk_text_buffer_apply_tag(buffer, NamedTag(buffer, "q:" + std::to_string(static_cast<int>(p.align))), &a, &b);
    gtk_text_buffer_apply_tag(buffer, NamedTag(buffer, ParaTag(p)), &a, &b);
  }
}

// Turns the buffer back into a document, one character at a time: the tags on a character give its
// format, neighbours of equal format share a run, and a newline closes the paragraph. An empty
// buffer gives one empty paragraph.
RichDocument Read(GtkTextBuffer* buffer, const RichRun& base) {
  RichDocument doc;
  RichParagraph para;
  bool paraSet = false;
  GtkTextIter it;
  gtk_text_buffer_get_start_iter(buffer, &it);
  while (!gtk_text_iter_is_end(&it)) {
    const gunichar ch = gtk_text_iter_get_char(&it);
    RichRun f = base;
    f.text.clear();
    // base may itself be bold or coloured, while a missing tag has to read as off. Face and size
    // stay as the default for characters without such tags.
    f.bold = f.italic = f.underline = f.strike = false;
    f.color = 0;
    GSList* tags = gtk_text_iter_get_tags(&it);
    for (GSList* l = tags; l != nullptr; l = l->next) {
      // The property arrives as a copy to be freed, and is null for a tag without a name.
      gchar* n = nullptr;
      g_object_get(l->data, "name", &n, nullptr);
      const std::string name = n != nullptr ? n : "";
      g_free(n);
      if (name == "b") f.bold = true;
      else if (name == "i") f.italic = true;
      else if (name == "ul") f.underline = true;
      else if (name == "strike") f.strike = true;
      else if (name.rfind("fs:", 0) == 0) f.halfPoints = std::stoi(name.substr(3));
      else if (name.rfind("f:", 0) == 0) f.face = name.substr(2);
      else if (name.rfind("cf:", 0) == 0) f.color = static_cast<COLORREF>(std::stoul(name.substr(3), nullptr, 16));
      else if (!paraSet && name.rfind("q:", 0) == 0) para.align = static_cast<RichAlign>(std::stoi(name.substr(2)) & 3);
      else if (!paraSet && name.rfind("pf:", 0) == 0)
        std::sscanf(name.c_str() + 3, "%d,%d,%d,%d,%d", &para.leftIndent, &para.rightIndent, &para.firstIndent,
                    &para.spaceBefore, &para.spaceAfter);
    }
    g_slist_free(tags);
    // The paragraph's first character, which may be its newline, decides alignment and indents;
    // paragraph tags on later characters are ignored.
    paraSet = true;
    if (ch == '\n') {
      para.mark = f;
      doc.paragraphs.push_back(std::move(para));
      para = RichParagraph{};
      paraSet = false;
    } else {
      if (para.runs.empty() || !para.runs.back().SameFormat(f)) para.runs.push_back(f);
      if (ch < 0x10000) {
        para.runs.back().text.push_back(static_cast<char16_t>(ch));
      } else {
        // Characters above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D
        // and 0xDE00.
        para.runs.back().text.push_back(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
        para.runs.back().text.push_back(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
      }
    }
    gtk_text_iter_forward_char(&it);
  }
  // The last paragraph has no newline to close it, so it is added here and its mark takes the base
  // format.
  para.mark = base;
  doc.paragraphs.push_back(std::move(para));
  return doc;
}

// What the button callbacks share. The widgets belong to the dialog, so the pointers are valid
// only until it is destroyed.
struct EditorWidgets {
  GtkTextBuffer* buffer = nullptr;
  GtkSpinButton* size = nullptr;
};

// A style button toggles its tag over the selection.
void ToggleStyle(GtkButton* button, gpointer data) {
  auto* w = static_cast<EditorWidgets*>(data);
  const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "tag"));
  GtkTextIter a, b;
  if (!gtk_text_buffer_get_selection_bounds(w->buffer, &a, &b)) return;
  GtkTextTag* tag = NamedTag(w->buffer, name);
  // The first selected character decides for the whole selection: if it has the style, the style
  // is removed everywhere, otherwise it is applied everywhere.
  if (gtk_text_iter_has_tag(&a, tag)) gtk_text_buffer_remove_tag(w->buffer, tag, &a, &b);
  else gtk_text_buffer_apply_tag(w->buffer, tag, &a, &b);
}

void ApplySize(GtkButton*, gpointer data) {
  auto* w = static_cast<EditorWidgets*>(data);
  GtkTextIter a, b;
  if (!gtk_text_buffer_get_selection_bounds(w->buffer, &a, &b)) return;
  // One size tag at a time.
  for (int hp = 1; hp <= 3276; ++hp) {
    // Looks the tag up directly, since NamedTag would create one for every size tried.
    GtkTextTag* old = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(w->buffer), ("fs:" + std::to_string(hp)).c_str());
    if (old != nullptr) gtk_text_buffer_remove_tag(w->buffer, old, &a, &b);
  }
  const int hp = static_cast<int>(gtk_spin_button_get_value(w->size) * 2);
  gtk_text_buffer_apply_tag(w->buffer, NamedTag(w->buffer, "fs:" + std::to_string(hp)), &a, &b);
}

void ApplyAlign(GtkButton* button, gpointer data) {
  auto* w = static_cast<EditorWidgets*>(data);
  const int align = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "align"));
  GtkTextIter a, b;
  // The result is not checked: without a selection both iterators stand at the cursor, and its
  // line is the one aligned.
  gtk_text_buffer_get_selection_bounds(w->buffer, &a, &b);
  gtk_text_iter_set_line_offset(&a, 0);
  // At a line's end this call would run on to the end of the next line, so it is skipped there.
  if (!gtk_text_iter_ends_line(&b)) gtk_text_iter_forward_to_line_end(&b);
  // With two alignment tags on a character, Read would keep whichever it meets last, so the old
  // ones go first.
  for (int q = 0; q < 4; ++q) gtk_text_buffer_remove_tag(w->buffer, NamedTag(w->buffer, "q:" + std::to_string(q)), &a, &b);
  gtk_text_buffer_apply_tag(w->buffer, NamedTag(w->buffer, "q:" + std::to_string(align)), &a, &b);
}

// Makes the document to edit and sets base to the format of the first run found, without its text.
// If no paragraph has a run, base stays as the caller passed it.
RichDocument StartDocument(const std::u16string& rtf, RichRun& base) {
  const std::string narrow = Utf16ToUtf8(rtf);
  RichDocument doc = HasRealSizeWord(narrow) ? ReadRtf(narrow) : PlainTextDocument(rtf, base);
  for (const auto& p : doc.paragraphs)
    if (!p.runs.empty()) {
      base = p.runs.front();
      base.text.clear();
      break;
    }
  return doc;
}

}  // namespace

std::u16string RichTextThroughEditorBuffer(const std::u16string& rtf) {
  RichRun base;
  const RichDocument doc = StartDocument(rtf, base);
  GtkTextBuffer* buffer = gtk_text_buffer_new(nullptr);
  Fill(buffer, doc);
  const std::string out = WriteRtf(Read(buffer, base));
  g_object_unref(buffer);
  return Utf8ToUtf16(out);
}

std::optional<std::u16string> EditRichTextOnDisplay(const std::u16string& rtf) {
  if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;
  RichRun base;
  const RichDocument doc = StartDocument(rtf, base);
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Rich Text", nullptr, GTK_DIALOG_MODAL, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 560, 360);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD);
  // The callbacks get this local's address, which works because gtk_dialog_run returns only when
  // the dialog is done.
  EditorWidgets widgets;
  widgets.buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  Fill(widgets.buffer, doc);
  static const char* const styles[][2] = {{"B", "b"}, {"I", "i"}, {"U", "ul"}, {"S", "strike"}};
  for (const auto& s : styles) {
    GtkWidget* b = gtk_button_new_with_label(s[0]);
    // The names are string literals, so the button can keep the bare pointer and needs no destroy
    // function.
    g_object_set_data(G_OBJECT(b), "tag", const_cast<char*>(s[1]));
    g_signal_connect(b, "clicked", G_CALLBACK(ToggleStyle), &widgets);
    gtk_box_pack_start(GTK_BOX(bar), b, FALSE, FALSE, 0);
  }
  GtkWidget* size = gtk_spin_button_new_with_range(4, 400, 1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(size), base.halfPoints / 2.0);
  widgets.size = GTK_SPIN_BUTTON(size);
  gtk_box_pack_start(GTK_BOX(bar), size, FALSE, FALSE, 0);
  GtkWidget* setSize = gtk_button_new_with_label("pt");
  g_signal_connect(setSize, "clicked", G_CALLBACK(ApplySize), &widgets);
  gtk_box_pack_start(GTK_BOX(bar), setSize, FALSE, FALSE, 0);
  static const char* const aligns[] = {"Left", "Centre", "Right", "Justify"};
  for (int q = 0; q < 4; ++q) {
    GtkWidget* b = gtk_button_new_with_label(aligns[q]);
    g_object_set_data(G_OBJECT(b), "align", GINT_TO_POINTER(q));
    g_signal_connect(b, "clicked", G_CALLBACK(ApplyAlign), &widgets);
    gtk_box_pack_start(GTK_BOX(bar), b, FALSE, FALSE, 0);
  }
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  gtk_box_pack_start(GTK_BOX(area), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), scroll, TRUE, TRUE, 0);
  gtk_widget_show_all(dialog);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  std::optional<std::u16string> out;
  // The buffer has to be read before the dialog is destroyed, as the view owns it. Any response
  // but OK, closing the window included, leaves the result empty.
  if (response == GTK_RESPONSE_OK) out = Utf8ToUtf16(WriteRtf(Read(widgets.buffer, base)));
  gtk_widget_destroy(dialog);
  return out;
}

}  // namespace kadro::platform

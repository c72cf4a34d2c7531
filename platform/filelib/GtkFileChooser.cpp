#include "platform/filelib/GtkFileChooser.h"

#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TWindow.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/gtk/TGtkBackend.h"

#include <gtk/gtk.h>

#include <cctype>
#include <string>
#include <vector>

namespace kadro::platform::filelib {

namespace {

void AddFilters(GtkFileChooser* fc, const TFileChooser& chooser, std::vector<GtkFileFilter*>& made) {
  for (const TFileChooser::Filter& f : chooser.Filters()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.description.c_str());
    size_t start = 0;
    while (start <= f.pattern.size()) {
      size_t end = f.pattern.find(';', start);
      if (end == std::string::npos) end = f.pattern.size();
      const std::string one = f.pattern.substr(start, end - start);
      // GTK patterns are case-sensitive; the files of this program come in either case.
      if (!one.empty()) {
        std::string any;
        for (char c : one) {
          if (std::isalpha(static_cast<unsigned char>(c))) {
            any += '[';
            any += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            any += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            any += ']';
          } else {
            any += c;
          }
        }
        gtk_file_filter_add_pattern(filter, any.c_str());
      }
      start = end + 1;
    }
    gtk_file_chooser_add_filter(fc, filter);
    made.push_back(filter);
  }
  const int pos = chooser.FilterPosition();
  if (pos >= 1 && static_cast<size_t>(pos) <= made.size()) gtk_file_chooser_set_filter(fc, made[pos - 1]);
}

struct PreviewPane {
  TFileChooser* chooser;
  GtkWidget* image;
  GtkWidget* text;
};

// The picture of a preview as a pixbuf the pane can show (opaque, top row first).
GdkPixbuf* PixbufOf(const TDib& dib) {
  if (dib.Width() <= 0 || dib.Height() <= 0) return nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, dib.Width(), dib.Height());
  if (pb == nullptr) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      const COLORREF c = dib.GetPixel(x, y);
      guchar* p = pixels + y * stride + x * 3;
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
    }
  return pb;
}

void UpdatePreviewThunk(GtkFileChooser* fc, gpointer data) {
  auto* pane = static_cast<PreviewPane*>(data);
  gchar* name = gtk_file_chooser_get_preview_filename(fc);
  if (name == nullptr) {
    gtk_file_chooser_set_preview_widget_active(fc, FALSE);
    return;
  }
  const TFileChooser::Preview shown = pane->chooser->SelectionChanged(name);
  g_free(name);
  GdkPixbuf* pb = shown.picture ? PixbufOf(*shown.picture) : nullptr;
  gtk_image_set_from_pixbuf(GTK_IMAGE(pane->image), pb);
  if (pb != nullptr) g_object_unref(pb);
  gtk_label_set_text(GTK_LABEL(pane->text), shown.text.c_str());
  gtk_file_chooser_set_preview_widget_active(fc, pb != nullptr || !shown.text.empty());
}

// Return in the chooser's name or location field takes what was typed, as its button would. The
// chooser turns its button on only once it has looked at the typing (for a path, a moment after
// the last key); while it is off, the Return of a fast typist (or one right after a paste) fell
// on a button that was off and did nothing. The button is turned on for that Return: the chooser
// still decides what the name means (a folder opens, a missing file is refused). Runs before the
// field gets the key.
gboolean ReturnTakesTheTyping(GtkWidget* dialog, GdkEventKey* ev, gpointer) {
  if (ev->keyval != GDK_KEY_Return && ev->keyval != GDK_KEY_KP_Enter && ev->keyval != GDK_KEY_ISO_Enter) return FALSE;
  if (ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
  if (focus == nullptr || !GTK_IS_ENTRY(focus) || gtk_entry_get_text_length(GTK_ENTRY(focus)) == 0) return FALSE;
  if (GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT))
    gtk_widget_set_sensitive(accept, TRUE);
  return FALSE;
}

}  // namespace

namespace {

// The top-level window of the dialog's owner on the display, when it has one.
GtkWindow* OwnerWindow(HWND owner) {
  auto* backend = dynamic_cast<TGtkBackend*>(&GetWindowBackend());
  TWindow* w = TWindow::FromHandle(owner);
  while (w != nullptr && w->GetParent() != nullptr && (w->GetStyle() & WS_CHILD)) w = w->GetParent();
  void* widget = backend != nullptr && w != nullptr ? backend->WidgetOf(*w) : nullptr;
  return widget != nullptr && GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
}

}  // namespace

int RunGtkFileChooser(TFileChooser& chooser, HWND owner) {
  const bool save = chooser.IsSave();
  // Kept above its owner's window by the window manager, and given the keys over it.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(chooser.GetCaption().c_str(), OwnerWindow(owner),
                                                  save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(dialog);
  // Return in the name field (or on a file) opens or saves, as its button does.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(ReturnTakesTheTyping), nullptr);
  GtkWidget* readOnly = nullptr;
  if (!save && chooser.ShowsReadOnlyBox()) {
    readOnly = gtk_check_button_new_with_label("Open as read-only");
    gtk_file_chooser_set_extra_widget(fc, readOnly);
  }
  gtk_file_chooser_set_select_multiple(fc, !save && chooser.AllowsMany());
  std::vector<GtkFileFilter*> filters;
  AddFilters(fc, chooser, filters);
  if (!chooser.InitialFolder().empty()) gtk_file_chooser_set_current_folder(fc, chooser.InitialFolder().c_str());
  if (save && !chooser.InitialName().empty()) {
    const std::string& n = chooser.InitialName();
    const auto slash = n.find_last_of("/\\");
    gtk_file_chooser_set_current_name(fc, (slash == std::string::npos ? n : n.substr(slash + 1)).c_str());
  }
  PreviewPane pane{&chooser, nullptr, nullptr};
  if (chooser.OnSelectionChanged) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    pane.image = gtk_image_new();
    pane.text = gtk_label_new("");
    gtk_label_set_line_wrap(GTK_LABEL(pane.text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(pane.text), 24);
    gtk_box_pack_start(GTK_BOX(box), pane.image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), pane.text, FALSE, FALSE, 0);
    gtk_widget_show_all(box);
    gtk_file_chooser_set_preview_widget(fc, box);
    gtk_file_chooser_set_use_preview_label(fc, FALSE);
    g_signal_connect(fc, "update-preview", G_CALLBACK(UpdatePreviewThunk), &pane);
  }
  int answer = IDCANCEL;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(fc);
    std::vector<std::string> paths;
    for (GSList* f = files; f; f = f->next) {
      paths.emplace_back(static_cast<char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
    if (paths.size() == 1) {
      chooser.Choose(paths.front());
    } else if (paths.size() > 1) {
      const auto slash = paths.front().find_last_of('/');
      const std::string folder = paths.front().substr(0, slash);
      std::vector<std::string> names;
      for (const std::string& p : paths) names.push_back(p.substr(p.find_last_of('/') + 1));
      chooser.ChooseMany(folder, names);
    }
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(fc);
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i] == chosen) chooser.SelectFilter(static_cast<int>(i) + 1);
    if (readOnly) chooser.SetReadOnly(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(readOnly)));
    answer = paths.empty() ? IDCANCEL : IDOK;
  }
  gtk_widget_destroy(dialog);
  return answer;
}

}  // namespace kadro::platform::filelib

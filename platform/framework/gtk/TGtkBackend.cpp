#include "platform/framework/gtk/TGtkBackend.h"

#include <clocale>

#include "platform/framework/EditStyles.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TClipboard.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TCursor.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TDropFiles.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/MenuItemText.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TRichEdit.h"
#include "platform/framework/TScroller.h"
#include "platform/framework/gtk/KeyboardLayoutQuery.h"
#include "platform/gdi/TBitmap.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <vector>

using kadro::platform::PostChars;
using kadro::platform::PostKey;
using kadro::platform::PostMouse;

namespace {

const char* const kHwndKey = "kadro-hwnd";

HWND HwndOf(gpointer object) {
  return static_cast<HWND>(reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(object), kHwndKey)));
}

void SetHwnd(gpointer object, HWND hwnd) {
  g_object_set_data(G_OBJECT(object), kHwndKey, reinterpret_cast<gpointer>(static_cast<uintptr_t>(hwnd)));
}

bool IsTopLevel(const TWindow& w) { return !w.GetParent() || !(w.GetStyle() & WS_CHILD); }

// An MDI child frame shows a caption and a border of its own on the display, inside its
// framework rectangle; its client area (and its children) sit below the caption, within the border.
constexpr int kMdiCaption = 22;
constexpr int kMdiBorder = 4;
// The scroll bars of a window with a scroller lie along its right and bottom edges, outside its
// client area as a system's do: what fits into the window fits beside them.
constexpr int kScrollBarThickness = 14;
bool ReservesScrollBar(const TWindow& w, bool horizontal) {
  return w.GetScroller() != nullptr && (w.Attr.Style & (horizontal ? WS_HSCROLL : WS_VSCROLL)) != 0;
}
constexpr int kMdiMinW = 80;
constexpr int kMdiMinH = kMdiCaption + 2 * kMdiBorder + 10;

bool IsMdiFrame(const TWindow& w) { return dynamic_cast<const TMDIChild*>(&w) != nullptr; }

// Which part of an MDI child's frame a point hits: edges to drag (left 1, top 2, right 4,
// bottom 8), the caption (16), or its client area (0).
enum : int { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8, kCaptionHit = 16, kCloseHit = 32 };
// The close box at the caption's right end.
constexpr int kMdiCloseBox = kMdiCaption - kMdiBorder - 2;
RECT MdiCloseBox(const TWindow& w) {
  const LONG right = w.Attr.W - kMdiBorder - 2;
  return RECT{right - kMdiCloseBox, kMdiBorder + 1, right, kMdiBorder + 1 + kMdiCloseBox};
}
int MdiHit(const TWindow& w, double x, double y) {
  const RECT box = MdiCloseBox(w);
  if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return kCloseHit;
  int edges = 0;
  if (x < kMdiBorder) edges |= kEdgeLeft;
  if (x >= w.Attr.W - kMdiBorder) edges |= kEdgeRight;
  if (y < kMdiBorder) edges |= kEdgeTop;
  if (y >= w.Attr.H - kMdiBorder) edges |= kEdgeBottom;
  if (edges) return edges;
  return y < kMdiCaption ? kCaptionHit : 0;
}

const char* EdgeCursorName(int hit) {
  switch (hit) {
    case kEdgeLeft | kEdgeTop:
    case kEdgeRight | kEdgeBottom: return "nwse-resize";
    case kEdgeRight | kEdgeTop:
    case kEdgeLeft | kEdgeBottom: return "nesw-resize";
    case kEdgeLeft:
    case kEdgeRight: return "ew-resize";
    case kEdgeTop:
    case kEdgeBottom: return "ns-resize";
    default: return nullptr;
  }
}

TMDIChild* MdiChildOf(TWindow* w) {
  for (; w; w = w->GetParent())
    if (auto* c = dynamic_cast<TMDIChild*>(w)) return c;
  return nullptr;
}

// A check box or radio button shows its state; a radio button turned off hands the group's
// "on" to the group's hidden button, so a group may show none chosen.
void ShowCheck(GtkWidget* widget, bool on) {
  if (on || !GTK_IS_RADIO_BUTTON(widget)) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), on);
    return;
  }
  if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget))) return;
  for (GSList* l = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget)); l; l = l->next)
    if (!gtk_widget_get_parent(GTK_WIDGET(l->data))) {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->data), TRUE);
      return;
    }
}

bool IsOwnerDrawnButton(const TWindow& w) {
  const auto* button = dynamic_cast<const TButton*>(&w);
  return button != nullptr && std::string_view(button->Kind()) == "OWNERBUTTON";
}

TWindow* TopLevelOf(TWindow* w) {
  while (w && !IsTopLevel(*w)) w = w->GetParent();
  return w;
}

// Menu texts mark their mnemonic with '&' ("&&" is a plain one); GTK marks it with '_'.
std::string MnemonicLabel(const std::string& text) {
  std::string out;
  const std::string shown = text.substr(0, text.find('\t'));
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '&' && i + 1 < shown.size() && shown[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (shown[i] == '&') {
      out += '_';
    } else if (shown[i] == '_') {
      out += "__";
    } else {
      out += shown[i];
    }
  }
  return out;
}

// The key a menu text names after its tab ("Ctrl+S", "Ctrl+F4", "F1") shows at the item's right.
void ShowAcceleratorText(GtkWidget* item, const std::string& text) {
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return;
  const std::string named = kadro::platform::KeyOfMenuItemText(text);
  std::string rest = named, spec;
  for (size_t plus = rest.find('+'); plus != std::string::npos && plus + 1 < rest.size(); plus = rest.find('+')) {
    const std::string mod = rest.substr(0, plus);
    if (mod == "Ctrl") spec += "<Control>";
    if (mod == "Shift") spec += "<Shift>";
    if (mod == "Alt") spec += "<Alt>";
    rest = rest.substr(plus + 1);
  }
  if (rest.size() == 1) rest[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
  guint key = 0;
  GdkModifierType mods{};
  if (!named.empty()) gtk_accelerator_parse((spec + rest).c_str(), &key, &mods);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (key != 0 && GTK_IS_ACCEL_LABEL(label)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
  } else if (key == 0 && GTK_IS_LABEL(label)) {
    // Not a key but a description (the special characters' names): it follows the item's text.
    std::string description;
    for (char c : text.substr(tab + 1)) description += c == '_' ? std::string("__") : std::string(1, c);
    const std::string shown = MnemonicLabel(text) + "    " + description;
    gtk_label_set_text_with_mnemonic(GTK_LABEL(label), shown.c_str());
  }
}

// A static's text: its line breaks are CR LF (or a CR alone) where GTK breaks at LF.
std::string StaticLabel(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';
  }
  return MnemonicLabel(out);
}

// An edit of several lines holds its line breaks as CR LF; GTK's text view breaks at LF.
std::string ViewText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string EditText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string TextOfView(GtkTextView* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  std::string out = EditText(text ? text : "");
  g_free(text);
  return out;
}

void ShowInView(GtkTextView* view, const std::string& text) {
  if (TextOfView(view) == text) return;
  const std::string shown = ViewText(text);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(view), shown.c_str(), static_cast<int>(shown.size()));
}

// Where GTK shows no mnemonic (a frame's title), the marks go and "&&" is a plain '&'.
std::string PlainLabel(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

UINT VirtualKeyOf(guint keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return VK_F1 + (keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Delete: return VK_DELETE;
    case GDK_KEY_Insert: return VK_INSERT;
    case GDK_KEY_Home: return VK_HOME;
    case GDK_KEY_End: return VK_END;
    case GDK_KEY_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: return VK_NEXT;
    case GDK_KEY_Left: return VK_LEFT;
    case GDK_KEY_Right: return VK_RIGHT;
    case GDK_KEY_Up: return VK_UP;
    case GDK_KEY_Down: return VK_DOWN;
    case GDK_KEY_space: return VK_SPACE;
    case GDK_KEY_Menu: return VK_APPS;
    case GDK_KEY_KP_Add: return 0x6B;
    case GDK_KEY_KP_Subtract: return 0x6D;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R: return VK_MENU;
    default: return 0;
  }
}

WPARAM KeyFlags(guint state) {
  WPARAM flags = 0;
  if (state & GDK_BUTTON1_MASK) flags |= MK_LBUTTON;
  if (state & GDK_BUTTON2_MASK) flags |= MK_MBUTTON;
  if (state & GDK_BUTTON3_MASK) flags |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) flags |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) flags |= MK_CONTROL;
  return flags;
}

WPARAM ButtonFlag(guint button) {
  return button == 1 ? MK_LBUTTON : button == 2 ? MK_MBUTTON : button == 3 ? MK_RBUTTON : 0;
}

}  // namespace

struct TGtkBackend::Impl {
  struct Entry {
    GtkWidget* toplevel = nullptr;  // the GtkWindow of a top-level window
    GtkWidget* layer = nullptr;     // a top-level's GtkLayout holding its descendants' widgets
    GtkWidget* menubar = nullptr;
    GtkWidget* widget = nullptr;    // what shows the window's client area (or the control)
    GtkWidget* placed = nullptr;    // what sits in the layer (the widget or a scroller round it)
    GtkListStore* store = nullptr;  // list boxes
    std::map<UINT, GtkWidget*> menuItems;
    // The scroll bars of a window with a scroller, over its client area's right and bottom edges.
    GtkWidget* hbar = nullptr;
    GtkWidget* vbar = nullptr;
  };

  // A caption or border of an MDI child being dragged by the user.
  struct TFrameDrag {
    HWND child = 0;
    int hit = 0;
    double rootX = 0, rootY = 0;
    RECT start{};
  };
  TFrameDrag drag;
  // The text of the tip the display last asked a window for.
  std::string lastToolTip;

  std::map<HWND, Entry> entries;
  TGtkBackend* self = nullptr;
  // Changes the framework makes are shown on the widgets without coming back as user input.
  int syncing = 0;
  GtkWidget* openMenu = nullptr;  // the menu shell with the keyboard now, if any
  guint enterIdleSource = 0;
  GtkWidget* grabbed = nullptr;
  // Top-levels the window manager resized, told to the framework once GTK's allocation is over.
  std::set<HWND> resizedTopLevels;
  guint layerSizeSource = 0;

  Entry* Find(HWND h) {
    auto it = entries.find(h);
    return it == entries.end() ? nullptr : &it->second;
  }
  Entry* Find(const TWindow& w) { return Find(w.GetHandle()); }

  // The top-left of a window's client area in its top-level's client coordinates.
  static POINT OffsetInTopLevel(const TWindow& w) {
    POINT p{0, 0};
    for (const TWindow* c = &w; c && !IsTopLevel(*c); c = c->GetParent()) {
      p.x += c->Attr.X;
      p.y += c->Attr.Y;
      if (c != &w && IsMdiFrame(*c)) {
        p.x += kMdiBorder;
        p.y += kMdiCaption;
      }
    }
    return p;
  }

  // The size a window shows at: cut to the inside of the MDI child frames around it.
  static SIZE ShownSize(const TWindow& w) {
    const POINT at = OffsetInTopLevel(w);
    LONG right = at.x + std::max(1, w.Attr.W), bottom = at.y + std::max(1, w.Attr.H);
    for (const TWindow* c = w.GetParent(); c && !IsTopLevel(*c); c = c->GetParent()) {
      if (!IsMdiFrame(*c)) continue;
      const POINT o = OffsetInTopLevel(*c);
      right = std::min<LONG>(right, o.x + c->Attr.W - kMdiBorder);
      bottom = std::min<LONG>(bottom, o.y + c->Attr.H - kMdiBorder);
    }
    return SIZE{std::max<LONG>(1, right - at.x), std::max<LONG>(1, bottom - at.y)};
  }

  // Puts a window's widgets (and its descendants') above their siblings.
  void RaiseTree(TWindow& w) {
    if (Entry* e = Find(w); e && e->placed)
      if (GdkWindow* gw = gtk_widget_get_window(e->placed); gw && gtk_widget_get_has_window(e->placed))
        gdk_window_raise(gw);
    for (TWindow* c : w.GetChildren())
      if (c->IsWindow() && !IsTopLevel(*c)) RaiseTree(*c);
  }

  // Whether a child shows inside its top-level; the top-level's own state is its GtkWindow's.
  static bool EffectivelyVisible(const TWindow& w) {
    for (const TWindow* c = &w; c && !IsTopLevel(*c); c = c->GetParent())
      if (!c->IsWindowVisible()) return false;
    return true;
  }

  // A combo box of a bar placed lower than the theme draws it (the toolbar's font and size boxes
  // in a bar of button height) loses its button's padding, so that it stays inside its bar
  // instead of reaching over what lies below. Dialogs give their combo boxes the height they need.
  // An edit shows the face and size its window was given, and reads from the right when its
  // extended style says so.
  // An edit's side is where the window says (right with WS_EX_RIGHT, else left), whichever way its
  // text reads. The text view's own justification counts from where its text starts, and the text
  // decides that: a Hebrew text starts at the right.
  static void JustifyTextView(GtkTextView* view) {
    const bool right = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "kadro-right")) != 0;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    // The first strong character decides, as the text view itself decides (its replacement,
    // the bidi module's paragraph direction, is not in every supported Pango).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    PangoDirection dir = pango_find_base_dir(text, -1);
#pragma GCC diagnostic pop
    g_free(text);
    if (dir == PANGO_DIRECTION_NEUTRAL)
      dir = gtk_widget_get_direction(GTK_WIDGET(view)) == GTK_TEXT_DIR_RTL ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    const bool fromRight = dir == PANGO_DIRECTION_RTL;
    const GtkJustification side = right == fromRight ? GTK_JUSTIFY_LEFT : GTK_JUSTIFY_RIGHT;
    if (gtk_text_view_get_justification(view) != side) gtk_text_view_set_justification(view, side);
  }
  static void ShowEditFont(const TWindow& w, GtkWidget* widget) {
    gtk_widget_set_direction(widget, (w.Attr.ExStyle & WS_EX_RTLREADING) ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    if (GTK_IS_TEXT_VIEW(widget)) {
      g_object_set_data(G_OBJECT(widget), "kadro-right", GINT_TO_POINTER((w.Attr.ExStyle & WS_EX_RIGHT) ? 1 : 0));
      JustifyTextView(GTK_TEXT_VIEW(widget));
      // The side follows the text: a line that reads from the right starts at the right.
      if (!g_object_get_data(G_OBJECT(widget), "kadro-justified")) {
        g_object_set_data(G_OBJECT(widget), "kadro-justified", GINT_TO_POINTER(1));
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), "changed",
                         G_CALLBACK(+[](GtkTextBuffer*, gpointer view) { JustifyTextView(GTK_TEXT_VIEW(view)); }),
                         widget);
      }
    }
    if (w.GetFontFace().empty()) return;
    std::string face;
    for (char c : w.GetFontFace())
      if (c != '"' && c != '\\' && c != ';' && c != '}' && c != '{') face += c;
    const std::string css = "* { font-family: \"" + face + "\"; font-size: " +
                            std::to_string(std::max(1, std::abs(w.GetFontHeight()))) + "px; }";
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), "kadro-font"));
    if (provider == nullptr) {
      provider = gtk_css_provider_new();
      gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      g_object_set_data_full(G_OBJECT(widget), "kadro-font", provider, g_object_unref);
    }
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  }

  static void FitComboHeight(const TWindow& w, GtkWidget* widget, int height) {
    if (!GTK_IS_COMBO_BOX(widget)) return;
    for (const TWindow* p = w.GetParent(); p; p = p->GetParent())
      if (dynamic_cast<const TDialog*>(p)) return;
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    if (gtk_style_context_has_class(style, "kadro-compact")) return;
    int minimum = 0;
    gtk_widget_get_preferred_height(widget, &minimum, nullptr);
    if (minimum <= height) return;
    static GtkCssProvider* compact = [] {
      GtkCssProvider* css = gtk_css_provider_new();
      gtk_css_provider_load_from_data(css,
                                      ".kadro-compact button, .kadro-compact entry { min-height: 0; padding-top: 0; "
                                      "padding-bottom: 0; }",
                                      -1, nullptr);
      gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      return css;
    }();
    (void)compact;
    gtk_style_context_add_class(style, "kadro-compact");
  }

  void Place(TWindow& w) {
    Entry* e = Find(w);
    if (!e || e->toplevel) return;
    TWindow* top = TopLevelOf(&w);
    Entry* te = top ? Find(*top) : nullptr;
    if (!te || !te->layer || !e->placed) return;
    const POINT at = OffsetInTopLevel(w);
    if (gtk_widget_get_parent(e->placed) != te->layer) {
      if (GtkWidget* old = gtk_widget_get_parent(e->placed)) gtk_container_remove(GTK_CONTAINER(old), e->placed);
      gtk_layout_put(GTK_LAYOUT(te->layer), e->placed, at.x, at.y);
    } else {
      gtk_layout_move(GTK_LAYOUT(te->layer), e->placed, at.x, at.y);
    }
    const SIZE shown = ShownSize(w);
    FitComboHeight(w, e->placed, shown.cy);
    gtk_widget_set_size_request(e->placed, shown.cx, shown.cy);
    gtk_widget_set_visible(e->placed, EffectivelyVisible(w));
    PlaceScrollBars(w, *e, te->layer, at, shown);
  }

  // --- scroll bars: a window with a scroller shows its range and position in two bars laid over
  // its right and bottom edges; moving one is the window's WM_HSCROLL or WM_VSCROLL ---
  static constexpr int kBarThickness = kScrollBarThickness;

  void MakeScrollBars(TWindow& w, Entry& e) {
    if (!(w.Attr.Style & (WS_HSCROLL | WS_VSCROLL))) return;
    for (bool horizontal : {true, false}) {
      if (!(w.Attr.Style & (horizontal ? WS_HSCROLL : WS_VSCROLL))) continue;
      GtkWidget* bar = gtk_scrollbar_new(horizontal ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, nullptr);
      // A window of its own keeps the bar above the window's drawing when that is raised.
      GtkWidget* box = gtk_event_box_new();
      gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), TRUE);
      gtk_container_add(GTK_CONTAINER(box), bar);
      SetHwnd(bar, w.GetHandle());
      g_object_set_data(G_OBJECT(bar), "kadro-horizontal", GINT_TO_POINTER(horizontal ? 1 : 0));
      g_signal_connect(bar, "value-changed", G_CALLBACK(OnScrollBar), this);
      gtk_widget_show_all(box);
      gtk_widget_set_no_show_all(box, TRUE);
      (horizontal ? e.hbar : e.vbar) = box;
    }
  }

  void ShowScrollRange(TWindow& w, Entry& e) {
    const TScroller* s = w.GetScroller();
    for (GtkWidget* box : {e.hbar, e.vbar}) {
      if (!box) continue;
      const bool horizontal = box == e.hbar;
      GtkRange* range = GTK_RANGE(gtk_bin_get_child(GTK_BIN(box)));
      GtkAdjustment* a = gtk_range_get_adjustment(range);
      const long max = s ? (horizontal ? s->XRange : s->YRange) : 0;
      const long page = s ? std::max(1L, horizontal ? s->XPage : s->YPage) : 1;
      const long line = s ? std::max(1L, horizontal ? s->XLine : s->YLine) : 1;
      const long pos = s ? (horizontal ? s->XPos : s->YPos) : 0;
      ++syncing;
      // The range covers the canvas; the thumb's last place shows its end at the page's end, where
      // the scroller stops too.
      gtk_adjustment_configure(a, static_cast<double>(pos), 0, static_cast<double>(std::max(max, page)), static_cast<double>(line),
                               static_cast<double>(page), static_cast<double>(page));
      --syncing;
    }
  }

  void PlaceScrollBars(TWindow& w, Entry& e, GtkWidget* layer, POINT at, SIZE shown) {
    if (!e.hbar && !e.vbar) return;
    const TScroller* s = w.GetScroller();
    const bool visible = EffectivelyVisible(w);
    // A bar shows whenever the window keeps its place, a range of nothing with a thumb that
    // fills it: the window never grows under a bar that comes later.
    const bool across = e.hbar && s && ReservesScrollBar(w, true), down = e.vbar && s && ReservesScrollBar(w, false);
    const int w0 = static_cast<int>(shown.cx), h0 = static_cast<int>(shown.cy);
    const int corner = across && down ? kBarThickness : 0;
    const struct {
      GtkWidget* box;
      bool shown;
      int x, y, cx, cy;
    } bars[] = {{e.hbar, across, 0, h0 - kBarThickness, w0 - corner, kBarThickness},
                {e.vbar, down, w0 - kBarThickness, 0, kBarThickness, h0 - corner}};
    for (const auto& b : bars) {
      if (!b.box) continue;
      if (gtk_widget_get_parent(b.box) != layer) {
        if (GtkWidget* old = gtk_widget_get_parent(b.box)) gtk_container_remove(GTK_CONTAINER(old), b.box);
        gtk_layout_put(GTK_LAYOUT(layer), b.box, at.x + b.x, at.y + b.y);
      } else {
        gtk_layout_move(GTK_LAYOUT(layer), b.box, at.x + b.x, at.y + b.y);
      }
      gtk_widget_set_size_request(b.box, std::max(1, b.cx), std::max(1, b.cy));
      gtk_widget_set_visible(b.box, visible && b.shown && b.cx > 0 && b.cy > 0);
      if (GdkWindow* gw = gtk_widget_get_window(b.box); gw && gtk_widget_get_realized(b.box)) gdk_window_raise(gw);
    }
    ShowScrollRange(w, e);
  }

  static void OnScrollBar(GtkRange* range, Impl* self) {
    if (self->syncing) return;
    TWindow* w = TWindow::FromHandle(HwndOf(range));
    if (!w) return;
    const bool horizontal = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(range), "kadro-horizontal")) != 0;
    const long pos = static_cast<long>(gtk_range_get_value(range) + 0.5);
    // The thumb's new place, as the system's scroll bar reports a thumb let go there; the
    // scroller reads the whole position beside the message's 16 bits.
    TScroller* s = w->GetScroller();
    if (s) s->ThumbPos = pos;
    w->SendMessage(horizontal ? WM_HSCROLL : WM_VSCROLL, MAKELONG(static_cast<WORD>(SB_THUMBPOSITION), static_cast<WORD>(pos)), 0);
    if (s && TWindow::FromHandle(HwndOf(range)) == w && w->GetScroller() == s) s->ThumbPos = -1;
  }

  void PlaceTree(TWindow& w) {
    Place(w);
    for (TWindow* c : w.GetChildren())
      if (c->IsWindow() && !IsTopLevel(*c)) PlaceTree(*c);
  }

  // --- the top-level's own client area is a drawing widget too, beneath the children ---
  GtkWidget* MakeCanvas(TWindow& w) {
    GtkWidget* area = gtk_drawing_area_new();
    SetHwnd(area, w.GetHandle());
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    gtk_widget_set_can_focus(area, TRUE);
    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(area, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(area, "scroll-event", G_CALLBACK(OnScroll), this);
    if (w.HasToolTips()) {
      gtk_widget_set_has_tooltip(area, TRUE);
      g_signal_connect(area, "query-tooltip", G_CALLBACK(OnQueryTooltip), this);
    }
    if (w.AcceptsFiles()) AcceptDrops(area);
    return area;
  }

  void AcceptDrops(GtkWidget* widget) {
    static GtkTargetEntry uriTarget = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(widget, GTK_DEST_DEFAULT_ALL, &uriTarget, 1, GDK_ACTION_COPY);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(OnDragData), this);
  }

  void MakeTopLevel(TWindow& w, Entry& e) {
    e.toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    SetHwnd(e.toplevel, w.GetHandle());
    gtk_window_set_title(GTK_WINDOW(e.toplevel), w.GetCaption().c_str());
    if (dynamic_cast<TDialog*>(&w)) {
      // A dialog without a caption (a start-up splash) is a picture of its own: no frame, no
      // buttons to close it with.
      const bool captioned = (w.GetStyle() & WS_CAPTION) == WS_CAPTION;
      gtk_window_set_type_hint(GTK_WINDOW(e.toplevel),
                               captioned ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
      if (!captioned) gtk_window_set_decorated(GTK_WINDOW(e.toplevel), FALSE);
      // A dialog that belongs to no window (the print job's abort window, which must stay usable
      // while the program's windows are disabled) still stays with the program's main window:
      // window managers keep a dialog of no window above every window of the program, so the
      // question or the record selection the program shows next would open under it.
      TWindow* owner = TopLevelOf(w.GetParent());
      if (owner == nullptr)
        if (TApplication* app = TApplication::Current(); app && app->GetMainWindow() != &w) owner = app->GetMainWindow();
      if (owner != nullptr)
        if (Entry* oe = Find(*owner); oe && oe->toplevel)
          gtk_window_set_transient_for(GTK_WINDOW(e.toplevel), GTK_WINDOW(oe->toplevel));
    }
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(e.toplevel), box);
    e.menubar = gtk_menu_bar_new();
    SetHwnd(e.menubar, w.GetHandle());
    g_signal_connect(e.menubar, "deactivate", G_CALLBACK(OnMenuClosed), this);
    gtk_box_pack_start(GTK_BOX(box), e.menubar, FALSE, FALSE, 0);
    // A layout, not a fixed: what the children ask for must not hold the window at a size the
    // framework no longer gives it.
    e.layer = gtk_layout_new(nullptr, nullptr);
    SetHwnd(e.layer, w.GetHandle());
    gtk_box_pack_start(GTK_BOX(box), e.layer, TRUE, TRUE, 0);
    e.widget = MakeCanvas(w);
    gtk_layout_put(GTK_LAYOUT(e.layer), e.widget, 0, 0);
    gtk_widget_set_size_request(e.widget, std::max(1, w.Attr.W), std::max(1, w.Attr.H));
    gtk_window_move(GTK_WINDOW(e.toplevel), w.Attr.X, w.Attr.Y);
    gtk_window_resize(GTK_WINDOW(e.toplevel), std::max(1, w.Attr.W), std::max(1, w.Attr.H));
    g_signal_connect(e.toplevel, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(e.toplevel, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(e.toplevel, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(e.toplevel, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect_after(e.toplevel, "set-focus", G_CALLBACK(OnSetFocus), this);
    g_signal_connect(e.layer, "size-allocate", G_CALLBACK(OnLayerSize), this);
    g_signal_connect(e.toplevel, "window-state-event", G_CALLBACK(OnWindowState), this);
    gtk_widget_show_all(box);
    RebuildMenu(w, e);
  }

  void MakeControl(TWindow& w, Entry& e) {
    GtkWidget* widget = nullptr;
    if (auto* radio = dynamic_cast<TRadioButton*>(&w)) {
      // A run of radio buttons among the siblings is one group.
      GtkWidget* group = nullptr;
      if (TWindow* parent = w.GetParent()) {
        const auto& sib = parent->GetChildren();
        auto it = std::find(sib.begin(), sib.end(), &w);
        if (it != sib.begin())
          if (dynamic_cast<TRadioButton*>(*(it - 1)))
            if (Entry* pe = Find(**(it - 1)); pe && GTK_IS_RADIO_BUTTON(pe->widget)) group = pe->widget;
      }
      if (!group) {
        // A GTK radio group always has one button on, a dialog's group may have none: each group
        // gets a hidden button that is on while none of the shown ones is.
        GtkWidget* none = gtk_radio_button_new(nullptr);
        g_object_ref_sink(none);
        group = none;
        widget = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(group),
                                                                 MnemonicLabel(w.GetCaption()).c_str());
        g_object_set_data_full(G_OBJECT(widget), "kadro-no-choice", none, g_object_unref);
      } else {
        widget = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(group),
                                                                 MnemonicLabel(w.GetCaption()).c_str());
      }
      ShowCheck(widget, radio->GetCheck() == BF_CHECKED);
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
    } else if (auto* check = dynamic_cast<TCheckBox*>(&w)) {
      widget = gtk_check_button_new_with_mnemonic(MnemonicLabel(w.GetCaption()).c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), check->GetCheck() == BF_CHECKED);
      g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
    } else if (IsOwnerDrawnButton(w)) {
      // A button that draws itself (a picture, a preview of the label) is a drawing widget like
      // any window of ours: a GTK button would show its own face over the drawing, at a size of
      // its own. A click on it is its BN_CLICKED.
    } else if (auto* button = dynamic_cast<TButton*>(&w)) {
      widget = gtk_button_new_with_mnemonic(MnemonicLabel(w.GetCaption()).c_str());
      if (button->IsDefault()) gtk_widget_set_can_default(widget, TRUE);
      g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
    } else if (dynamic_cast<TEdit*>(&w) && !dynamic_cast<TRichEdit*>(&w) && (w.Attr.Style & ES_MULTILINE)) {
      // An edit of several lines shows its text from the top, breaks long lines at words and
      // scrolls down when the text is longer than its box.
      widget = gtk_text_view_new();
      gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(widget), GTK_WRAP_WORD_CHAR);
      gtk_text_view_set_left_margin(GTK_TEXT_VIEW(widget), 4);
      gtk_text_view_set_right_margin(GTK_TEXT_VIEW(widget), 4);
      gtk_text_view_set_top_margin(GTK_TEXT_VIEW(widget), 2);
      gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(widget), FALSE);
      ShowInView(GTK_TEXT_VIEW(widget), w.GetCaption());
      GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
      SetHwnd(buffer, w.GetHandle());
      g_signal_connect(buffer, "changed", G_CALLBACK(OnTextViewChanged), this);
      GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
      gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
      gtk_container_add(GTK_CONTAINER(scroller), widget);
      e.placed = scroller;
    } else if (dynamic_cast<TEdit*>(&w) && !dynamic_cast<TRichEdit*>(&w)) {
      // A rich edit draws itself on a canvas and takes its typing as WM_CHAR.
      widget = gtk_entry_new();
      // The template decides a field's width; GTK's own wish (150 pixels) would lay it over its
      // neighbours.
      gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
      gtk_entry_set_text(GTK_ENTRY(widget), w.GetCaption().c_str());
      gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
      if (w.Attr.Style & ES_PASSWORD) gtk_entry_set_visibility(GTK_ENTRY(widget), FALSE);
      g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), this);
    } else if (dynamic_cast<TStatic*>(&w) && !dynamic_cast<TRichEdit*>(&w)) {
      // (A rich edit is a static by its class, but a canvas here: it paints itself and takes
      // the keys, which a label never gets.)
      widget = gtk_label_new(nullptr);
      gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), StaticLabel(w.GetCaption()).c_str());
      gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
      // The dialog's layout gives a long text the lines it needs; a text that still has too
      // little room ends in an ellipsis rather than pushing the widget past its place.
      gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(widget), PANGO_WRAP_WORD_CHAR);
    } else if (dynamic_cast<TGroupBox*>(&w)) {
      widget = gtk_frame_new(PlainLabel(w.GetCaption()).c_str());
    } else if (auto* combo = dynamic_cast<TComboBox*>(&w)) {
      const bool editable = (w.Attr.Style & 0x3) == CBS_DROPDOWN;
      widget = editable ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
      // An item longer than the template's width ends in an ellipsis instead of widening the box
      // over its neighbours (the open list still shows it whole).
      GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
      for (GList* l = cells; l; l = l->next)
        if (GTK_IS_CELL_RENDERER_TEXT(l->data)) g_object_set(l->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
      g_list_free(cells);
      for (int i = 0; i < combo->GetCount(); ++i)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), combo->GetString(i).c_str());
      gtk_combo_box_set_active(GTK_COMBO_BOX(widget), combo->GetSelIndex());
      g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), this);
      if (editable) {
        // The edit field shows the caption; Return in it is the key the control hears.
        GtkWidget* field = gtk_bin_get_child(GTK_BIN(widget));
        gtk_entry_set_width_chars(GTK_ENTRY(field), 1);
        gtk_entry_set_text(GTK_ENTRY(field), w.GetCaption().c_str());
        SetHwnd(field, w.GetHandle());
        g_signal_connect(field, "activate", G_CALLBACK(OnComboFieldActivate), this);
      }
    } else if (auto* list = dynamic_cast<TListBox*>(&w); list && !list->IsOwnerDrawn()) {
      // An owner-drawn list is a drawing widget like any window of ours: its parent paints the items.
      e.store = gtk_list_store_new(1, G_TYPE_STRING);
      widget = gtk_tree_view_new_with_model(GTK_TREE_MODEL(e.store));
      g_object_unref(e.store);
      gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(widget), FALSE);
      gtk_tree_view_append_column(GTK_TREE_VIEW(widget),
                                  gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, nullptr));
      SetHwnd(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget)), w.GetHandle());
      if (list->SelectsSeveral())
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget)), GTK_SELECTION_MULTIPLE);
      g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget)), "changed", G_CALLBACK(OnListSelection), this);
      if ((list->GetStyle() & LBS_MULTIPLESEL) && !(list->GetStyle() & LBS_EXTENDEDSEL))
        g_signal_connect(widget, "button-press-event", G_CALLBACK(OnToggleListPress), this);
      g_signal_connect(widget, "button-press-event", G_CALLBACK(OnListDoubleClick), this);
      e.widget = widget;
      FillList(*list, e);
      GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
      gtk_container_add(GTK_CONTAINER(scroller), widget);
      e.placed = scroller;
    }
    if (!widget) {
      widget = MakeCanvas(w);
      MakeScrollBars(w, e);
    }
    SetHwnd(widget, w.GetHandle());
    e.widget = widget;
    if (!e.placed) e.placed = widget;
    gtk_widget_set_sensitive(e.placed, w.IsWindowEnabled());
    gtk_widget_show_all(e.placed);
    gtk_widget_set_no_show_all(e.placed, TRUE);
  }

  void FillList(TListBox& list, Entry& e) {
    ++syncing;
    if (GTK_IS_COMBO_BOX_TEXT(e.widget)) {
      gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(e.widget));
      for (int i = 0; i < list.GetCount(); ++i)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(e.widget), list.GetString(i).c_str());
    } else if (e.store) {
      gtk_list_store_clear(e.store);
      for (int i = 0; i < list.GetCount(); ++i)
        gtk_list_store_insert_with_values(e.store, nullptr, -1, 0, list.GetString(i).c_str(), -1);
    }
    --syncing;
    ShowSelection(list, e);
  }

  void ShowSelection(TListBox& list, Entry& e) {
    ++syncing;
    if (GTK_IS_COMBO_BOX(e.widget)) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(e.widget), list.GetSelIndex());
    } else if (GTK_IS_TREE_VIEW(e.widget)) {
      GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(e.widget));
      gtk_tree_selection_unselect_all(sel);
      if (list.SelectsSeveral()) {
        for (int i = 0; i < list.GetCount(); ++i) {
          if (!list.IsRowSelected(i)) continue;
          GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
          gtk_tree_selection_select_path(sel, path);
          gtk_tree_path_free(path);
        }
      } else if (list.GetSelIndex() >= 0) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(list.GetSelIndex(), -1);
        gtk_tree_selection_select_path(sel, path);
        gtk_tree_path_free(path);
      }
    }
    --syncing;
  }

  void AddMenuItems(GtkWidget* shell, TMenu& menu, Entry& e, HWND frame) {
    for (auto& item : menu.Items()) {
      GtkWidget* mi = nullptr;
      if (item.kind == TMenu::TItem::Separator) {
        mi = gtk_separator_menu_item_new();
      } else if (item.kind == TMenu::TItem::Popup) {
        mi = gtk_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
        GtkWidget* sub = gtk_menu_new();
        SetHwnd(sub, frame);
        g_object_set_data(G_OBJECT(sub), "kadro-menu", item.popup.get());
        g_signal_connect(sub, "show", G_CALLBACK(OnMenuShow), this);
        g_signal_connect(sub, "hide", G_CALLBACK(OnMenuHide), this);
        if (item.popup) AddMenuItems(sub, *item.popup, e, frame);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(mi), sub);
        SetHwnd(mi, frame);
        g_object_set_data(G_OBJECT(mi), "kadro-popup", GINT_TO_POINTER(1));
        g_signal_connect(mi, "select", G_CALLBACK(OnMenuSelect), this);
      } else {
        mi = CommandItem(item, frame);
        e.menuItems[item.id] = mi;
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(shell), mi);
    }
  }

  // The widget of a command: a check item while the command says it is on, a plain one else.
  GtkWidget* CommandItem(const TMenu::TItem& item, HWND frame) {
    GtkWidget* mi = item.checked ? gtk_check_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str())
                                 : gtk_menu_item_new_with_mnemonic(MnemonicLabel(item.text).c_str());
    if (item.checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(mi), TRUE);
    ShowAcceleratorText(mi, item.text);
    gtk_widget_set_sensitive(mi, item.enabled);
    SetHwnd(mi, frame);
    g_object_set_data(G_OBJECT(mi), "kadro-id", GUINT_TO_POINTER(item.id));
    g_signal_connect(mi, "activate", G_CALLBACK(OnMenuActivate), this);
    g_signal_connect(mi, "select", G_CALLBACK(OnMenuSelect), this);
    return mi;
  }

  // A plain item whose command is now on (a view mode chosen, a toggle set) becomes a check item
  // in its place, so that the menu shows the mark; the menu around it stays as it is, open or not.
  GtkWidget* TurnIntoCheckItem(GtkWidget* mi, const TMenu::TItem& item, HWND frame) {
    GtkWidget* shell = gtk_widget_get_parent(mi);
    if (!shell || !GTK_IS_MENU_SHELL(shell)) return mi;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    const gint position = g_list_index(children, mi);
    g_list_free(children);
    GtkWidget* check = CommandItem(item, frame);
    gtk_menu_shell_insert(GTK_MENU_SHELL(shell), check, position);
    gtk_widget_show(check);
    gtk_widget_destroy(mi);
    return check;
  }

  // The GtkWindow at the framework's size: its client area plus the menu bar above it.
  static void SizeTopLevel(TWindow& w, Entry& e) {
    int menuHeight = 0;
    if (e.menubar && gtk_widget_get_visible(e.menubar)) gtk_widget_get_preferred_height(e.menubar, nullptr, &menuHeight);
    gtk_widget_set_size_request(e.widget, std::max(1, w.Attr.W), std::max(1, w.Attr.H));
    gtk_window_resize(GTK_WINDOW(e.toplevel), std::max(1, w.Attr.W), std::max(1, w.Attr.H) + menuHeight);
  }

  void RebuildMenu(TWindow& w, Entry& e) {
    if (!e.menubar) return;
    auto* frame = dynamic_cast<TFrameWindow*>(&w);
    TMenu* menu = frame ? frame->GetMenu() : nullptr;
    // An open menu keeps its items: only their state changes.
    bool sameShape = menu && !e.menuItems.empty();
    if (sameShape) {
      // Items taken away (a shorter list of recent files) or added make the menu anew.
      const std::vector<UINT> ids = menu->CommandIds();
      sameShape = std::set<UINT>(ids.begin(), ids.end()).size() == e.menuItems.size();
      for (UINT id : ids)
        if (!e.menuItems.count(id)) sameShape = false;
    }
    if (sameShape) {
      for (UINT id : menu->CommandIds()) {
        const TMenu::TItem* item = menu->FindItem(id);
        GtkWidget* mi = e.menuItems[id];
        if (item->checked && !GTK_IS_CHECK_MENU_ITEM(mi)) {
          ++syncing;
          mi = e.menuItems[id] = TurnIntoCheckItem(mi, *item, w.GetHandle());
          --syncing;
        }
        gtk_widget_set_sensitive(mi, item->enabled);
        gtk_menu_item_set_label(GTK_MENU_ITEM(mi), MnemonicLabel(item->text).c_str());
        if (GTK_IS_CHECK_MENU_ITEM(mi)) {
          ++syncing;
          gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(mi), item->checked != 0);
          --syncing;
        }
      }
      return;
    }
    e.menuItems.clear();
    GList* children = gtk_container_get_children(GTK_CONTAINER(e.menubar));
    for (GList* l = children; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(children);
    if (menu) AddMenuItems(e.menubar, *menu, e, w.GetHandle());
    gtk_widget_show_all(e.menubar);
    gtk_widget_set_visible(e.menubar, menu && !menu->Items().empty());
    if (e.toplevel) SizeTopLevel(w, e);
  }

  // --- signals ---
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, Impl* self) {
    TWindow* w = TWindow::FromHandle(HwndOf(widget));
    if (!w) return FALSE;
    TBitmap& backing = w->GetBacking();
    // The backing's words are 0x00RRGGBB, cairo's RGB24: shown as they are, without a copy.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(backing.Pixels()), CAIRO_FORMAT_RGB24, backing.Width(), backing.Height(),
        backing.Width() * 4);
    const bool framed = IsMdiFrame(*w);
    if (framed) {
      DrawMdiFrame(cr, *w);
      cairo_save(cr);
      cairo_rectangle(cr, kMdiBorder, kMdiCaption, std::max(0, w->Attr.W - 2 * kMdiBorder),
                      std::max(0, w->Attr.H - kMdiCaption - kMdiBorder));
      cairo_clip(cr);
      cairo_translate(cr, kMdiBorder, kMdiCaption);
    }
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
    const TCaretState& caret = kadro::platform::Caret();
    if (caret.window == w && caret.Visible()) {
      cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_rectangle(cr, caret.pos.x, caret.pos.y, caret.width, caret.height);
      cairo_fill(cr);
    }
    if (framed) cairo_restore(cr);
    (void)self;
    // Others may look at the window once it is drawn (a modal dialog's scripted answer).
    return FALSE;
  }

  // The frame of an MDI child: a border in the face colour and a caption with the title, in the
  // active caption colour for the active child.
  static void DrawMdiFrame(cairo_t* cr, TWindow& w) {
    auto* client = dynamic_cast<TMDIClient*>(w.GetParent());
    const bool active = client && client->GetActiveMDIChild() == &w;
    auto source = [&](COLORREF c) {
      cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    };
    source(GetSysColor(COLOR_BTNFACE));
    cairo_rectangle(cr, 0, 0, w.Attr.W, w.Attr.H);
    cairo_fill(cr);
    source(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    cairo_rectangle(cr, kMdiBorder, kMdiBorder, std::max(0, w.Attr.W - 2 * kMdiBorder), kMdiCaption - kMdiBorder);
    cairo_fill(cr);
    source(GetSysColor(COLOR_WINDOWFRAME));
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, w.Attr.W - 1, w.Attr.H - 1);
    cairo_stroke(cr);
    // The window's icon at the caption's left, the title after it.
    int titleX = kMdiBorder + 4;
    if (const std::shared_ptr<const TBitmap> icon = w.GetIconPicture(); icon && icon->Width() > 0 && icon->Height() > 0) {
      const int side = kMdiCaption - kMdiBorder - 4;
      cairo_surface_t* picture = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(icon->Pixels())), CAIRO_FORMAT_RGB24, icon->Width(),
          icon->Height(), icon->Width() * 4);
      cairo_save(cr);
      cairo_translate(cr, kMdiBorder + 3, kMdiBorder + 2);
      cairo_scale(cr, static_cast<double>(side) / icon->Width(), static_cast<double>(side) / icon->Height());
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(picture);
      titleX += side + 3;
    }
    source(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, titleX, kMdiCaption - 6);
    cairo_show_text(cr, w.GetCaption().c_str());
    // The close box: a button face with a cross.
    const RECT box = MdiCloseBox(w);
    source(GetSysColor(COLOR_BTNFACE));
    cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_fill(cr);
    source(GetSysColor(COLOR_BTNTEXT));
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, box.left + 4, box.top + 4);
    cairo_line_to(cr, box.right - 4, box.bottom - 4);
    cairo_move_to(cr, box.right - 4, box.top + 4);
    cairo_line_to(cr, box.left + 4, box.bottom - 4);
    cairo_stroke(cr);
  }

  // A press on an MDI child's frame activates the child and may start moving or sizing it.
  static bool MdiFramePress(TWindow& w, GdkEventButton* ev, Impl* self) {
    auto* child = dynamic_cast<TMDIChild*>(&w);
    if (!child) return false;
    const int hit = MdiHit(w, ev->x, ev->y);
    if (!hit) return false;
    if (hit == kCloseHit) {
      // The window closes as its close command says (a label window asks to save a change).
      if (ev->type == GDK_BUTTON_RELEASE && ev->button == 1) w.PostMessage(WM_CLOSE);
      return true;
    }
    if (ev->type == GDK_BUTTON_PRESS && ev->button == 1) {
      if (auto* client = dynamic_cast<TMDIClient*>(w.GetParent()); client && client->GetActiveMDIChild() != child)
        client->ActivateChild(child);
      if (!w.IsZoomed())
        self->drag = TFrameDrag{w.GetHandle(), hit, ev->x_root, ev->y_root,
                                RECT{w.Attr.X, w.Attr.Y, w.Attr.X + w.Attr.W, w.Attr.Y + w.Attr.H}};
    }
    return true;
  }

  static void MdiFrameDrag(TWindow& w, const TFrameDrag& d, double rootX, double rootY) {
    const int dx = static_cast<int>(rootX - d.rootX), dy = static_cast<int>(rootY - d.rootY);
    RECT r = d.start;
    if (d.hit == kCaptionHit) {
      r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
    } else {
      if (d.hit & kEdgeLeft) r.left = std::min<LONG>(r.left + dx, r.right - kMdiMinW);
      if (d.hit & kEdgeRight) r.right = std::max<LONG>(r.right + dx, r.left + kMdiMinW);
      if (d.hit & kEdgeTop) r.top = std::min<LONG>(r.top + dy, r.bottom - kMdiMinH);
      if (d.hit & kEdgeBottom) r.bottom = std::max<LONG>(r.bottom + dy, r.top + kMdiMinH);
    }
    if (r.left == w.Attr.X && r.top == w.Attr.Y && r.Width() == w.Attr.W && r.Height() == w.Attr.H) return;
    w.SetWindowPos(0, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
  }

  static TWindow* TopOf(GtkWidget* widget) {
    TWindow* w = TWindow::FromHandle(HwndOf(widget));
    return w ? TopLevelOf(w) : nullptr;
  }

  static gboolean OnButton(GtkWidget* widget, GdkEventButton* ev, Impl* self) {
    TWindow* w = TWindow::FromHandle(HwndOf(widget));
    TWindow* top = w ? TopLevelOf(w) : nullptr;
    if (!top) return FALSE;
    if (ev->type == GDK_3BUTTON_PRESS) return TRUE;
    if (ev->type == GDK_BUTTON_RELEASE && self->drag.child == w->GetHandle() && ev->button == 1) {
      self->drag = TFrameDrag{};
      return TRUE;
    }
    // Pressing anywhere in an MDI child makes it the active one.
    if (ev->type == GDK_BUTTON_PRESS)
      if (TMDIChild* child = MdiChildOf(w))
        if (auto* client = dynamic_cast<TMDIClient*>(child->GetParent()); client && client->GetActiveMDIChild() != child)
          client->ActivateChild(child);
    if (IsMdiFrame(*w) && MdiFramePress(*w, ev, self)) return TRUE;
    if (ev->type == GDK_BUTTON_PRESS) {
      // The second press of a double click comes twice, plain and as the double click: the
      // system sends only the double click.
      if (GdkEvent* next = gdk_event_peek()) {
        const bool dblFollows = next->type == GDK_2BUTTON_PRESS && next->button.button == ev->button;
        gdk_event_free(next);
        if (dblFollows) return TRUE;
      }
    }
    const bool down = ev->type == GDK_BUTTON_PRESS || ev->type == GDK_2BUTTON_PRESS;
    const bool dbl = ev->type == GDK_2BUTTON_PRESS;
    UINT msg = 0;
    switch (ev->button) {
      case 1: msg = dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
      case 2: msg = dbl ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
      case 3: msg = dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
      default: return FALSE;
    }
    // The event's state is from before the press: the pressed button joins it, the released one leaves.
    WPARAM keys = KeyFlags(ev->state);
    keys = down ? (keys | ButtonFlag(ev->button)) : (keys & ~ButtonFlag(ev->button));
    // A control takes the keyboard when it is pressed, as the system's controls do; our other
    // windows take it themselves when they want it (the label view does, a toolbar or a ruler
    // does not: the keys stay with the label after a click on a tool).
    if (down && dynamic_cast<TControl*>(w) != nullptr) gtk_widget_grab_focus(widget);
    const POINT client = ClientPoint(*w, ev->x, ev->y);
    const POINT screen = w->ClientToScreen(client);
    PostMouse(*top, msg, screen, keys);
    // An owner-drawn button is clicked when the left button goes up over it.
    if (msg == WM_LBUTTONUP && IsOwnerDrawnButton(*w) && client.x >= 0 && client.y >= 0 && client.x < w->Attr.W &&
        client.y < w->Attr.H)
      static_cast<TButton*>(w)->Click();
    return TRUE;
  }

  // The display asks for the tip of the point the pointer rests on: the window's own, held for
  // the area the window names (its client coordinates), so that the next area asks again.
  static gboolean OnQueryTooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                 Impl* self) {
    TWindow* w = TWindow::FromHandle(HwndOf(widget));
    if (!w || keyboard) return FALSE;
    std::string text;
    RECT area{};
    if (!w->GetToolTip(ClientPoint(*w, x, y), text, area) || text.empty()) return FALSE;
    gtk_tooltip_set_text(tooltip, text.c_str());
    const RECT origin = ClientRectInWidget(*w);
    GdkRectangle r{area.left + origin.left, area.top + origin.top, area.right - area.left, area.bottom - area.top};
    gtk_tooltip_set_tip_area(tooltip, &r);
    self->lastToolTip = text;
    return TRUE;
  }

  // Where the client area's origin lies in its widget (an MDI child's frame shifts it).
  static RECT ClientRectInWidget(const TWindow& w) {
    return IsMdiFrame(w) ? RECT{kMdiBorder, kMdiCaption, 0, 0} : RECT{};
  }

  // A point of a widget in its window's client coordinates (an MDI child's frame shifts it).
  static POINT ClientPoint(const TWindow& w, double x, double y) {
    if (IsMdiFrame(w)) x -= kMdiBorder, y -= kMdiCaption;
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
  }

  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* ev, Impl* self) {
    TWindow* w = TWindow::FromHandle(HwndOf(widget));
    TWindow* top = w ? TopLevelOf(w) : nullptr;
    if (!top) return FALSE;
    if (self->drag.child && self->drag.child == w->GetHandle()) {
      MdiFrameDrag(*w, self->drag, ev->x_root, ev->y_root);
      return TRUE;
    }
    if (IsMdiFrame(*w)) {
      // The border shows which way it sizes the child.
      const int hit = MdiHit(*w, ev->x, ev->y);
      const char* name = EdgeCursorName(hit);
      GdkWindow* gw = gtk_widget_get_window(widget);
      GdkCursor* cursor = name ? gdk_cursor_new_from_name(gdk_window_get_display(gw), name) : nullptr;
      gdk_window_set_cursor(gw, cursor);
      if (cursor) g_object_unref(cursor);
      if (hit) return TRUE;
    }
    const POINT screen = w->ClientToScreen(ClientPoint(*w, ev->x, ev->y));
    PostMouse(*top, WM_MOUSEMOVE, screen, KeyFlags(ev->state));
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget* widget, GdkEventScroll* ev, Impl*) {
    TWindow* w = TWindow::FromHandle(HwndOf(widget));
    TWindow* top = w ? TopLevelOf(w) : nullptr;
    if (!top) return FALSE;
    int delta = 0;
    if (ev->direction == GDK_SCROLL_UP) delta = WHEEL_DELTA;
    if (ev->direction == GDK_SCROLL_DOWN) delta = -WHEEL_DELTA;
    if (ev->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(-ev->delta_y * WHEEL_DELTA);
    if (!delta) return TRUE;
    const POINT screen = w->ClientToScreen(ClientPoint(*w, ev->x, ev->y));
    PostMouse(*top, WM_MOUSEWHEEL, screen, KeyFlags(ev->state), delta);
    return TRUE;
  }

  // A modifier released while a menu or another window had the keyboard (Alt of Alt+I, whose
  // release the open menu takes) never reaches us: the state of the next key tells it is up, and
  // the program hears its release first, so that key is not taken as Alt+key.
  static void ReleaseLostModifiers(HWND h, UINT vk, bool down, guint state) {
    static bool held[3] = {};
    static const struct {
      UINT vk;
      guint mask;
    } modifiers[] = {{VK_SHIFT, GDK_SHIFT_MASK}, {VK_CONTROL, GDK_CONTROL_MASK}, {VK_MENU, GDK_MOD1_MASK}};
    for (size_t i = 0; i < 3; ++i) {
      if (vk == modifiers[i].vk) continue;
      if (held[i] && !(state & modifiers[i].mask)) PostKey(h, modifiers[i].vk, false);
      held[i] = (state & modifiers[i].mask) != 0;
    }
    for (size_t i = 0; i < 3; ++i)
      if (vk == modifiers[i].vk) held[i] = down;
  }

  static gboolean OnKey(GtkWidget* toplevel, GdkEventKey* ev, Impl*) {
    const HWND h = HwndOf(toplevel);
    if (!TWindow::FromHandle(h)) return FALSE;
    const bool down = ev->type == GDK_KEY_PRESS;
    UINT vk = VirtualKeyOf(ev->keyval);
    // A key that Shift turns into a sign (Ctrl+Shift+0 gives ")") is still the key itself.
    if (vk == 0) {
      guint plain = 0;
      if (gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gtk_widget_get_display(toplevel)),
                                              ev->hardware_keycode, GdkModifierType(0), ev->group, &plain,
                                              nullptr, nullptr, nullptr))
        vk = VirtualKeyOf(plain);
    }
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    // The key goes to the control the display gave the focus to (a click or Tab in GTK's own
    // controls moves it without the framework hearing): the framework's focus follows first.
    if (focus && down)
      if (TWindow* fw = TWindow::FromHandle(HwndOf(focus)); fw && fw != TWindow::GetFocus() && fw->IsWindowEnabled())
        fw->SetFocus();
    ReleaseLostModifiers(h, vk, down, ev->state);
    if (vk) PostKey(h, vk, down);
    // GTK's own controls take their keys themselves; our windows get the text as WM_CHAR. Enter
    // on a check box or radio button is the dialog's (its default button), not a click of it.
    const bool ours = !focus || GTK_IS_DRAWING_AREA(focus);
    // So is Enter in an edit of several lines that does not break its lines on Enter.
    if (!ours) {
      if (vk != VK_RETURN || (ev->state & GDK_MOD1_MASK)) return FALSE;
      if (GTK_IS_TOGGLE_BUTTON(focus)) return TRUE;
      const TWindow* fw = GTK_IS_TEXT_VIEW(focus) ? TWindow::FromHandle(HwndOf(focus)) : nullptr;
      return fw && !(fw->GetStyle() & ES_WANTRETURN) && !(ev->state & GDK_CONTROL_MASK);
    }
    if (down && !(ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
      const gunichar c = gdk_keyval_to_unicode(ev->keyval);
      // Of the control characters only Return, Backspace, Tab and Escape are typed as characters;
      // Delete (0x7F to the toolkit) is a key alone, or an editor would delete and then insert it.
      if ((c >= 0x20 && !g_unichar_iscntrl(c)) || c == '\r' || c == '\b' || c == '\t' || c == 0x1B) {
        char utf8[8] = {};
        g_unichar_to_utf8(c == '\n' ? '\r' : c, utf8);
        PostChars(h, utf8);
      }
    }
    // Alt goes on to the menu bar's mnemonics; other keys stay ours (no focus moves on Tab).
    return (ev->state & GDK_MOD1_MASK) || vk == VK_MENU || vk == VK_F1 + 9 ? FALSE : TRUE;
  }

  // A key held while the focus goes to a window not ours (the browser the help opened, the
  // toolkit's own message box) is let go there, where we never hear it: it is let go here when
  // the focus leaves, or it would stay down for good and change what every later key and command
  // does (F1 held turns each command into its help). The modifiers follow each key's own state.
  static gboolean OnFocusOut(GtkWidget* toplevel, GdkEvent*, Impl*) {
    const HWND h = HwndOf(toplevel);
    if (!TWindow::FromHandle(h)) return FALSE;
    for (UINT vk = VK_BACK; vk < 256; ++vk)
      if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU && kadro::platform::GetKeyState(static_cast<int>(vk)) < 0)
        PostKey(h, vk, false);
    return FALSE;
  }

  // The framework's focus follows the display's at once: a click or Tab moves the focus between
  // GTK's own controls without the framework hearing, and a control that checks what was typed
  // when it is left (a path that loads its table) must hear it before the click on the next
  // control runs that control's command, not at the next key.
  static void OnSetFocus(GtkWindow* toplevel, GtkWidget* widget, Impl*) {
    // Our own windows (drawing areas) move the framework's focus themselves, as their clicks say.
    if (widget == nullptr || GTK_IS_DRAWING_AREA(widget)) return;
    // A control's own inner widget (a combo box's button) stands for the control.
    for (GtkWidget* at = widget; at != nullptr && at != GTK_WIDGET(toplevel); at = gtk_widget_get_parent(at)) {
      const HWND h = HwndOf(at);
      if (!h) continue;
      TWindow* fw = TWindow::FromHandle(h);
      if (fw && fw != TWindow::GetFocus() && (fw->GetStyle() & WS_CHILD) && fw->IsWindowEnabled()) fw->SetFocus();
      return;
    }
  }

  static gboolean OnDelete(GtkWidget* toplevel, GdkEvent*, Impl*) {
    if (TWindow* w = TWindow::FromHandle(HwndOf(toplevel))) w->PostMessage(WM_CLOSE);
    return TRUE;  // the framework decides, and destroys the window through us
  }

  static void OnLayerSize(GtkWidget* layer, GdkRectangle* alloc, Impl* self) {
    TWindow* w = TWindow::FromHandle(HwndOf(layer));
    Entry* e = w ? self->Find(*w) : nullptr;
    if (!w || !e || self->syncing || !gtk_widget_get_mapped(e->toplevel)) return;
    if (alloc->width == w->Attr.W && alloc->height == w->Attr.H) return;
    // The user (or the window manager: maximised, restored) resized the window. The framework
    // hears it once this allocation is over: widgets it moves and sizes now would keep their old
    // allocation until the next resize, the frame's bars left where the old size had them.
    self->resizedTopLevels.insert(w->GetHandle());
    if (!self->layerSizeSource) self->layerSizeSource = g_idle_add(TellLayerSizes, self);
  }

  static gboolean TellLayerSizes(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->layerSizeSource = 0;
    const std::set<HWND> resized = std::move(self->resizedTopLevels);
    self->resizedTopLevels.clear();
    for (HWND h : resized) {
      TWindow* w = TWindow::FromHandle(h);
      Entry* e = w ? self->Find(*w) : nullptr;
      if (!e || !e->layer || !gtk_widget_get_mapped(e->toplevel)) continue;
      const int width = gtk_widget_get_allocated_width(e->layer), height = gtk_widget_get_allocated_height(e->layer);
      if (width == w->Attr.W && height == w->Attr.H) continue;
      // The framework hears it as WM_SIZE and lays its children out again.
      ++self->syncing;
      w->SetWindowPos(0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
      gtk_widget_set_size_request(e->widget, std::max(1, width), std::max(1, height));
      --self->syncing;
    }
    return G_SOURCE_REMOVE;
  }

  // The window manager maximised, minimised or restored the window: the framework's state says
  // so too, so that the program's own showing of the window keeps it and its placement is saved
  // as the user left it.
  static gboolean OnWindowState(GtkWidget* toplevel, GdkEventWindowState* ev, Impl*) {
    TWindow* w = TWindow::FromHandle(HwndOf(toplevel));
    if (!w) return FALSE;
    if (ev->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) {
      if (ev->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) w->Attr.Style |= WS_MAXIMIZE;
      else w->Attr.Style &= ~WS_MAXIMIZE;
    }
    if (ev->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
      if (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) w->Attr.Style |= WS_MINIMIZE;
      else w->Attr.Style &= ~WS_MINIMIZE;
    }
    return FALSE;
  }

  static void OnClicked(GtkWidget* widget, Impl* self) {
    if (self->syncing) return;
    if (auto* b = dynamic_cast<TButton*>(TWindow::FromHandle(HwndOf(widget)))) b->Click();
  }

  static void OnToggled(GtkWidget* widget, Impl* self) {
    if (self->syncing) return;
    auto* b = dynamic_cast<TCheckBox*>(TWindow::FromHandle(HwndOf(widget)));
    if (!b) return;
    const bool active = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    // A radio group's other button goes off by itself; only the one turned on is the click.
    if (dynamic_cast<TRadioButton*>(b) && !active) return;
    if (active != (b->GetCheck() == BF_CHECKED)) b->Click();
  }

  static void OnEntryChanged(GtkWidget* widget, Impl* self) {
    if (self->syncing) return;
    auto* edit = dynamic_cast<TEdit*>(TWindow::FromHandle(HwndOf(widget)));
    if (!edit) return;
    ++self->syncing;
    edit->Type(gtk_entry_get_text(GTK_ENTRY(widget)));
    // A text the edit's validator refused or rewrote: the field shows what the edit holds.
    if (edit->GetCaption() != gtk_entry_get_text(GTK_ENTRY(widget))) {
      gtk_entry_set_text(GTK_ENTRY(widget), edit->GetCaption().c_str());
      gtk_editable_set_position(GTK_EDITABLE(widget), -1);
    }
    --self->syncing;
  }

  static void OnTextViewChanged(GtkTextBuffer* buffer, Impl* self) {
    if (self->syncing) return;
    auto* edit = dynamic_cast<TEdit*>(TWindow::FromHandle(HwndOf(buffer)));
    Entry* e = edit ? self->Find(*edit) : nullptr;
    if (!e || !GTK_IS_TEXT_VIEW(e->widget)) return;
    ++self->syncing;
    const std::string typed = TextOfView(GTK_TEXT_VIEW(e->widget));
    edit->Type(typed);
    // A text the edit's validator refused or rewrote: the box shows what the edit holds.
    if (edit->GetCaption() != typed) {
      ShowInView(GTK_TEXT_VIEW(e->widget), edit->GetCaption());
      GtkTextIter end;
      gtk_text_buffer_get_end_iter(buffer, &end);
      gtk_text_buffer_place_cursor(buffer, &end);
    }
    --self->syncing;
  }

  static void OnComboFieldActivate(GtkWidget* field, Impl* self) {
    if (self->syncing) return;
    auto* combo = dynamic_cast<TComboBox*>(TWindow::FromHandle(HwndOf(field)));
    if (!combo) return;
    ++self->syncing;
    combo->SetCaption(gtk_entry_get_text(GTK_ENTRY(field)));
    --self->syncing;
    combo->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
  }

  static void OnComboChanged(GtkWidget* widget, Impl* self) {
    if (self->syncing) return;
    auto* combo = dynamic_cast<TComboBox*>(TWindow::FromHandle(HwndOf(widget)));
    if (!combo) return;
    if (gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)) && gtk_combo_box_get_active(GTK_COMBO_BOX(widget)) < 0) {
      // Typing in the edit field: the caption follows, no row is chosen (the typed text is the
      // choice, not the row chosen before).
      ++self->syncing;
      combo->SetSelIndex(-1);
      combo->SetCaption(gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget)))));
      --self->syncing;
      return;
    }
    ++self->syncing;
    combo->Pick(gtk_combo_box_get_active(GTK_COMBO_BOX(widget)));
    if (combo->GetSelIndex() >= 0) combo->SetCaption(combo->GetString(combo->GetSelIndex()));
    --self->syncing;
  }

  // A list of several selections (LBS_MULTIPLESEL, not LBS_EXTENDEDSEL) flips the row a click
  // lands on and leaves the others as they are, as a list of check marks does; GTK's own click
  // would select that row alone.
  static gboolean OnToggleListPress(GtkWidget* view, GdkEventButton* ev, Impl*) {
    if (ev->type != GDK_BUTTON_PRESS || ev->button != 1 || ev->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view)))
      return FALSE;
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), static_cast<gint>(ev->x), static_cast<gint>(ev->y), &path,
                                       nullptr, nullptr, nullptr))
      return FALSE;
    gtk_widget_grab_focus(view);
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    if (gtk_tree_selection_path_is_selected(sel, path))
      gtk_tree_selection_unselect_path(sel, path);
    else
      gtk_tree_selection_select_path(sel, path);
    gtk_tree_path_free(path);
    return TRUE;
  }

  // A double click on a row is the list's double click (GTK's row activation comes from Return
  // and Space as well, which belong to the dialog's default button).
  static gboolean OnListDoubleClick(GtkWidget* view, GdkEventButton* ev, Impl* self) {
    if (ev->type != GDK_2BUTTON_PRESS || ev->button != 1 || ev->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view)))
      return FALSE;
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), static_cast<gint>(ev->x), static_cast<gint>(ev->y), &path,
                                       nullptr, nullptr, nullptr))
      return FALSE;
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    auto* list = dynamic_cast<TListBox*>(TWindow::FromHandle(HwndOf(view)));
    if (list == nullptr || self->syncing) return FALSE;
    // The parent may close the dialog at once: GTK keeps the widget until its event is done.
    list->DoubleClick(row);
    return TRUE;
  }

  static void OnListSelection(GtkTreeSelection* sel, Impl* self) {
    if (self->syncing) return;
    auto* list = dynamic_cast<TListBox*>(TWindow::FromHandle(HwndOf(sel)));
    if (!list) return;
    if (list->SelectsSeveral()) {
      // The rows the user has selected, as a whole.
      std::vector<int> rows;
      GList* paths = gtk_tree_selection_get_selected_rows(sel, nullptr);
      for (GList* p = paths; p != nullptr; p = p->next)
        rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(p->data))[0]);
      g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
      std::sort(rows.begin(), rows.end());
      ++self->syncing;
      list->PickRows(rows);
      --self->syncing;
      return;
    }
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    int index = -1;
    if (gtk_tree_selection_get_selected(sel, &model, &iter)) {
      GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
      index = gtk_tree_path_get_indices(path)[0];
      gtk_tree_path_free(path);
    }
    ++self->syncing;
    list->Pick(index);
    --self->syncing;
  }

  static void OnMenuActivate(GtkWidget* item, Impl* self) {
    if (self->syncing) return;
    // GTK turned a check item over itself; the command's enabler says what it shows.
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
      ++self->syncing;
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
      --self->syncing;
    }
    const UINT id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "kadro-id"));
    // The open menu held the keyboard: a Ctrl or Shift pressed or let go there never reached our
    // windows. The command reads them as the event that chose the item had them.
    GdkModifierType state{};
    if (gtk_get_current_event_state(&state)) {
      kadro::platform::SetKeyState(VK_CONTROL, (state & GDK_CONTROL_MASK) != 0);
      kadro::platform::SetKeyState(VK_SHIFT, (state & GDK_SHIFT_MASK) != 0);
    }
    if (TWindow* frame = TWindow::FromHandle(HwndOf(item))) frame->PostMessage(WM_COMMAND, id, 0);
  }

  // The item the user is on (by pointer or keys): its frame hears WM_MENUSELECT and shows the
  // item's hint; a closed menu is WM_MENUSELECT with flags 0xFFFF.
  static void OnMenuSelect(GtkWidget* item, Impl*) {
    TWindow* frame = TopLevelOf(TWindow::FromHandle(HwndOf(item)));
    if (!frame) return;
    const UINT id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "kadro-id"));
    const UINT flags = g_object_get_data(G_OBJECT(item), "kadro-popup") ? MF_POPUP : 0;
    frame->SendMessage(WM_MENUSELECT, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(flags)), 0);
  }

  static void OnMenuClosed(GtkWidget* shell, Impl*) {
    if (TWindow* frame = TopLevelOf(TWindow::FromHandle(HwndOf(shell))))
      frame->SendMessage(WM_MENUSELECT, MAKELONG(0, static_cast<WORD>(MF_MENUCLOSED)), 0);
  }

  static gboolean EnterIdleTick(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->openMenu) {
      self->enterIdleSource = 0;
      return G_SOURCE_REMOVE;
    }
    // While a menu is open the frame hears that the menu waits for the user.
    if (TWindow* frame = TWindow::FromHandle(HwndOf(self->openMenu))) frame->PostMessage(WM_ENTERIDLE, MSGF_MENU, 0);
    return G_SOURCE_CONTINUE;
  }

  // An open menu holds the keyboard: F1 reaches the program only through it. Its state goes
  // through the queue as ever, and the menu says at once that it waits, so that the program
  // finds F1 held however briefly the key was down.
  static gboolean OnMenuHelpKey(GtkWidget* menu, GdkEventKey* ev, Impl*) {
    if (ev->keyval != GDK_KEY_F1) return FALSE;
    TWindow* frame = TopLevelOf(TWindow::FromHandle(HwndOf(menu)));
    if (frame == nullptr) return TRUE;
    const bool down = ev->type == GDK_KEY_PRESS;
    PostKey(frame->GetHandle(), VK_F1, down);
    if (down) frame->PostMessage(WM_ENTERIDLE, MSGF_MENU, 0);
    return TRUE;
  }

  static void OnMenuShow(GtkWidget* menu, Impl* self) {
    self->openMenu = menu;
    if (!g_object_get_data(G_OBJECT(menu), "kadro-help-key")) {
      g_object_set_data(G_OBJECT(menu), "kadro-help-key", GINT_TO_POINTER(1));
      g_signal_connect(menu, "key-press-event", G_CALLBACK(OnMenuHelpKey), self);
      g_signal_connect(menu, "key-release-event", G_CALLBACK(OnMenuHelpKey), self);
    }
    auto* tmenu = static_cast<TMenu*>(g_object_get_data(G_OBJECT(menu), "kadro-menu"));
    // A popup of TrackPopupMenu had its WM_INITMENUPOPUP before it was built.
    TWindow* frame = TWindow::FromHandle(HwndOf(menu));
    if (frame && !g_object_get_data(G_OBJECT(menu), "kadro-tracked"))
      frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(tmenu), 0);
    if (!self->enterIdleSource) self->enterIdleSource = g_timeout_add(50, EnterIdleTick, self);
  }

  static void OnMenuHide(GtkWidget* menu, Impl* self) {
    if (self->openMenu == menu) self->openMenu = nullptr;
  }

  static void OnDragData(GtkWidget* widget, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint, guint,
                         Impl*) {
    TWindow* w = TWindow::FromHandle(HwndOf(widget));
    if (!w || !w->AcceptsFiles()) return;
    gchar** uris = gtk_selection_data_get_uris(data);
    if (!uris) return;
    std::vector<std::string> files;
    for (gchar** u = uris; *u; ++u) {
      gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
      if (path) files.emplace_back(path);
      g_free(path);
    }
    g_strfreev(uris);
    if (files.empty()) return;
    // The files travel as a drop list the window reads with DragQueryFile.
    auto* drop = new TDropFiles{std::move(files), POINT{x, y}};
    w->PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  }
};

namespace {
TGtkBackend::Impl* theImpl = nullptr;

// Once per process: the settings that make the display the same in every run (no animations,
// no blinking caret) apply before any widget exists.
void QuietSettings() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  g_object_set(settings, "gtk-enable-animations", FALSE, "gtk-cursor-blink", FALSE, nullptr);
}
}  // namespace

TGtkBackend::TGtkBackend() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  theImpl = impl_.get();
}

TGtkBackend::~TGtkBackend() {
  for (auto& [h, e] : impl_->entries)
    if (e.toplevel) gtk_widget_destroy(e.toplevel);
  impl_->entries.clear();
  if (impl_->enterIdleSource) g_source_remove(impl_->enterIdleSource);
  if (impl_->layerSizeSource) g_source_remove(impl_->layerSizeSource);
  if (theImpl == impl_.get()) theImpl = nullptr;
}

std::unique_ptr<TGtkBackend> TGtkBackend::Open() {
  static bool opened = false;
  static bool ok = false;
  if (!opened) {
    opened = true;
    ok = gtk_init_check(nullptr, nullptr);
    // GTK takes the user's locale for everything; numbers in files, driver records and logs
    // must keep the '.' decimal point whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    if (ok) {
      QuietSettings();
      kadro::platform::InstallKeyboardLayoutQuery();
    }
  }
  if (!ok) return nullptr;
  return std::unique_ptr<TGtkBackend>(new TGtkBackend());
}

void TGtkBackend::CreateWidget(TWindow& w) {
  Impl::Entry& e = impl_->entries[w.GetHandle()];
  if (IsTopLevel(w)) {
    impl_->MakeTopLevel(w, e);
    if (w.IsWindowVisible()) WindowChanged(w, TWindowChange::Show);
  } else {
    impl_->MakeControl(w, e);
    impl_->Place(w);
  }
}

void TGtkBackend::DestroyWidget(TWindow& w) {
  Impl::Entry* e = impl_->Find(w);
  if (!e) return;
  if (impl_->grabbed && (impl_->grabbed == e->widget)) CaptureChanged(nullptr);
  GtkWidget* gone = e->toplevel ? e->toplevel : e->placed;
  GtkWidget* hbar = e->hbar;
  GtkWidget* vbar = e->vbar;
  if (e->menubar && impl_->openMenu) impl_->openMenu = nullptr;
  impl_->entries.erase(w.GetHandle());
  if (gone) gtk_widget_destroy(gone);
  if (hbar) gtk_widget_destroy(hbar);
  if (vbar) gtk_widget_destroy(vbar);
}

void TGtkBackend::WindowChanged(TWindow& w, TWindowChange what) {
  Impl::Entry* e = impl_->Find(w);
  if (!e) return;
  ++impl_->syncing;
  switch (what) {
    case TWindowChange::Text:
      if (e->toplevel) {
        gtk_window_set_title(GTK_WINDOW(e->toplevel), w.GetCaption().c_str());
      } else if (GTK_IS_TEXT_VIEW(e->widget)) {
        ShowInView(GTK_TEXT_VIEW(e->widget), w.GetCaption());
      } else if (GTK_IS_ENTRY(e->widget)) {
        if (w.GetCaption() != gtk_entry_get_text(GTK_ENTRY(e->widget)))
          gtk_entry_set_text(GTK_ENTRY(e->widget), w.GetCaption().c_str());
      } else if (GTK_IS_COMBO_BOX(e->widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(e->widget))) {
        GtkWidget* field = gtk_bin_get_child(GTK_BIN(e->widget));
        if (w.GetCaption() != gtk_entry_get_text(GTK_ENTRY(field)))
          gtk_entry_set_text(GTK_ENTRY(field), w.GetCaption().c_str());
      } else if (GTK_IS_BUTTON(e->widget)) {
        gtk_button_set_use_underline(GTK_BUTTON(e->widget), TRUE);
        gtk_button_set_label(GTK_BUTTON(e->widget), MnemonicLabel(w.GetCaption()).c_str());
      } else if (GTK_IS_LABEL(e->widget)) {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(e->widget), StaticLabel(w.GetCaption()).c_str());
      } else if (GTK_IS_FRAME(e->widget)) {
        gtk_frame_set_label(GTK_FRAME(e->widget), PlainLabel(w.GetCaption()).c_str());
      } else {
        gtk_widget_queue_draw(e->widget);
      }
      break;
    case TWindowChange::Geometry:
      if (e->toplevel) {
        gtk_window_move(GTK_WINDOW(e->toplevel), w.Attr.X, w.Attr.Y);
        Impl::SizeTopLevel(w, *e);
      }
      impl_->PlaceTree(w);
      break;
    case TWindowChange::Show:
      if (e->toplevel) {
        if (!w.IsWindowVisible()) {
          gtk_widget_hide(e->toplevel);
        } else {
          Impl::SizeTopLevel(w, *e);
          gtk_widget_show(e->toplevel);
          if (w.IsZoomed()) gtk_window_maximize(GTK_WINDOW(e->toplevel));
          else gtk_window_unmaximize(GTK_WINDOW(e->toplevel));
          if (w.IsIconic()) gtk_window_iconify(GTK_WINDOW(e->toplevel));
        }
      } else {
        impl_->PlaceTree(w);
      }
      break;
    case TWindowChange::Enable:
      gtk_widget_set_sensitive(e->toplevel ? e->toplevel : e->placed, w.IsWindowEnabled());
      break;
    case TWindowChange::Style:
      if (e->widget && (GTK_IS_ENTRY(e->widget) || GTK_IS_TEXT_VIEW(e->widget))) Impl::ShowEditFont(w, e->widget);
      if (w.AcceptsFiles() && e->widget && !g_object_get_data(G_OBJECT(e->widget), "kadro-drop")) {
        g_object_set_data(G_OBJECT(e->widget), "kadro-drop", GINT_TO_POINTER(1));
        impl_->AcceptDrops(e->widget);
      }
      break;
    case TWindowChange::Parent:
      impl_->PlaceTree(w);
      break;
    case TWindowChange::Items:
      if (auto* list = dynamic_cast<TListBox*>(&w)) impl_->FillList(*list, *e);
      break;
    case TWindowChange::Selection:
      if (auto* list = dynamic_cast<TListBox*>(&w)) impl_->ShowSelection(*list, *e);
      break;
    case TWindowChange::Check:
      if (auto* check = dynamic_cast<TCheckBox*>(&w); check && GTK_IS_TOGGLE_BUTTON(e->widget))
        ShowCheck(e->widget, check->GetCheck() == BF_CHECKED);
      break;
    case TWindowChange::Menu:
      impl_->RebuildMenu(w, *e);
      break;
    case TWindowChange::Active:
      if (IsMdiFrame(w)) {
        if (auto* client = dynamic_cast<TMDIClient*>(w.GetParent()); client && client->GetActiveMDIChild() == &w)
          impl_->RaiseTree(w);
        gtk_widget_queue_draw(e->widget);
      }
      break;
    case TWindowChange::Scroll:
      if (e->hbar || e->vbar) impl_->Place(w);
      gtk_widget_queue_draw(e->widget);
      break;
    case TWindowChange::Caret:
      gtk_widget_queue_draw(e->widget);
      break;
    case TWindowChange::Cursor: {
      GdkWindow* gw = e->widget ? gtk_widget_get_window(e->widget) : nullptr;
      if (gw) {
        const TCursor& c = TCursor::Current();
        const char* name = "default";
        switch (c.StandardId()) {
          case IDC_IBEAM: name = "text"; break;
          case IDC_WAIT: name = "wait"; break;
          case IDC_CROSS: name = "crosshair"; break;
          case IDC_SIZEALL: name = "move"; break;
          case IDC_SIZENWSE: name = "nwse-resize"; break;
          case IDC_SIZENESW: name = "nesw-resize"; break;
          case IDC_SIZEWE: name = "ew-resize"; break;
          case IDC_SIZENS: name = "ns-resize"; break;
          case IDC_NO: name = "not-allowed"; break;
          case IDC_HAND: name = "pointer"; break;
          default: break;
        }
        GdkCursor* cursor = nullptr;
        if (const TBitmap* pic = c.Picture()) {
          cairo_surface_t* s = cairo_image_surface_create_for_data(
              reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pic->Pixels())), CAIRO_FORMAT_RGB24, pic->Width(),
              pic->Height(), pic->Width() * 4);
          cursor = gdk_cursor_new_from_surface(gdk_window_get_display(gw), s, c.HotSpot().x, c.HotSpot().y);
          cairo_surface_destroy(s);
        } else {
          cursor = gdk_cursor_new_from_name(gdk_window_get_display(gw), name);
        }
        gdk_window_set_cursor(gw, cursor);
        if (cursor) g_object_unref(cursor);
      }
      break;
    }
  }
  --impl_->syncing;
}

void TGtkBackend::PaintNow(TWindow& w) {
  Impl::Entry* e = impl_->Find(w);
  if (!e || !e->widget) return;
  // The display draws it on its next frame, from the backing the paint just filled.
  gtk_widget_queue_draw(e->widget);
}

void TGtkBackend::PresentNow(TWindow& w) {
  Impl::Entry* e = impl_->Find(w);
  if (!e || !e->toplevel || !gtk_widget_get_visible(e->toplevel)) return;
  // The display maps a new window and draws it in its own time, from the loop that is blocked
  // now: its work runs here until the window has been drawn once more, a second at most. Input
  // that arrives meanwhile is only queued as messages, as the loop would queue it.
  bool drawn = false;
  const gulong handler = g_signal_connect_after(
      e->toplevel, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return FALSE;
      }),
      &drawn);
  gtk_widget_queue_draw(e->toplevel);
  GdkDisplay* display = gtk_widget_get_display(e->toplevel);
  const gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC;
  while (!drawn && g_get_monotonic_time() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      gdk_display_flush(display);
      g_usleep(2000);
    }
  }
  g_signal_handler_disconnect(e->toplevel, handler);
  gdk_display_flush(display);
}

void TGtkBackend::BackingChanged(TWindow& w, const RECT& r) {
  Impl::Entry* e = impl_->Find(w);
  if (!e || !e->widget || !GTK_IS_DRAWING_AREA(e->widget)) return;
  gtk_widget_queue_draw_area(e->widget, r.left, r.top, std::max(1L, static_cast<long>(r.Width())),
                             std::max(1L, static_cast<long>(r.Height())));
}

void TGtkBackend::FocusChanged(TWindow& w) {
  Impl::Entry* e = impl_->Find(w);
  if (!e || !e->widget) return;
  // A combo box takes no focus itself: its own grab gives it to its edit field (or its button).
  if (GTK_IS_COMBO_BOX(e->widget) || gtk_widget_get_can_focus(e->widget)) gtk_widget_grab_focus(e->widget);
}

void TGtkBackend::CaptureChanged(TWindow* w) {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  if (!seat) return;
  if (impl_->grabbed) {
    gdk_seat_ungrab(seat);
    impl_->grabbed = nullptr;
  }
  if (!w) return;
  // While a button is down the display already sends every pointer event to the pressed window,
  // and the framework hands them to the holder.
  if (kadro::platform::MouseKeyFlags() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) return;
  Impl::Entry* e = impl_->Find(*w);
  GdkWindow* gw = e && e->widget ? gtk_widget_get_window(e->widget) : nullptr;
  if (!gw) return;
  // Every pointer event comes to the holder, wherever the pointer goes.
  if (gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr) ==
      GDK_GRAB_SUCCESS)
    impl_->grabbed = e->widget;
}

std::optional<POINT> TGtkBackend::ClientOriginOnScreen(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  GdkWindow* gw = e && e->widget ? gtk_widget_get_window(e->widget) : nullptr;
  if (!gw) return std::nullopt;
  gint x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  GtkAllocation a;
  gtk_widget_get_allocation(e->widget, &a);
  // A widget without its own window draws in its parent's.
  if (!gtk_widget_get_has_window(e->widget)) x += a.x, y += a.y;
  return POINT{x, y};
}

void TGtkBackend::WarpPointer(POINT p) {
  // Framework screen points are the top-level's client coordinates moved to its framework
  // place; on the display the top-level lies where the window manager put it.
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  for (auto& [h, e] : impl_->entries) {
    TWindow* w = TWindow::FromHandle(h);
    if (!w || !e.toplevel || !w->IsWindowVisible()) continue;
    const RECT r = w->GetWindowRect();
    if (p.x < r.left || p.y < r.top || p.x >= r.right || p.y >= r.bottom) continue;
    if (auto origin = ClientOriginOnScreen(*w)) {
      gdk_device_warp(pointer, gdk_display_get_default_screen(display), origin->x + p.x - r.left,
                      origin->y + p.y - r.top);
      return;
    }
  }
  gdk_device_warp(pointer, gdk_display_get_default_screen(display), p.x, p.y);
}

SIZE TGtkBackend::ScreenSize() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return SIZE{1024, 768};
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  return SIZE{r.width, r.height};
}

std::optional<COLORREF> TGtkBackend::ScreenPixel(POINT p) const {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) return std::nullopt;
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(root, p.x, p.y, 1, 1);
  if (!pb) return std::nullopt;
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  const COLORREF c = RGB(px[0], px[1], px[2]);
  g_object_unref(pb);
  return c;
}

std::string TGtkBackend::LastToolTip() const { return impl_->lastToolTip; }

std::optional<SIZE> TGtkBackend::DialogBaseUnits(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->widget == nullptr) return std::nullopt;
  // The average width of the letters and the line height of the font the dialog's texts use.
  PangoLayout* layout =
      gtk_widget_create_pango_layout(e->widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  if (width <= 0 || height <= 0) return std::nullopt;
  return SIZE{(width / 26 + 1) / 2, height};
}

std::optional<SIZE> TGtkBackend::NaturalSize(TWindow& w, int wrapWidth) {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->widget == nullptr || e->toplevel != nullptr) return std::nullopt;
  if (GTK_IS_LABEL(e->widget)) {
    // The text itself: a wrapping label's own wish is a guess at a pleasing shape.
    PangoLayout* layout = gtk_widget_create_pango_layout(e->widget, gtk_label_get_text(GTK_LABEL(e->widget)));
    if (wrapWidth > 0) {
      pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return SIZE{width + 1, height};
  }
  // What GTK asks for on its own: the size request set for the framework's geometry and a hidden
  // widget's zero size put aside while it is asked.
  GtkWidget* widget = e->placed;
  int requestW = -1, requestH = -1;
  gtk_widget_get_size_request(widget, &requestW, &requestH);
  const bool visible = gtk_widget_get_visible(widget);
  ++impl_->syncing;
  gtk_widget_set_size_request(widget, -1, -1);
  if (!visible) gtk_widget_set_visible(widget, TRUE);
  GtkRequisition minimum{}, natural{};
  gtk_widget_get_preferred_size(widget, &minimum, &natural);
  if (!visible) gtk_widget_set_visible(widget, FALSE);
  gtk_widget_set_size_request(widget, requestW, requestH);
  --impl_->syncing;
  // A field, a list or a drawing needs its smallest size across; a button or a check box the
  // whole caption.
  const bool field = GTK_IS_ENTRY(e->widget) || GTK_IS_COMBO_BOX(e->widget) || GTK_IS_TREE_VIEW(e->widget) ||
                     GTK_IS_TEXT_VIEW(e->widget) ||
                     GTK_IS_DRAWING_AREA(e->widget);
  if (GTK_IS_DRAWING_AREA(e->widget)) return SIZE{0, 0};
  if (GTK_IS_TREE_VIEW(e->widget) || GTK_IS_TEXT_VIEW(e->widget)) return SIZE{minimum.width, minimum.height};
  return SIZE{field ? minimum.width : natural.width, natural.height};
}

std::optional<RECT> TGtkBackend::ShownRect(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->placed == nullptr || e->toplevel != nullptr || !gtk_widget_get_mapped(e->placed))
    return std::nullopt;
  GtkAllocation a{};
  gtk_widget_get_allocation(e->placed, &a);
  return RECT{a.x, a.y, a.x + a.width, a.y + a.height};
}

void* TGtkBackend::WidgetOf(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  return e ? (e->toplevel ? e->toplevel : e->widget) : nullptr;
}

std::optional<std::string> TGtkBackend::FieldText(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->widget == nullptr) return std::nullopt;
  if (GTK_IS_ENTRY(e->widget)) return std::string(gtk_entry_get_text(GTK_ENTRY(e->widget)));
  if (GTK_IS_TEXT_VIEW(e->widget)) return TextOfView(GTK_TEXT_VIEW(e->widget));
  if (GTK_IS_COMBO_BOX(e->widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(e->widget)))
    return std::string(gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(e->widget)))));
  return std::nullopt;
}

namespace {

// UTF-16 units of the first `chars` characters of a UTF-8 text.
int WideUnitsOf(const std::string& text, long chars) {
  int units = 0;
  const char* p = text.c_str();
  const char* end = p + text.size();
  for (long i = 0; i < chars && p < end; ++i) {
    units += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
    p = g_utf8_next_char(p);
  }
  return units;
}

// Characters of a UTF-8 text that its first `units` UTF-16 units hold.
long CharsOfWideUnits(const std::string& text, int units) {
  long chars = 0;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (units > 0 && p < end) {
    units -= g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
    p = g_utf8_next_char(p);
    ++chars;
  }
  return chars;
}

// The one-line text field of a widget: an entry itself, or the field of a combo box that has one.
GtkWidget* TextEntryOf(GtkWidget* widget) {
  if (GTK_IS_ENTRY(widget)) return widget;
  if (GTK_IS_COMBO_BOX(widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget))) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (child != nullptr && GTK_IS_ENTRY(child)) return child;
  }
  return nullptr;
}

}  // namespace

std::optional<std::pair<int, int>> TGtkBackend::FieldSelection(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->widget == nullptr) return std::nullopt;
  if (GtkWidget* entry = TextEntryOf(e->widget)) {
    const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
    gint start = 0, end = 0;
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end))
      start = end = gtk_editable_get_position(GTK_EDITABLE(entry));
    return std::pair{WideUnitsOf(text, std::min(start, end)), WideUnitsOf(text, std::max(start, end))};
  }
  if (GTK_IS_TEXT_VIEW(e->widget)) {
    // The field shows "\n" where the edit holds "\r\n": the offsets are counted on the edit's text.
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e->widget));
    GtkTextIter first, a, b;
    gtk_text_buffer_get_start_iter(buffer, &first);
    if (!gtk_text_buffer_get_selection_bounds(buffer, &a, &b)) {
      gtk_text_buffer_get_iter_at_mark(buffer, &a, gtk_text_buffer_get_insert(buffer));
      b = a;
    }
    auto unitsTo = [&](const GtkTextIter& at) {
      gchar* before = gtk_text_buffer_get_text(buffer, &first, &at, FALSE);
      const std::string edit = EditText(before ? before : "");
      g_free(before);
      return WideUnitsOf(edit, g_utf8_strlen(edit.c_str(), static_cast<gssize>(edit.size())));
    };
    return std::pair{unitsTo(a), unitsTo(b)};
  }
  return std::nullopt;
}

void TGtkBackend::SetFieldSelection(TWindow& w, int start, int end) {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->widget == nullptr) return;
  const std::string text = w.GetCaption();
  if (GtkWidget* entry = TextEntryOf(e->widget)) {
    gtk_editable_select_region(GTK_EDITABLE(entry), static_cast<gint>(CharsOfWideUnits(text, start)),
                               static_cast<gint>(CharsOfWideUnits(text, end)));
  } else if (GTK_IS_TEXT_VIEW(e->widget)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e->widget));
    // A "\r\n" of the edit is one character of the field.
    auto viewChars = [&](int units) {
      const std::string prefix = ViewText(text.substr(0, static_cast<size_t>(std::max<long>(0, static_cast<long>(
                                                            g_utf8_offset_to_pointer(text.c_str(), CharsOfWideUnits(text, units)) -
                                                            text.c_str())))));
      return static_cast<gint>(g_utf8_strlen(prefix.c_str(), static_cast<gssize>(prefix.size())));
    };
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, viewChars(start));
    gtk_text_buffer_get_iter_at_offset(buffer, &b, viewChars(end));
    gtk_text_buffer_select_range(buffer, &b, &a);
  }
}

std::optional<std::pair<std::string, unsigned>> TGtkBackend::ShownCaption(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->widget == nullptr) return std::nullopt;
  GtkWidget* label = e->widget;
  if (GTK_IS_BUTTON(label)) label = gtk_bin_get_child(GTK_BIN(label));
  if (label == nullptr || !GTK_IS_LABEL(label)) return std::nullopt;
  const guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
  return std::make_pair(std::string(gtk_label_get_text(GTK_LABEL(label))),
                        key == GDK_KEY_VoidSymbol ? 0u : static_cast<unsigned>(gdk_keyval_to_lower(key)));
}

std::optional<bool> TGtkBackend::ShownMenuCheck(const TWindow& frame, UINT id) const {
  Impl::Entry* e = impl_->Find(frame);
  if (e == nullptr) return std::nullopt;
  const auto at = e->menuItems.find(id);
  if (at == e->menuItems.end()) return std::nullopt;
  return GTK_IS_CHECK_MENU_ITEM(at->second) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(at->second));
}

std::optional<bool> TGtkBackend::ShownCheck(const TWindow& w) const {
  Impl::Entry* e = impl_->Find(w);
  if (e == nullptr || e->widget == nullptr || !GTK_IS_TOGGLE_BUTTON(e->widget)) return std::nullopt;
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(e->widget)) != FALSE;
}

void TGtkBackend::Flush(int maxMs) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(maxMs) * 1000;
  gdk_display_sync(gdk_display_get_default());
  while (g_get_monotonic_time() < end) {
    bool any = false;
    while (g_main_context_iteration(nullptr, FALSE)) any = true;
    if (TApplication* app = TApplication::Current()) {
      if (app->QueueSize()) any = true;
      app->PumpWaitingMessages();
    }
    if (!any) {
      gdk_display_sync(gdk_display_get_default());
      if (!g_main_context_pending(nullptr)) break;
    }
  }
}

namespace {
gboolean TimeUp(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}
}  // namespace

bool TGtkBackend::WaitForEvents(int timeoutMs) {
  bool timedOut = false;
  const guint source = timeoutMs >= 0 ? g_timeout_add(static_cast<guint>(timeoutMs), TimeUp, &timedOut) : 0;
  // Blocks until the display, a socket or the timer has something.
  g_main_context_iteration(nullptr, TRUE);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (source && !timedOut) g_source_remove(source);
  return !timedOut;
}

namespace {
// How many nested loops run now, and whether they are being cancelled.
int nestedLoops = 0;
bool cancellingNestedLoops = false;

// The toolkit's own dialogs (file choosers, the rich-text editor) run gtk_dialog_run: the shown
// ones are answered Cancel.
void CancelToolkitDialogs() {
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
  g_list_free(tops);
}

bool ToolkitDialogShown() {
  bool shown = false;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l && !shown; l = l->next)
    shown = GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)) && gtk_window_get_modal(GTK_WINDOW(l->data));
  g_list_free(tops);
  return shown;
}

// The answer a modal run ends with, and the nested loop around it.
template <class Done>
void RunNestedLoop(Done done) {
  TApplication* app = TApplication::Current();
  ++nestedLoops;
  struct Depth {
    ~Depth() { --nestedLoops; }
  } depth;
  while (!done() && !cancellingNestedLoops) {
    if (app && !app->PumpWaitingMessages()) {
      // The program is ending: the loop outside must see the quit as well.
      app->PostQuitMessage(app->GetExitCode());
      return;
    }
    if (done()) break;
    const long delay = app ? app->NextTimerDelay() : -1;
    GetWindowBackend().WaitForEvents(delay < 0 ? -1 : static_cast<int>(delay));
  }
}

struct TResponderCall {
  HWND dialog;
  bool ran = false;
};

gboolean RunResponder(gpointer data) {
  auto* call = static_cast<TResponderCall*>(data);
  if (call->ran) return G_SOURCE_REMOVE;
  call->ran = true;
  TWindow* w = TWindow::FromHandle(call->dialog);
  const TDialogResponder& responder = GetDialogResponder();
  if (!w || !responder) return G_SOURCE_REMOVE;
  const int answer = responder(*w);
  if (!w->IsWindow() || !answer) return G_SOURCE_REMOVE;
  TWindow* button = w->ChildWithId(answer);
  if (button && button->IsWindow())
    w->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(answer), BN_CLICKED), button->GetHandle());
  else
    w->SendMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
  return G_SOURCE_REMOVE;
}

gboolean AfterFirstDraw(GtkWidget* widget, cairo_t*, gpointer data) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(AfterFirstDraw), data);
  g_idle_add(RunResponder, data);
  return FALSE;
}
}  // namespace

bool TGtkBackend::InNestedLoop() const { return nestedLoops > 0 || ToolkitDialogShown(); }

void TGtkBackend::CancelNestedLoops(bool on) {
  cancellingNestedLoops = on;
  if (on) CancelToolkitDialogs();
}

std::optional<int> TGtkBackend::RunModal(TWindow& dialog) {
  Impl::Entry* e = impl_->Find(dialog);
  if (!e || !e->toplevel) return std::nullopt;
  GtkWindow* gw = GTK_WINDOW(e->toplevel);
  gtk_window_set_modal(gw, TRUE);
  if (!dialog.IsWindowVisible()) dialog.ShowWindow(SW_SHOW);
  gtk_widget_show(e->toplevel);
  gtk_window_present(gw);
  // A scripted answer (tests) comes once the dialog is on the screen.
  TResponderCall call{dialog.GetHandle()};
  if (GetDialogResponder()) g_signal_connect_after(e->widget, "draw", G_CALLBACK(AfterFirstDraw), &call);
  const HWND h = dialog.GetHandle();
  RunNestedLoop([&] { return !TWindow::FromHandle(h) || !dialog.IsWindow(); });
  if (!call.ran && TWindow::FromHandle(h))
    if (Impl::Entry* still = impl_->Find(h)) g_signal_handlers_disconnect_by_data(still->widget, &call);
  g_idle_remove_by_data(&call);
  if (dialog.IsWindow()) dialog.Destroy(IDCANCEL);
  return dialog.GetModalResult();
}

std::optional<int> TGtkBackend::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                                                UINT type) {
  GtkWindow* parent = nullptr;
  if (TWindow* o = TopLevelOf(TWindow::FromHandle(owner)))
    if (Impl::Entry* e = impl_->Find(*o); e && e->toplevel) parent = GTK_WINDOW(e->toplevel);
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  switch (type & 0xF0) {
    case MB_ICONHAND: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONEXCLAMATION: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
    default: break;
  }
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  std::vector<std::pair<const char*, int>> buttons;
  switch (type & MB_TYPEMASK) {
    // Each button answers its own key (Alt+Y, Alt+N, ...), as the system's boxes do.
    case MB_OKCANCEL: buttons = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}}; break;
    case MB_YESNOCANCEL: buttons = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}}; break;
    case MB_YESNO: buttons = {{"_Yes", IDYES}, {"_No", IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}}; break;
    default: buttons = {{"_OK", IDOK}}; break;
  }
  for (const auto& [label, id] : buttons) gtk_dialog_add_button(GTK_DIALOG(box), label, id);
  gtk_dialog_set_default_response(GTK_DIALOG(box), DefaultMessageBoxAnswer(type));
  int answer = 0;
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                     *static_cast<int*>(data) = response;
                   }),
                   &answer);
  // A close by the window manager answers the box; the box itself stays until it is destroyed
  // below (the dialog's own handler would destroy it at once, under our feet).
  g_signal_connect(box, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                     gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
                     return TRUE;
                   }),
                   nullptr);
  gtk_widget_show_all(box);
  // Return presses the default button, as it does in the system's boxes.
  if (GtkWidget* def = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), DefaultMessageBoxAnswer(type)))
    gtk_widget_grab_focus(def);
  RunNestedLoop([&] { return answer != 0; });
  gtk_widget_destroy(box);
  // Closing the box without a button is its cancel (or its only button).
  if (answer <= 0) answer = (type & MB_TYPEMASK) == MB_OK ? IDOK : (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
  return answer;
}

// --- clipboard ---
namespace {

// Each offer of ours has its own number. The toolkit calls the clear function of the offer a new
// one replaces while it sets the new one: that is no loss of the clipboard, and the store just
// filled must stay. Only the clear of the offer still current means another program took it.
guint currentOffer = 0;

void ClipboardGet(GtkClipboard*, GtkSelectionData* data, guint, gpointer) {
  const std::string target = [&] {
    gchar* name = gdk_atom_name(gtk_selection_data_get_target(data));
    std::string s = name ? name : "";
    g_free(name);
    return s;
  }();
  const UINT format = ClipboardFormatOfTarget(target);
  for (const auto& [f, bytes] : TClipboard::Contents().items) {
    if (f != format) continue;
    if (format == CF_UNICODETEXT) {
      gtk_selection_data_set_text(data, bytes.c_str(), static_cast<gint>(bytes.size()));
    } else {
      gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                             reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
    }
    return;
  }
}

void ClipboardClear(GtkClipboard*, gpointer offer) {
  if (GPOINTER_TO_UINT(offer) != currentOffer) return;
  // Another program took the clipboard: what is there is read from it from now on.
  TClipboard::Contents().ours = false;
  TClipboard::Contents().items.clear();
}

// What the clipboard's owner offers, asked once when the owner changes (the display tells every
// change of owner): the enablers ask for it on every idle pass, and asking the owner each time
// kept the idle program busy with the display.
struct TOfferedTargets {
  bool known = false;
  bool text = false;
  std::set<std::string> names;
  // Counts the changes of owner: an answer to an older question is not kept.
  guint generation = 0;
  bool watching = false;
};

TOfferedTargets& Offered() {
  static TOfferedTargets offered;
  return offered;
}

void KeepTargets(GdkAtom* targets, gint count) {
  TOfferedTargets& o = Offered();
  o.names.clear();
  for (gint i = 0; i < count; ++i) {
    gchar* name = gdk_atom_name(targets[i]);
    if (name) o.names.insert(name);
    g_free(name);
  }
  o.text = count > 0 && gtk_targets_include_text(targets, count);
  o.known = true;
}

void OnTargets(GtkClipboard*, GdkAtom* targets, gint count, gpointer generation) {
  if (GPOINTER_TO_UINT(generation) != Offered().generation) return;
  KeepTargets(targets, count);
}

void OnOwnerChange(GtkClipboard* cb, GdkEvent*, gpointer) {
  TOfferedTargets& o = Offered();
  o.known = false;
  ++o.generation;
  gtk_clipboard_request_targets(cb, OnTargets, GUINT_TO_POINTER(o.generation));
}

// Starts watching the owner; without the display's notices of a new owner every question asks
// the owner.
bool WatchOwner(GtkClipboard* cb) {
  TOfferedTargets& o = Offered();
  if (!o.watching) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !gdk_display_supports_selection_notification(display)) return false;
    g_signal_connect(cb, "owner-change", G_CALLBACK(OnOwnerChange), nullptr);
    o.watching = true;
  }
  return true;
}

}  // namespace

void TGtkBackend::ClipboardChanged() {
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  std::vector<std::string> names;
  for (const auto& [f, bytes] : TClipboard::Contents().items) {
    if (f == CF_UNICODETEXT) {
      for (const char* t : {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT"}) names.emplace_back(t);
    } else {
      const std::string name = GetClipboardFormatName(f);
      if (!name.empty()) names.push_back(name);
    }
  }
  std::vector<GtkTargetEntry> targets;
  for (auto& n : names) targets.push_back(GtkTargetEntry{n.data(), 0, 0});
  const guint offer = ++currentOffer;
  if (targets.empty()) {
    gtk_clipboard_clear(cb);
  } else {
    gtk_clipboard_set_with_data(cb, targets.data(), static_cast<guint>(targets.size()), ClipboardGet, ClipboardClear,
                                GUINT_TO_POINTER(offer));
  }
  TClipboard::Contents().ours = true;
}

bool TGtkBackend::ClipboardOffers(const std::string& target) {
  if (target.empty()) return false;
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  TOfferedTargets& o = Offered();
  const bool watched = WatchOwner(cb);
  if (!watched || !o.known) {
    GdkAtom* targets = nullptr;
    gint count = 0;
    const guint generation = o.generation;
    const bool answered = gtk_clipboard_wait_for_targets(cb, &targets, &count);
    // An owner that changed while we waited is asked again by its own notice.
    if (generation == o.generation) KeepTargets(answered ? targets : nullptr, answered ? count : 0);
    g_free(targets);
    // Without notices of a new owner an answer holds for this question only.
    if (!watched) o.known = false;
  }
  if (target == "UTF8_STRING") return o.text;
  // Only a format the owner lists is there: some owners answer any request with what they have.
  return o.names.count(target) > 0;
}

std::optional<std::string> TGtkBackend::ReadClipboard(const std::string& target) {
  if (target.empty()) return std::nullopt;
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (target == "UTF8_STRING") {
    gchar* text = gtk_clipboard_wait_for_text(cb);
    if (!text) return std::nullopt;
    std::string out = text;
    g_free(text);
    return out;
  }
  if (!ClipboardOffers(target)) return std::nullopt;
  GtkSelectionData* data = gtk_clipboard_wait_for_contents(cb, gdk_atom_intern(target.c_str(), FALSE));
  if (!data) return std::nullopt;
  gint length = gtk_selection_data_get_length(data);
  std::optional<std::string> out;
  if (length >= 0)
    out = std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)), static_cast<size_t>(length));
  gtk_selection_data_free(data);
  return out;
}

// --- popup menus and keys for open menus ---
std::optional<UINT> TGtkBackend::TrackPopupMenu(TMenu& menu, POINT screen, TWindow& owner) {
  TWindow* top = TopLevelOf(&owner);
  Impl::Entry* te = top ? impl_->Find(*top) : nullptr;
  if (!te || !te->widget) return std::nullopt;
  GtkWidget* popup = gtk_menu_new();
  SetHwnd(popup, owner.GetHandle());
  g_object_set_data(G_OBJECT(popup), "kadro-menu", &menu);
  g_object_set_data(G_OBJECT(popup), "kadro-tracked", GINT_TO_POINTER(1));
  Impl::Entry scratch;
  // Items choose by telling us their id; the popup answers it instead of posting a command.
  UINT chosen = 0;
  ++impl_->syncing;
  impl_->AddMenuItems(popup, menu, scratch, owner.GetHandle());
  --impl_->syncing;
  for (auto& [id, mi] : scratch.menuItems) {
    g_signal_handlers_disconnect_matched(mi, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, impl_.get());
    g_object_set_data(G_OBJECT(mi), "kadro-chosen", &chosen);
    g_signal_connect(mi, "activate", G_CALLBACK(+[](GtkWidget* item, gpointer) {
                       auto* out = static_cast<UINT*>(g_object_get_data(G_OBJECT(item), "kadro-chosen"));
                       *out = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "kadro-id"));
                     }),
                     nullptr);
    g_signal_connect(mi, "select", G_CALLBACK(Impl::OnMenuSelect), impl_.get());
  }
  bool closed = false;
  g_signal_connect(popup, "show", G_CALLBACK(Impl::OnMenuShow), impl_.get());
  g_signal_connect(popup, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                   &closed);
  g_signal_connect(popup, "deactivate", G_CALLBACK(Impl::OnMenuClosed), impl_.get());
  gtk_widget_show_all(popup);
  const RECT r = top->GetWindowRect();
  GdkRectangle at{static_cast<int>(screen.x - r.left), static_cast<int>(screen.y - r.top), 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(popup), gtk_widget_get_window(te->widget), &at, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, nullptr);
  RunNestedLoop([&] { return closed; });
  // The item's activate comes after the menu is deactivated.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (impl_->openMenu == popup) impl_->openMenu = nullptr;
  gtk_widget_destroy(popup);
  return chosen;
}

bool TGtkBackend::MenuKey(UINT vk) {
  GtkWidget* shell = impl_->openMenu;
  if (!shell || !gtk_widget_get_visible(shell)) return false;
  GtkMenuShell* ms = GTK_MENU_SHELL(shell);
  GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
  std::vector<GtkWidget*> usable;
  for (GList* l = items; l; l = l->next)
    if (GTK_IS_MENU_ITEM(l->data) && !GTK_IS_SEPARATOR_MENU_ITEM(l->data) && gtk_widget_is_sensitive(GTK_WIDGET(l->data)))
      usable.push_back(GTK_WIDGET(l->data));
  g_list_free(items);
  GtkWidget* selected = gtk_menu_shell_get_selected_item(ms);
  // F1 is the menu's: its item's help comes when the menu next says that it waits.
  if (vk == VK_F1) return true;
  if (vk == VK_RETURN) {
    if (!selected && !usable.empty()) selected = usable.front();
    if (selected) gtk_menu_shell_activate_item(ms, selected, TRUE);
    return true;
  }
  if (vk == VK_ESCAPE) {
    gtk_menu_shell_cancel(ms);
    return true;
  }
  if ((vk == VK_DOWN || vk == VK_UP) && !usable.empty()) {
    auto it = std::find(usable.begin(), usable.end(), selected);
    size_t i = it == usable.end() ? 0 : static_cast<size_t>(it - usable.begin());
    if (it != usable.end()) i = vk == VK_DOWN ? (i + 1) % usable.size() : (i + usable.size() - 1) % usable.size();
    gtk_menu_shell_select_item(ms, usable[i]);
    return true;
  }
  return false;
}

bool InstallGtkBackend() {
  auto backend = TGtkBackend::Open();
  if (!backend) return false;
  SetWindowBackend(std::move(backend));
  return true;
}

RECT TGtkBackend::NonClientInsets(const TWindow& window) const {
  // An MDI child draws its caption and border inside its rectangle; its children sit below.
  if (IsMdiFrame(window)) return RECT{kMdiBorder, kMdiCaption, kMdiBorder, kMdiBorder};
  return RECT{0, 0, ReservesScrollBar(window, false) ? kScrollBarThickness : 0,
              ReservesScrollBar(window, true) ? kScrollBarThickness : 0};
}

/*
 * Builds a GTK 3 window from a form's description and reports back what the user does with it. The
 * constructor makes the controls, places them at fixed pixel positions, sets the tab order,
 * connects the signals and realizes the window, which stays hidden until Show. Mouse clicks and
 * the keys taken in OnKeyPress meet in RaiseClick, which passes the control's name to the form's
 * events; closing goes out as a request in the same way. Controls are found by name, through a map
 * in one direction and a string attached to the widget in the other.
 */
#include "platform/linux/dialog/gtk_dialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/form_geometry.h"
#include "platform/linux/settings/glib_handles.h"
#include "platform/linux/dialog/gtk_loop_internal.h"
#include "platform/linux/dialog/native_handle.h"
#include "platform/linux/dialog/unbounded_entry_buffer.h"

namespace vintrel::linux_backend {
namespace {

constexpr const char* kControlNameKey = "vintrel-control-name";

// The controls are sized by the description, not by the theme: without this
// Adwaita's minimum heights and paddings would outgrow their boxes.
constexpr const char* kCompactControls =
    "* { font-size: 8pt; }"
    "entry { min-height: 0; padding: 0 3px; }"
    "button { min-height: 0; min-width: 0; padding: 0 4px; }";

struct CssProviderDeleter {
  void operator()(GtkCssProvider* provider) const noexcept { g_object_unref(provider); }
};

// A provider added to a style context applies to that widget alone, not to its children, so the
// constructor calls this for the window and again for each control.
void ApplyCompactStyle(GtkWidget* widget, GtkCssProvider* provider) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

std::string ControlNameOf(GtkWidget* widget) {
  const auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kControlNameKey));
  return name != nullptr ? name : "";
}

class GtkFormDialog final : public NativeForm {
 public:
  GtkFormDialog(const FormDescription& description, NativeFormEvents events, const std::filesystem::path& iconFile)
      : events_(std::move(events)), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    // Held by the forms layer, not by GTK's list of toplevels.
    g_object_ref_sink(window_);
    // The style contexts take references of their own, so this one may go at the end of the
    // constructor.
    const std::unique_ptr<GtkCssProvider, CssProviderDeleter> style{gtk_css_provider_new()};
    gtk_css_provider_load_from_data(style.get(), kCompactControls, -1, nullptr);

    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, description.Caption.c_str());
    ApplyCompactStyle(window_, style.get());
    ApplyFrame(description);
    if (description.UsesApplicationIcon && !iconFile.empty()) {
      // The icon is decoration: a missing picture leaves GTK's own.
      GErrorSlot ignored;
      gtk_window_set_icon_from_file(window, iconFile.c_str(), ignored.Out());
    }

    const double dpi = UsableDotsPerInch(gdk_screen_get_resolution(gtk_window_get_screen(window)));
    GtkWidget* area = gtk_fixed_new();
    gtk_widget_set_size_request(area, TwipsToPixels(description.ClientWidth, dpi),
                                TwipsToPixels(description.ClientHeight, dpi));
    gtk_container_add(GTK_CONTAINER(window_), area);

    for (const ControlDescription& control : description.Controls) {
      GtkWidget* widget = CreateControl(control);
      ApplyCompactStyle(widget, style.get());
      // The widget owns this copy of the name and frees it at its end; OnClicked and OnKeyPress
      // read it back to tell which control was meant.
      g_object_set_data_full(G_OBJECT(widget), kControlNameKey, g_strdup(control.Name.c_str()), g_free);
      gtk_widget_set_size_request(widget, TwipsToPixels(control.Width, dpi), TwipsToPixels(control.Height, dpi));
      gtk_fixed_put(GTK_FIXED(area), widget, TwipsToPixels(control.Left, dpi), TwipsToPixels(control.Top, dpi));
      controls_.emplace(control.Name, widget);
    }
    ApplyTabOrder(description);

    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
    // Showing the area leaves the window itself hidden. Realizing the window then creates its
    // native window without showing it, which ApplyWindowFunctions needs.
    gtk_widget_show_all(area);
    gtk_widget_realize(window_);
    ApplyWindowFunctions(description);
  }

  ~GtkFormDialog() override {
    // Destroying takes the window and its controls apart and drops GTK's reference; the unref then
    // gives back the one the constructor took.
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }

  [[nodiscard]] WindowHandle Handle() const override { return NativeHandleOf(window_); }

  void Show() override { gtk_window_present(GTK_WINDOW(window_)); }

  [[nodiscard]] std::string ControlText(std::string_view control) const override {
    GtkWidget* widget = Find(control);
    if (GTK_IS_ENTRY(widget)) {
      return gtk_entry_get_text(GTK_ENTRY(widget));
    }
    if (GTK_IS_BUTTON(widget)) {
      return gtk_button_get_label(GTK_BUTTON(widget));
    }
    // CreateControl makes entries, buttons and labels, so what is neither of the first two is a
    // label.
    return gtk_label_get_text(GTK_LABEL(widget));
  }

  void SetControlText(std::string_view control, std::string_view text) override {
    GtkWidget* widget = Find(control);
    const std::string value(text);
    if (GTK_IS_ENTRY(widget)) {
      gtk_entry_set_text(GTK_ENTRY(widget), value.c_str());
    } else if (GTK_IS_BUTTON(widget)) {
      gtk_button_set_label(GTK_BUTTON(widget), value.c_str());
    } else {
      gtk_label_set_text(GTK_LABEL(widget), value.c_str());
    }
  }

 private:
  void ApplyFrame(const FormDescription& description) {
    GtkWindow* window = GTK_WINDOW(window_);
    if (description.Border == BorderStyle::None) {
      gtk_window_set_decorated(window, FALSE);
    } else {
      gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
      gtk_window_set_resizable(window, FALSE);
    }
    gtk_window_set_deletable(window, description.ControlBox ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(window, description.ShowInTaskbar ? FALSE : TRUE);
    if (description.Position == StartUpPosition::CenterScreen) {
      gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
  }

  // What the window manager may offer; realised windows only.
  void ApplyWindowFunctions(const FormDescription& description) const {
    GdkWindow* native = gtk_widget_get_window(window_);
    // The set starts from moving and adds what the form allows: a FixedDialog with a control box
    // and no other buttons gets GDK_FUNC_MOVE and GDK_FUNC_CLOSE.
    auto functions = static_cast<unsigned>(GDK_FUNC_MOVE);
    if (description.Border != BorderStyle::FixedDialog) {
      functions |= GDK_FUNC_RESIZE;
    }
    if (description.ControlBox) {
      functions |= GDK_FUNC_CLOSE;
    }
    if (description.MinButton) {
      functions |= GDK_FUNC_MINIMIZE;
    }
    if (description.MaxButton) {
      functions |= GDK_FUNC_MAXIMIZE;
    }
    gdk_window_set_functions(native, static_cast<GdkWMFunction>(functions));
  }

  GtkWidget* CreateControl(const ControlDescription& control) {
    switch (control.Kind) {
      case ControlKind::Label: {
        GtkWidget* label = gtk_label_new(control.Text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
        return label;
      }
      case ControlKind::TextBox: {
        // What was stored is shown, and saved again, whatever its length.
        GtkEntryBuffer* text = NewUnboundedEntryBuffer();
        GtkWidget* entry = gtk_entry_new_with_buffer(text);
        // The entry holds its own reference to the buffer, so the one from its creation is given
        // up.
        g_object_unref(text);
        gtk_entry_set_text(GTK_ENTRY(entry), control.Text.c_str());
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);  // the description sets the width
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        return entry;
      }
      case ControlKind::CommandButton: {
        GtkWidget* button = gtk_button_new_with_label(control.Text.c_str());
        g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), this);
        if (control.Default) {
          // GTK accepts a widget as the window's default if it is marked as able to be one, so the
          // mark comes first. The name is kept for OnKeyPress; of several default buttons the last
          // one counts.
          gtk_widget_set_can_default(button, TRUE);
          gtk_window_set_default(GTK_WINDOW(window_), button);
          defaultButton_ = control.Name;
        }
        if (control.Cancel) {
          cancelButton_ = control.Name;
        }
        return button;
      }
    }
    return gtk_label_new(nullptr);
  }

  // Tab moves through the controls by tab index; the first that can take
  // the focus has it when the dialog opens.
  void ApplyTabOrder(const FormDescription& description) {
    for (const ControlDescription* control : ControlsInTabOrder(description)) {
      // Labels can't take the focus and drop out here. If nothing remains, MoveFocus leaves Tab to
      // GTK.
      if (GtkWidget* widget = controls_.at(control->Name); gtk_widget_get_can_focus(widget)) {
        tabOrder_.push_back(widget);
      }
    }
    if (!tabOrder_.empty()) {
      gtk_window_set_focus(GTK_WINDOW(window_), tabOrder_.front());
    }
  }

  // GTK's own Tab order goes by position on the screen; the description's
  // goes by tab index.
  bool MoveFocus(bool forward) {
    if (tabOrder_.empty()) {
      return false;
    }
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
    const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), focus) - tabOrder_.begin();
    // `at` equals `count` when the focus is nowhere or outside the order; Tab then enters at the
    // first control and Shift+Tab at the last. Adding count - 1 steps back without going negative:
    // of three controls, 0 goes back to (0 + 2) % 3 = 2, and 2 goes forward to 3 % 3 = 0.
    const std::ptrdiff_t next = at == count ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    gtk_widget_grab_focus(tabOrder_[static_cast<std::size_t>(next)]);
    return true;
  }

  // The forms layer asks only for the controls of the description.
  [[nodiscard]] GtkWidget* Find(std::string_view control) const { return controls_.find(control)->second; }

  // The forms layer runs the event once GTK's callback has returned.
  static void RaiseClick(const GtkFormDialog& self, const std::string& controlName) {
    // GTK calls in from C, whose frames a C++ exception must not cross, so the handler runs inside
    // GuardCallback. It may also be unset.
    GuardCallback([&] {
      if (self.events_.Click) {
        self.events_.Click(controlName);
      }
    });
  }

  // Mouse clicks arrive here. Keys that OnKeyPress turns into a click end there with TRUE, so GTK
  // doesn't emit "clicked" for them as well and a press counts once.
  static void OnClicked(GtkButton* button, gpointer self) {
    RaiseClick(*static_cast<GtkFormDialog*>(self), ControlNameOf(GTK_WIDGET(button)));
  }

  // Connected to the window, this sees a key before the focused control does. TRUE ends the key's
  // way; FALSE lets GTK go on with it, which is how a space still reaches a text box.
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& self = *static_cast<GtkFormDialog*>(data);
    // Enter, space and Tab are left to GTK when Ctrl or Alt is held; Escape cancels whatever is
    // held.
    const bool plain = (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0;
    switch (event->keyval) {
      case GDK_KEY_Escape:
        if (self.cancelButton_.empty()) {
          return FALSE;
        }
        RaiseClick(self, self.cancelButton_);
        return TRUE;
      // Enter clicks the button that has the focus, else the default one.
      // Taken here rather than left to GTK's key bindings, which under
      // Wayland miss Enter from a keyboard whose keymap came after the
      // dialog's (a virtual keyboard, a layout switched to).
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
      case GDK_KEY_ISO_Enter: {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(self.window_));
        const std::string focused = focus != nullptr && GTK_IS_BUTTON(focus) ? ControlNameOf(focus) : std::string();
        // In a text box `focused` is empty, so Enter clicks the default button; with the focus on
        // another button it clicks that one.
        const std::string& button = !focused.empty() ? focused : self.defaultButton_;
        if (!plain || button.empty()) {
          return FALSE;
        }
        RaiseClick(self, button);
        return TRUE;
      }
      // Space clicks the button that has the focus (for the same reason).
      case GDK_KEY_space:
      case GDK_KEY_KP_Space: {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(self.window_));
        if (!plain || focus == nullptr || !GTK_IS_BUTTON(focus) || ControlNameOf(focus).empty()) {
          return FALSE;
        }
        RaiseClick(self, ControlNameOf(focus));
        return TRUE;
      }
      case GDK_KEY_Tab:
      case GDK_KEY_KP_Tab:
      case GDK_KEY_ISO_Left_Tab:
        // Shift+Tab may come as ISO_Left_Tab or as Tab with the shift bit set; either moves
        // backward.
        return plain && self.MoveFocus(event->keyval != GDK_KEY_ISO_Left_Tab && (event->state & GDK_SHIFT_MASK) == 0)
                   ? TRUE
                   : FALSE;
      default:
        return FALSE;
    }
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    const auto& self = *static_cast<GtkFormDialog*>(data);
    GuardCallback([&] {
      if (self.events_.CloseRequest) {
        self.events_.CloseRequest();
      }
    });
    return TRUE;  // the forms layer decides; it destroys the dialog itself
  }

  NativeFormEvents events_;
  GtkWidget* window_;
  // Borrowed pointers: the widgets belong to the window and last until the destructor. std::less<>
  // lets Find look up a string_view without building a string.
  std::map<std::string, GtkWidget*, std::less<>> controls_;
  std::vector<GtkWidget*> tabOrder_;  // the controls that take the focus, by tab index
  // Both hold names, and empty means there is no such button.
  std::string cancelButton_;
  std::string defaultButton_;
};

}  // namespace

std::unique_ptr<NativeForm> CreateGtkDialog(const FormDescription& description, NativeFormEvents events,
                                            const std::filesystem::path& iconFile) {
  // GTK must be started before the constructor makes its first widget.
  EnsureGtkStarted();
  return std::make_unique<GtkFormDialog>(description, std::move(events), iconFile);
}

}  // namespace vintrel::linux_backend

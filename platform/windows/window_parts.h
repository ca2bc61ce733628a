#pragma once
// What the saver window and the dialogs share on Win32: the icon, the child
// controls of a description, control texts, placing on the screen, and the
// error for a window that can't be made.

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms.h"
#include "platform/windows/form_window.h"

#include <windows.h>

namespace vintrel::windows_backend {

inline constexpr WORD kIconResource = 1;

// Raises 68 "Device unavailable" with the system's reason for the calling
// thread's last error.
[[noreturn]] void RaiseWindowFailure(const char* what);

// The screen's resolution in dots per inch.
struct ScreenDpi {
  int X = 96;
  int Y = 96;
};
ScreenDpi SystemDpi();
int PixelsX(std::int32_t twips, const ScreenDpi& dpi);
int PixelsY(std::int32_t twips, const ScreenDpi& dpi);

// An icon of the executable's resource at the system's size for the metric.
class OwnedIcon {
 public:
  OwnedIcon(HINSTANCE instance, int widthMetric, int heightMetric);
  OwnedIcon(const OwnedIcon&) = delete;
  OwnedIcon& operator=(const OwnedIcon&) = delete;
  ~OwnedIcon();
  [[nodiscard]] HICON Get() const { return icon_; }

 private:
  HICON icon_;
};

// The native child controls of a form, created in tab order (the dialog
// manager's order for Tab).
class Controls {
 public:
  void Create(HWND parent, HINSTANCE instance, const FormDescription& description);

  // The control of that name; the forms layer asks only for described ones.
  [[nodiscard]] HWND Find(std::string_view name) const;
  // The command button a command from the dialog manager or a click stands for.
  [[nodiscard]] const std::string* ButtonFor(int id) const;
  [[nodiscard]] HWND FirstTabStop() const;
  [[nodiscard]] int DefaultButtonId() const;

 private:
  struct Entry {
    std::string Name;
    ControlKind Kind;
    int Id;
    HWND Window;
    bool Default;
  };
  std::vector<Entry> entries_;
};

std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, std::string_view text);
void CentreOnScreen(HWND window);

// A form's window whose controls are child windows: their texts are the
// controls' texts.
class WindowWithControls : public FormWindow {
 public:
  [[nodiscard]] std::string ControlText(std::string_view control) const override {
    return WindowText(controls_.Find(control));
  }
  void SetControlText(std::string_view control, std::string_view text) override {
    SetWindowTextUtf8(controls_.Find(control), text);
  }

 protected:
  Controls controls_;
};

}  // namespace vintrel::windows_backend

#pragma once
// The window that covers one of the other monitors for the saver: a black,
// borderless popup over the monitor's whole area, above the desktop's own
// windows, with no cursor over it. It never takes the activation, which
// would take the screen from the saver's full-screen device; it belongs to
// the saver's window and so steps aside with it.

struct HWND__;

namespace vintrel::windows_backend {

struct MonitorArea {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const MonitorArea&, const MonitorArea&) = default;
};

class MonitorWindow {
 public:
  // Shown at once; nullptr from Handle() where the window can't be made.
  MonitorWindow(HWND__* owner, const MonitorArea& area);
  ~MonitorWindow();
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  [[nodiscard]] HWND__* Handle() const { return window_; }
  void MoveTo(const MonitorArea& area);

 private:
  HWND__* window_ = nullptr;
};

}  // namespace vintrel::windows_backend

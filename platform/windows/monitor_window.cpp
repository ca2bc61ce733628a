#include "platform/windows/monitor_window.h"

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

constexpr wchar_t kMonitorClass[] = L"VintrelMonitor";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(nullptr);  // no cursor over the snow, as over the saver's own window
      return TRUE;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_CLOSE:
      return 0;  // the saver's window is the one to close; this one goes with it
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

ATOM RegisterMonitorClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Procedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kMonitorClass;
  return RegisterClassExW(&windowClass);
}

}  // namespace

MonitorWindow::MonitorWindow(HWND__* owner, const MonitorArea& area) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The class lives as long as the process, as window classes do.
  static const ATOM monitorClass = RegisterMonitorClass(instance);
  if (monitorClass == 0) {
    return;
  }
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMonitorClass, L"", WS_POPUP,
                            area.Left, area.Top, area.Width, area.Height, owner, nullptr, instance, nullptr);
  if (window_ != nullptr) {
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
  }
}

MonitorWindow::~MonitorWindow() {
  if (window_ != nullptr) {
    DestroyWindow(window_);
  }
}

void MonitorWindow::MoveTo(const MonitorArea& area) {
  if (window_ != nullptr) {
    SetWindowPos(window_, HWND_TOPMOST, area.Left, area.Top, area.Width, area.Height, SWP_NOACTIVATE);
  }
}

}  // namespace vintrel::windows_backend

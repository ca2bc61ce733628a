#include "platform/windows/display_changes.h"

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

constexpr wchar_t kWatchClass[] = L"VintrelDisplayWatch";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  if (message == WM_CLOSE) {
    return 0;  // a close request to the process's windows (taskkill) is the saver window's to answer
  }
  if (message == WM_DISPLAYCHANGE) {
    if (auto* changes = reinterpret_cast<DisplayChanges*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      changes->Note();
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

ATOM RegisterWatchClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWatchClass;
  return RegisterClassExW(&windowClass);
}

}  // namespace

DisplayChanges::DisplayChanges() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // The class lives as long as the process, as window classes do.
  static const ATOM watchClass = RegisterWatchClass(instance);
  if (watchClass != 0) {
    // Top-level and never shown: the system's broadcasts reach it.
    window_ = CreateWindowExW(0, kWatchClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
  }
}

DisplayChanges::~DisplayChanges() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

}  // namespace vintrel::windows_backend

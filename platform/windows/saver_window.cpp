// The saver's kind of window: a plain popup, borderless for the saver,
// covering the screen, black behind whatever is drawn into it.
#include <utility>

#include "platform/error.h"
#include "platform/windows/form_window.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/window_parts.h"

namespace vintrel::windows_backend {
namespace {

constexpr wchar_t kFormClass[] = L"VintrelForm";

ATOM RegisterFormClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kFormClass;
  return RegisterClassExW(&windowClass);
}

class SaverWindow final : public WindowWithControls {
 public:
  SaverWindow(const FormDescription& description, HINSTANCE instance, NativeFormEvents events)
      : description_(description), events_(std::move(events)) {
    // The class lives as long as the process, as window classes do.
    static const ATOM windowClass = RegisterFormClass(instance, &SaverWindow::Procedure);
    if (windowClass == 0) {
      RaiseWindowFailure("registering the window class");
    }
    // WS_CLIPCHILDREN keeps drawing in the window from painting over its controls.
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (description.Border != BorderStyle::None) {
      style |= WS_CAPTION | WS_BORDER;
    }
    // Windows shows a system menu only on a captioned window, so a borderless form gets none even
    // with ControlBox set.
    if (description.ControlBox && description.Border != BorderStyle::None) {
      style |= WS_SYSMENU;
    }
    const std::wstring caption = WideFromUtf8(description.Caption);
    window_ = CreateWindowExW(0, kFormClass, caption.c_str(), style, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                              GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
      RaiseWindowFailure("creating the window");
    }
    controls_.Create(window_, instance, description);
  }

  ~SaverWindow() override {
    // Destroying the window still sends it messages; with the pointer cleared they go to
    // DefWindowProcW instead of an object already in destruction.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }

  [[nodiscard]] WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(window_); }

  void Show() override {
    ShowWindow(window_, description_.State == WindowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
  }

  bool TranslateDialogMessage(void*) override { return false; }

  // Minimised, the window gives up the screen: a full-screen device leaves
  // exclusive mode and the desktop, with the box, shows.
  void StepAside() override {
    // Remembers whether it is this call that minimises the window, so that StepBack neither shows
    // a hidden window nor restores one that was minimised already.
    steppedAside_ = IsWindowVisible(window_) != FALSE && IsIconic(window_) == FALSE;
    if (steppedAside_) {
      ShowWindow(window_, SW_MINIMIZE);
    }
  }

  void StepBack() override {
    if (std::exchange(steppedAside_, false)) {
      ShowWindow(window_, SW_RESTORE);
      SetForegroundWindow(window_);
    }
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and
    // take the default handling.
    if (self != nullptr) {
      try {
        // Returning 0 for WM_CLOSE also keeps DefWindowProcW from destroying the window on its
        // own.
        if (self->HandleMessage(message, wParam)) {
          return 0;
        }
      } catch (...) {
        // An exception must not unwind through the Windows code that called this procedure, so it
        // is kept as a failure instead.
        self->KeepFailure(std::current_exception());
        return 0;
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  // Whether the message is taken care of.
  bool HandleMessage(UINT message, WPARAM wParam) {
    switch (message) {
      case WM_CLOSE:
        // The forms layer unloads the form, which destroys the window.
        events_.CloseRequest();
        return true;
      case WM_ENDSESSION:
        // The session ends (a log-off, or Wine's wineboot --end-session),
        // and the process may be ended as soon as this returns, before the
        // tear-down runs: the display gets its own modes back now. The
        // tear-down follows, should the process live on.
        if (wParam != FALSE) {
          ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
          events_.CloseRequest();
        }
        return true;
      case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
          if (const std::string* button = controls_.ButtonFor(LOWORD(wParam)); button != nullptr) {
            events_.Click(*button);
          }
          return true;
        }
        return false;
      default:
        return false;
    }
  }

  // A reference, not a copy: Show reads State from it, so the caller's description must outlive
  // the window.
  const FormDescription& description_;
  NativeFormEvents events_;
  HWND window_ = nullptr;
  bool steppedAside_ = false;
};

}  // namespace

std::unique_ptr<FormWindow> CreateSaverWindow(const FormDescription& description, void* instance,
                                              NativeFormEvents events) {
  return std::make_unique<SaverWindow>(description, static_cast<HINSTANCE>(instance), std::move(events));
}

}  // namespace vintrel::windows_backend

// Dialogs: an in-memory dialog template, its controls placed in pixels from
// the description's twips, owned by a hidden window where the form has no
// task-bar button, with the application's icon.
#include <vector>

#include "platform/error.h"
#include "platform/windows/form_window.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/window_parts.h"

namespace vintrel::windows_backend {
namespace {

class DialogTemplate {
 public:
  DialogTemplate(DWORD style, std::wstring_view caption) {
    Append32(style);
    Append32(0);  // extended style: follows from the style
    Append16(0);  // no items: the controls are created in pixels afterwards
    for (int i = 0; i < 4; ++i) {
      Append16(0);  // x, y, cx, cy: sized and placed in pixels afterwards
    }
    Append16(0);  // no menu
    Append16(0);  // the predefined dialog class
    AppendText(caption);
    Append16(8);  // the dialog font, DS_SETFONT
    AppendText(L"MS Shell Dlg");
  }

  [[nodiscard]] const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Append16(WORD value) { words_.push_back(value); }
  void Append32(DWORD value) {
    Append16(LOWORD(value));
    Append16(HIWORD(value));
  }
  void AppendText(std::wstring_view text) {
    for (wchar_t c : text) {
      Append16(static_cast<WORD>(c));
    }
    Append16(0);
  }

  // WORD-aligned by the vector; its storage is aligned well beyond DWORD.
  std::vector<WORD> words_;
};

class OwnerWindow {
 public:
  explicit OwnerWindow(HINSTANCE instance)
      : window_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr)) {}
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  ~OwnerWindow() {
    if (window_ != nullptr) {
      DestroyWindow(window_);
    }
  }
  [[nodiscard]] HWND Get() const { return window_; }

 private:
  HWND window_;
};

class DialogFormWindow final : public WindowWithControls {
 public:
  DialogFormWindow(const FormDescription& description, HINSTANCE instance, NativeFormEvents events)
      : description_(description),
        instance_(instance),
        events_(std::move(events)),
        bigIcon_(instance, SM_CXICON, SM_CYICON),
        smallIcon_(instance, SM_CXSMICON, SM_CYSMICON) {
    // Without a task-bar button: owned by a hidden window.
    if (!description.ShowInTaskbar) {
      owner_ = std::make_unique<OwnerWindow>(instance);
    }
    DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
    if (description.ControlBox) {
      style |= WS_SYSMENU;
    }
    if (description.MinButton) {
      style |= WS_MINIMIZEBOX;
    }
    if (description.MaxButton) {
      style |= WS_MAXIMIZEBOX;
    }
    const DialogTemplate dialogTemplate(style, WideFromUtf8(description.Caption));
    window_ = CreateDialogIndirectParamW(instance, dialogTemplate.Get(), owner_ ? owner_->Get() : nullptr,
                                         &DialogFormWindow::Procedure, reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr) {
      RaiseWindowFailure("creating the dialog");
    }
    // A failure while the dialog built itself.
    if (std::exception_ptr failure = TakeFailure()) {
      std::rethrow_exception(failure);
    }
  }

  ~DialogFormWindow() override {
    if (window_ != nullptr) {
      SetWindowLongPtrW(window_, DWLP_USER, 0);
      DestroyWindow(window_);
    }
  }

  [[nodiscard]] WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(window_); }

  void Show() override {
    if (description_.Position == StartUpPosition::CenterScreen) {
      CentreOnScreen(window_);
    }
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    // The dialog manager's way: focus on the first control that takes it,
    // with a text box's text selected.
    if (HWND first = controls_.FirstTabStop(); first != nullptr) {
      SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
  }

  bool TranslateDialogMessage(void* message) override {
    return IsDialogMessageW(window_, static_cast<MSG*>(message)) != FALSE;
  }

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<DialogFormWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (self == nullptr) {
      return FALSE;
    }
    try {
      return self->HandleMessage(window, message, wParam) ? TRUE : FALSE;
    } catch (...) {
      self->KeepFailure(std::current_exception());
      return TRUE;
    }
  }

  bool HandleMessage(HWND window, UINT message, WPARAM wParam) {
    switch (message) {
      case WM_INITDIALOG:
        Build(window);
        return false;  // the focus is set when the dialog is shown
      case WM_COMMAND: {
        // Enter gives the default button's command, Escape IDCANCEL; without
        // a cancel button Escape does nothing.
        if (HIWORD(wParam) == BN_CLICKED) {
          if (const std::string* button = controls_.ButtonFor(LOWORD(wParam)); button != nullptr) {
            events_.Click(*button);
          }
        }
        return true;
      }
      case WM_CLOSE:
        // The close box unloads the form; it clicks no button.
        events_.CloseRequest();
        return true;
      default:
        return false;
    }
  }

  void Build(HWND window) {
    window_ = window;
    const ScreenDpi dpi = SystemDpi();
    ::RECT frame{0, 0, PixelsX(description_.ClientWidth, dpi), PixelsY(description_.ClientHeight, dpi)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    controls_.Create(window, instance_, description_);
    if (const int defaultId = controls_.DefaultButtonId(); defaultId != 0) {
      SendMessageW(window, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
    }
    if (description_.UsesApplicationIcon) {
      if (bigIcon_.Get() != nullptr) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
      }
      if (smallIcon_.Get() != nullptr) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
      }
    }
  }

  const FormDescription& description_;
  HINSTANCE instance_;
  NativeFormEvents events_;
  OwnedIcon bigIcon_;
  OwnedIcon smallIcon_;
  std::unique_ptr<OwnerWindow> owner_;
  HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<FormWindow> CreateDialogWindow(const FormDescription& description, void* instance,
                                               NativeFormEvents events) {
  return std::make_unique<DialogFormWindow>(description, static_cast<HINSTANCE>(instance), std::move(events));
}

}  // namespace vintrel::windows_backend

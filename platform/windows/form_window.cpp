#include "platform/windows/form_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/windows/status.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

constexpr wchar_t kFormClass[] = L"VintrelForm";
constexpr WORD kIconResource = 1;
constexpr int kFirstControlId = 1000;
// The error the forms layer gives for a control or form that isn't there.
constexpr std::int32_t kErrObjectRequired = 424;

[[noreturn]] void ThrowLastError(const char* what) {
  const std::int32_t status = LastErrorStatus();
  ThrowStatus(status, DescribeStatus(status) + " (" + what + ")");
}

int Pixels(std::int32_t twips, int dotsPerInch) { return MulDiv(twips, dotsPerInch, 1440); }

struct ScreenDpi {
  int X = 96;
  int Y = 96;
};

ScreenDpi SystemDpi() {
  ScreenDpi dpi;
  if (HDC screen = GetDC(nullptr); screen != nullptr) {
    dpi.X = GetDeviceCaps(screen, LOGPIXELSX);
    dpi.Y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  return dpi;
}

// An icon of the executable's resource at the system's size for `which`.
class OwnedIcon {
 public:
  OwnedIcon(HINSTANCE instance, int widthMetric, int heightMetric)
      : icon_(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                            GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0))) {}
  OwnedIcon(const OwnedIcon&) = delete;
  OwnedIcon& operator=(const OwnedIcon&) = delete;
  ~OwnedIcon() {
    if (icon_ != nullptr) {
      DestroyIcon(icon_);
    }
  }
  [[nodiscard]] HICON Get() const { return icon_; }

 private:
  HICON icon_;
};

// The native child controls of a form, in tab order.
class Controls {
 public:
  void Create(HWND parent, HINSTANCE instance, const FormDescription& description) {
    const ScreenDpi dpi = SystemDpi();
    std::vector<const ControlDescription*> ordered;
    for (const ControlDescription& control : description.Controls) {
      ordered.push_back(&control);
    }
    // Creation order is the dialog manager's tab order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->TabIndex < b->TabIndex; });
    const auto font = static_cast<WPARAM>(SendMessageW(parent, WM_GETFONT, 0, 0));
    int nextId = kFirstControlId;
    for (const ControlDescription* control : ordered) {
      int id = nextId++;
      const wchar_t* windowClass = L"STATIC";
      DWORD style = WS_CHILD | WS_VISIBLE;
      DWORD extendedStyle = 0;
      switch (control->Kind) {
        case ControlKind::Label:
          style |= SS_LEFT;
          break;
        case ControlKind::TextBox:
          windowClass = L"EDIT";
          style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
          extendedStyle = WS_EX_CLIENTEDGE;
          break;
        case ControlKind::CommandButton:
          windowClass = L"BUTTON";
          style |= WS_TABSTOP | (control->Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
          if (control->Default) {
            id = IDOK;
          } else if (control->Cancel) {
            id = IDCANCEL;
          }
          break;
      }
      const std::wstring text = WideFromUtf8(control->Text);
      HWND window = CreateWindowExW(extendedStyle, windowClass, text.c_str(), style, Pixels(control->Left, dpi.X),
                                    Pixels(control->Top, dpi.Y), Pixels(control->Width, dpi.X),
                                    Pixels(control->Height, dpi.Y), parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
      if (window == nullptr) {
        ThrowLastError("creating a control");
      }
      if (font != 0) {
        SendMessageW(window, WM_SETFONT, font, FALSE);
      }
      entries_.push_back(Entry{control->Name, control->Kind, id, window, control->Default, control->Cancel});
    }
  }

  [[nodiscard]] HWND Find(std::string_view name) const {
    for (const Entry& entry : entries_) {
      if (entry.Name == name) {
        return entry.Window;
      }
    }
    throw Error(kErrObjectRequired, "The form has no control named " + std::string(name));
  }

  // The command button a command from the dialog manager or a click stands for.
  [[nodiscard]] const std::string* ButtonFor(int id) const {
    for (const Entry& entry : entries_) {
      if (entry.Id == id && entry.Kind == ControlKind::CommandButton) {
        return &entry.Name;
      }
    }
    return nullptr;
  }

  [[nodiscard]] HWND FirstTabStop() const {
    for (const Entry& entry : entries_) {
      if (entry.Kind != ControlKind::Label) {
        return entry.Window;
      }
    }
    return nullptr;
  }

  [[nodiscard]] int DefaultButtonId() const {
    for (const Entry& entry : entries_) {
      if (entry.Default) {
        return entry.Id;
      }
    }
    return 0;
  }

 private:
  struct Entry {
    std::string Name;
    ControlKind Kind;
    int Id;
    HWND Window;
    bool Default;
    bool Cancel;
  };
  std::vector<Entry> entries_;
};

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Utf8FromWide(text);
}

void SetWindowTextUtf8(HWND window, std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  if (SetWindowTextW(window, wide.c_str()) == FALSE) {
    ThrowLastError("setting a control's text");
  }
}

void CentreOnScreen(HWND window) {
  ::RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- The saver window: a plain borderless window ------------------------------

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

class PlainFormWindow final : public FormWindow {
 public:
  PlainFormWindow(const FormDescription& description, HINSTANCE instance, FormWindowEvents events)
      : description_(description), events_(std::move(events)) {
    // The class lives as long as the process, as window classes do.
    static const ATOM windowClass = RegisterFormClass(instance, &PlainFormWindow::Procedure);
    if (windowClass == 0) {
      ThrowLastError("registering the window class");
    }
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (description.Border != BorderStyle::None) {
      style |= WS_CAPTION | WS_BORDER;
    }
    if (description.ControlBox && description.Border != BorderStyle::None) {
      style |= WS_SYSMENU;
    }
    const std::wstring caption = WideFromUtf8(description.Caption);
    window_ = CreateWindowExW(0, kFormClass, caption.c_str(), style, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                              GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
      ThrowLastError("creating the window");
    }
    controls_.Create(window_, instance, description);
  }

  ~PlainFormWindow() override {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }

  [[nodiscard]] WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(window_); }

  void Show() override {
    ShowWindow(window_, description_.State == WindowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
  }

  bool TranslateDialogMessage(void* message) override {
    static_cast<void>(message);
    return false;
  }

  [[nodiscard]] std::string ControlText(std::string_view control) const override {
    return WindowText(controls_.Find(control));
  }
  void SetControlText(std::string_view control, std::string_view text) override {
    SetWindowTextUtf8(controls_.Find(control), text);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<PlainFormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
      try {
        if (self->HandleMessage(message, wParam)) {
          return 0;
        }
      } catch (...) {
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
        // The runtime unloads the form, which destroys the window.
        events_.CloseRequest();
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

  const FormDescription& description_;
  FormWindowEvents events_;
  HWND window_ = nullptr;
  Controls controls_;
};

// --- Dialogs: an in-memory dialog template, controls placed in pixels -----------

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

class DialogFormWindow final : public FormWindow {
 public:
  DialogFormWindow(const FormDescription& description, HINSTANCE instance, FormWindowEvents events)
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
      ThrowLastError("creating the dialog");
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

  [[nodiscard]] std::string ControlText(std::string_view control) const override {
    return WindowText(controls_.Find(control));
  }
  void SetControlText(std::string_view control, std::string_view text) override {
    SetWindowTextUtf8(controls_.Find(control), text);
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
    ::RECT frame{0, 0, Pixels(description_.ClientWidth, dpi.X), Pixels(description_.ClientHeight, dpi.Y)};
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
  FormWindowEvents events_;
  OwnedIcon bigIcon_;
  OwnedIcon smallIcon_;
  std::unique_ptr<OwnerWindow> owner_;
  HWND window_ = nullptr;
  Controls controls_;
};

}  // namespace

std::unique_ptr<FormWindow> CreateFormWindow(const FormDescription& description, void* instance,
                                             FormWindowEvents events) {
  auto* module = static_cast<HINSTANCE>(instance);
  if (description.Border == BorderStyle::FixedDialog) {
    return std::make_unique<DialogFormWindow>(description, module, std::move(events));
  }
  return std::make_unique<PlainFormWindow>(description, module, std::move(events));
}

}  // namespace vintrel::windows_backend

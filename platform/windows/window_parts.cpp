/*
 * Builds a form's native child controls from its description and finds them again by name or
 * command id. Create records each control in tab order, and the lookups search that list from the
 * front, so they find nothing before it has run. Positions are turned from twips into pixels at
 * the screen's resolution, and texts change between UTF-8 and UTF-16 on their way to and from the
 * windows.
 */
#include "platform/windows/window_parts.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/form_geometry.h"
#include "platform/windows/status.h"
#include "platform/windows/wide_text.h"

namespace vintrel::windows_backend {
namespace {

// Far above IDOK (1) and IDCANCEL (2), so a numbered control can't be taken for either.
constexpr int kFirstControlId = 1000;

}  // namespace

void RaiseWindowFailure(const char* what) {
  // Call this straight after the failed call: another Win32 call in between may replace the last
  // error.
  throw RuntimeError(kErrDeviceUnavailable, std::string(what) + ": " + DescribeStatus(LastErrorStatus()));
}

ScreenDpi SystemDpi() {
  ScreenDpi dpi;
  // Without a screen context the defaults of 96 stay.
  if (HDC screen = GetDC(nullptr); screen != nullptr) {
    dpi.X = GetDeviceCaps(screen, LOGPIXELSX);
    dpi.Y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  return dpi;
}

int PixelsX(std::int32_t twips, const ScreenDpi& dpi) { return TwipsToPixels(twips, UsableDotsPerInch(dpi.X)); }
int PixelsY(std::int32_t twips, const ScreenDpi& dpi) { return TwipsToPixels(twips, UsableDotsPerInch(dpi.Y)); }

// Loaded without LR_SHARED, so the icon is this object's to destroy. A failed load leaves it null.
OwnedIcon::OwnedIcon(HINSTANCE instance, int widthMetric, int heightMetric)
    : icon_(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                          GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0))) {}

OwnedIcon::~OwnedIcon() {
  if (icon_ != nullptr) {
    DestroyIcon(icon_);
  }
}

void Controls::Create(HWND parent, HINSTANCE instance, const FormDescription& description) {
  const ScreenDpi dpi = SystemDpi();
  // Zero means the parent uses the system font. The controls only borrow the font, so it must
  // outlive them.
  const auto font = static_cast<WPARAM>(SendMessageW(parent, WM_GETFONT, 0, 0));
  int nextId = kFirstControlId;
  for (const ControlDescription* control : ControlsInTabOrder(description)) {
    // The number is used up even if a button then takes a standard id: a default button in second
    // place gives 1000, 1, 1002.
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
        // The dialog manager sends IDCANCEL for Esc. A button marked both default and cancel gets
        // IDOK.
        if (control->Default) {
          id = IDOK;
        } else if (control->Cancel) {
          id = IDCANCEL;
        }
        break;
    }
    const std::wstring text = WideFromUtf8(control->Text);
    // For a child window the menu argument carries the control's id.
    HWND window = CreateWindowExW(extendedStyle, windowClass, text.c_str(), style, PixelsX(control->Left, dpi),
                                  PixelsY(control->Top, dpi), PixelsX(control->Width, dpi),
                                  PixelsY(control->Height, dpi), parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (window == nullptr) {
      RaiseWindowFailure("creating a control");
    }
    if (font != 0) {
      SendMessageW(window, WM_SETFONT, font, FALSE);
    }
    if (control->Kind == ControlKind::TextBox) {
      // As much as the store can hold, not the edit control's default of
      // some 30,000 characters to type.
      SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
    }
    entries_.push_back(Entry{control->Name, control->Kind, id, window, control->Default});
  }
}

HWND Controls::Find(std::string_view name) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.Name == name; });
  return found != entries_.end() ? found->Window : nullptr;
}

const std::string* Controls::ButtonFor(int id) const {
  for (const Entry& entry : entries_) {
    // The kind counts too: edit controls also send commands, and their ids must give null here.
    // The returned pointer goes into the list, so it holds only until Create adds to it.
    if (entry.Id == id && entry.Kind == ControlKind::CommandButton) {
      return &entry.Name;
    }
  }
  return nullptr;
}

HWND Controls::FirstTabStop() const {
  for (const Entry& entry : entries_) {
    if (entry.Kind != ControlKind::Label) {
      return entry.Window;
    }
  }
  return nullptr;
}

int Controls::DefaultButtonId() const {
  for (const Entry& entry : entries_) {
    if (entry.Default) {
      return entry.Id;
    }
  }
  // No control has id 0, so it can mean that there is no default button.
  return 0;
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One more for the terminator, which the copied count leaves out: "abc" needs 4 and is cut back
  // to 3. The reported length may be too large, so the copied count decides.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Utf8FromWide(text);
}

void SetWindowTextUtf8(HWND window, std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  if (SetWindowTextW(window, wide.c_str()) == FALSE) {
    RaiseWindowFailure("setting a control's text");
  }
}

void CentreOnScreen(HWND window) {
  ::RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // A window 400 wide on a 1920 screen starts at 760; one wider than the screen gets a negative
  // left edge.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace vintrel::windows_backend

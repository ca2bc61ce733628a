// Forms as native windows: the dialog built from its description, its keys,
// and events that run outside the window procedures.
#include "fixtures.h"
#include "groups.h"
#include "platform/error.h"
#include "platform/windows/wide_text.h"
#include "tests/support/test_forms.h"

#include <windows.h>

namespace vintrel::windows_checks {
namespace {

// A dialog that records its events in order, with two switches the checks turn on and off: one
// refuses the unload, the other ends the process from a click. Sizes and places are in twips, 1440
// to the inch, so at 96 dpi the client area of 5205 by 1110 is 347 by 74 pixels.
class TestDialog final : public Form {
 public:
  TestDialog() {
    description_.Name = "frmTest";
    description_.Caption = "Vintrel Checks \xE2\x9D\x84";
    description_.Border = BorderStyle::FixedDialog;
    description_.ClientWidth = 5205;
    description_.ClientHeight = 1110;
    description_.Position = StartUpPosition::CenterScreen;
    description_.ShowInTaskbar = false;
    description_.Controls = {
        {"Label1", ControlKind::Label, 180, 270, 2850, 285, "A label:", false, false, 0},
        {"cmdCancel", ControlKind::CommandButton, 4140, 630, 915, 330, "Cancel", false, true, 3},
        {"txtValue", ControlKind::TextBox, 3150, 225, 735, 285, "200", false, false, 1},
        {"cmdOK", ControlKind::CommandButton, 4140, 180, 915, 330, "OK", true, false, 2},
    };
  }
  [[nodiscard]] const FormDescription& Description() const override { return description_; }
  void Form_Load() override { Events.push_back("Load"); }
  // Any value but 0 in cancel refuses the unload; -1 is Visual Basic's True. The event is recorded
  // either way, so a refused unload leaves "Unload" in Events too.
  void Form_Unload(std::int16_t& cancel) override {
    Events.push_back("Unload");
    cancel = RefuseUnload ? -1 : 0;
  }
  // Recorded before the throw, so the click is in Events even when it ends the process.
  void Click(std::string_view control) override {
    Events.push_back("Click " + std::string(control));
    if (EndOnClick) {
      throw ProcessEnd{7};
    }
  }

  std::vector<std::string> Events;
  bool RefuseUnload = false;
  bool EndOnClick = false;

 private:
  FormDescription description_;
};

// Stands in for the saver's form. Its exit code, 3, differs from the dialog's 7, so a check can
// tell which handler ended the pump.
class EndingForm final : public Form {
 public:
  EndingForm() : description_(test_forms::FullScreenForm("frmEnding")) {}
  [[nodiscard]] const FormDescription& Description() const override { return description_; }
  // As the saver's: unloading ends the process.
  void Form_Unload(std::int16_t&) override { throw ProcessEnd{3}; }

 private:
  FormDescription description_;
};

// Puts ";" after each event, so that one comparison covers events, order and count: Load then
// Unload gives "Load;Unload;", and no events give an empty text.
std::string Joined(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& event : events) {
    text += event + ";";
  }
  return text;
}

HWND Native(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }

// Finds a direct child by its exact text, or gives nullptr. Each FindWindowExW call goes on after
// the child found before. The buffer holds 63 characters and the end mark, so a longer text is cut
// and can't match.
HWND ControlWindow(HWND dialog, const wchar_t* text) {
  HWND child = nullptr;
  while ((child = FindWindowExW(dialog, child, nullptr, nullptr)) != nullptr) {
    wchar_t buffer[64] = {};
    GetWindowTextW(child, buffer, 64);
    if (std::wstring(buffer) == text) {
      return child;
    }
  }
  return nullptr;
}

// Posted rather than sent, so that the keys pass through the message loop, where the dialog
// manager can take them; a sent message would go straight to the window procedure. The 1 is the
// repeat count, and the two top bits of the second value mark a key that was down and is being let
// go.
void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001U));
}

}  // namespace

// One runtime serves all the blocks. Each dialog is unloaded before its block ends, so that the
// runtime doesn't keep a form that no longer exists.
void CheckForms(Findings& check, const Arguments&) {
  using windows_backend::WindowsRuntime;
  // Its Unload event ends the process, so it stays loaded to the end: it
  // must outlive the runtime, or a later form at its address would count as
  // loaded already.
  EndingForm saver;
  WindowsRuntime runtime(ProjectDescription{"checks"}, GetModuleHandleW(nullptr));
  HDC screen = GetDC(nullptr);
  // Expected sizes are worked out from the screen's own dpi, so the checks don't depend on 96.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);

  // The dialog as described: client size from twips, centred, no task-bar
  // button, controls with their texts, the label unable to take the focus.
  {
    TestDialog dialog;
    runtime.Load(dialog);
    check.Equal(Joined(dialog.Events), std::string("Load;"), "Load runs once when loaded");
    // The native handle is kept because runtime.hWnd gives 0 after the unload, while IsWindow
    // still has to be asked about the old window.
    HWND window = Native(runtime.hWnd(dialog));
    check.Expect(IsWindow(window) != FALSE && IsWindowVisible(window) == FALSE, "loaded, not yet shown");
    // Set between Load and Show, so the control must exist before the dialog is seen. The
    // snowflake takes three bytes in UTF-8 and one wide character, which puts the conversion both
    // ways to the test.
    runtime.SetControlText(dialog, "txtValue", "Schnee \xE2\x9D\x84");
    runtime.Show(dialog);
    runtime.DoEvents();

    ::RECT client{};
    GetClientRect(window, &client);
    check.Equal(client.right, MulDiv(5205, dpi, 1440), "client width from twips");
    check.Equal(client.bottom, MulDiv(1110, dpi, 1440), "client height from twips");
    ::RECT frame{};
    GetWindowRect(window, &frame);
    // The halves are rounded to whole pixels, so a difference of one is allowed.
    check.Expect(std::abs((frame.left + frame.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2) <= 1 &&
                     std::abs((frame.top + frame.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2) <= 1,
                 "centred on the screen");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    // WS_CAPTION is made of two bits, one of them WS_BORDER. Only a comparison with the whole mask
    // shows a caption; a test for non-zero would be met by a border alone.
    check.Expect((style & WS_CAPTION) == WS_CAPTION && (style & WS_SYSMENU) != 0, "caption and close box");
    check.Expect((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)) == 0, "no min, max or sizing");
    // Windows gives an owned window no task-bar button unless WS_EX_APPWINDOW asks for one, so
    // both are checked.
    check.Expect(GetWindow(window, GW_OWNER) != nullptr &&
                     (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) == 0,
                 "owned, so without a task-bar button");
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    check.Equal(std::wstring(caption), std::wstring(L"Vintrel Checks \u2744"), "the caption");
    check.Equal(runtime.ControlText(dialog, "txtValue"), std::string("Schnee \xE2\x9D\x84"), "text box round trip");

    HWND label = ControlWindow(window, L"A label:");
    HWND ok = GetDlgItem(window, IDOK);
    HWND cancel = GetDlgItem(window, IDCANCEL);
    check.Expect(label != nullptr && ok != nullptr && cancel != nullptr, "controls exist with their ids");
    check.Equal(GetFocus(), ControlWindow(window, L"Schnee \u2744"), "the text box has the focus");
    check.Expect((GetWindowLongPtrW(ok, GWL_STYLE) & BS_DEFPUSHBUTTON) != 0, "OK is the default button");
    ::RECT box{};
    GetWindowRect(ControlWindow(window, L"Schnee \u2744"), &box);
    // Takes the rectangle as two points and turns them from screen to client coordinates. At 96
    // dpi the left and top should then be 210 and 15.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    check.Equal(box.left, MulDiv(3150, dpi, 1440), "text box left from twips");
    check.Equal(box.top, MulDiv(225, dpi, 1440), "text box top from twips");

    // Any length the store can hold, typing at its end included.
    {
      HWND textBox = GetFocus();
      // 69,999 zeros and a 5 make 70,000 characters, more than the 32,767 that an edit control
      // takes by default. That limit holds for typing and not for text set by the program, hence
      // the separate typing check below.
      const std::string longText = std::string(69999, '0') + "5";
      runtime.SetControlText(dialog, "txtValue", longText);
      check.Expect(runtime.ControlText(dialog, "txtValue") == longText, "a text of 70,000 characters comes back whole");
      // An empty selection at the end puts the caret there, so the 7 is added and replaces
      // nothing. Both messages are sent, not posted, so the text has changed by the time it's
      // read.
      SendMessageW(textBox, EM_SETSEL, longText.size(), longText.size());
      SendMessageW(textBox, WM_CHAR, L'7', 1);
      const std::string typed = runtime.ControlText(dialog, "txtValue");
      check.Equal(typed.size(), longText.size() + 1, "typing goes on past 70,000 characters: the length");
      check.Expect(typed == longText + "7", "typing goes on past 70,000 characters: the 7 at the end");
    }

    // Keys go through the dialog manager; handlers run after the dispatch.
    struct KeyCase {
      const char* Name;
      WPARAM Key;
      const char* Event;
    };
    const KeyCase kKeys[] = {{"Enter clicks the default button", VK_RETURN, "Click cmdOK;"},
                             {"Escape clicks the cancel button", VK_ESCAPE, "Click cmdCancel;"}};
    for (const KeyCase& c : kKeys) {
      dialog.Events.clear();
      // The focus is in the text box, so neither button gets the key itself; only the dialog
      // manager can turn it into a click.
      PostKey(GetFocus(), c.Key);
      runtime.DoEvents();
      check.Equal(Joined(dialog.Events), std::string(c.Event), c.Name);
    }

    // A click that ends the process unwinds out of the pump, not through the
    // window procedure.
    dialog.Events.clear();
    dialog.EndOnClick = true;
    // The same message a button sends its parent when clicked: the id in the low word, the
    // notification in the high word. endCode stays 0 if no ProcessEnd arrives.
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    int endCode = 0;
    try {
      runtime.DoEvents();
    } catch (const ProcessEnd& end) {
      endCode = end.exitCode;
    }
    check.Equal(endCode, 7, "ending from a click reaches the caller of the pump");
    dialog.EndOnClick = false;

    // The close box unloads without clicking anything; a refused unload
    // keeps the window.
    dialog.Events.clear();
    dialog.RefuseUnload = true;
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    runtime.DoEvents();
    check.Expect(runtime.IsLoaded(dialog) && IsWindow(window) != FALSE, "a refused unload keeps the form");
    dialog.RefuseUnload = false;
    // Drops the "Unload" of the refused attempt. A dialog's default answer to a close is a click
    // on IDCANCEL, which would show here as "Click cmdCancel;".
    dialog.Events.clear();
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    runtime.DoEvents();
    check.Equal(Joined(dialog.Events), std::string("Unload;"), "the close box unloads and clicks nothing");
    check.Expect(!runtime.IsLoaded(dialog) && IsWindow(window) == FALSE, "the window is gone");
    check.Equal(runtime.hWnd(dialog), WindowHandle{0}, "no handle once unloaded");
    try {
      // Must throw an Error; if it returns, the next line records a failure.
      static_cast<void>(runtime.ControlText(dialog, "txtValue"));
      check.Expect(false, "an unloaded form has no controls");
    } catch (const Error& error) {
      check.Expect(error.Number() > 0, "an unloaded form's control is an error");
    }
  }

  // The saver's window: hidden until shown, then covering the screen; a
  // close from outside unloads it, and its Unload event's end reaches the pump's caller.
  {
    runtime.Load(saver);
    HWND window = Native(runtime.hWnd(saver));
    check.Expect(IsWindowVisible(window) == FALSE, "the saver window is hidden until shown");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    check.Expect((style & WS_POPUP) != 0 && (style & (WS_CAPTION | WS_SYSMENU)) == 0, "a popup without caption");
    runtime.Show(saver);
    runtime.DoEvents();
    ::RECT frame{};
    GetWindowRect(window, &frame);
    // At least the screen's size, not exactly: a maximised window may reach past the edges.
    check.Expect(frame.right - frame.left >= GetSystemMetrics(SM_CXSCREEN) &&
                     frame.bottom - frame.top >= GetSystemMetrics(SM_CYSCREEN),
                 "maximised over the whole screen");
    PostMessageW(window, WM_CLOSE, 0, 0);
    int endCode = 0;
    try {
      runtime.DoEvents();
    } catch (const ProcessEnd& end) {
      endCode = end.exitCode;
    }
    check.Equal(endCode, 3, "a close from outside runs the Unload event, whose end reaches the pump's caller");
  }

  // Loading one form twice runs its Load event once.
  {
    TestDialog dialog;
    runtime.Load(dialog);
    runtime.Load(dialog);
    check.Equal(Joined(dialog.Events), std::string("Load;"), "Load runs once");
    // The second call must find the form no longer loaded; a second "Unload;" in the text would
    // show that the event ran again.
    runtime.Unload(dialog);
    runtime.Unload(dialog);
    check.Equal(Joined(dialog.Events), std::string("Load;Unload;"), "Unload of an unloaded form does nothing");
  }
}

}  // namespace vintrel::windows_checks

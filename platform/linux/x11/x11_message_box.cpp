/*
 * Shows a modal message box drawn with plain Xlib calls and blocks until it is answered or the
 * caller's wake descriptor becomes readable. ShowX11MessageBox opens a connection, traps its
 * errors, builds a Box and then alternates between draining Xlib's event queue and sleeping in
 * poll. Box lays out and maps its window in the constructor, while drawing, taking the focus and
 * recognising an answer all happen through Handle. Display, trap and box are declared in that
 * order because they must end in reverse: the box's destructor still sends requests, whose errors
 * the trap has to catch.
 */
#include "platform/linux/x11/x11_message_box.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <utility>

// Xlib's macros (True, False, None, ...) clash with the project's names: its
// headers come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/owned_display.h"
#include "platform/linux/x11/x11_error_trap.h"

namespace vintrel::linux_backend {
namespace {

constexpr int kMargin = 14;
constexpr int kLineGap = 2;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 26;
constexpr int kLeastWidth = 220;
constexpr unsigned long kFace = 0xE4E4E4;  // the box and its button, as RGB
constexpr unsigned long kInk = 0x000000;

// Text as the 16-bit characters of a core font; what the font can't show
// (or that is no UTF-8) is a question mark.
std::vector<XChar2b> FontCharacters(std::string_view text, const XFontStruct& font) {
  // Each turn of the loop consumes at least one byte and adds exactly one character, so malformed
  // text can't stall it.
  std::vector<XChar2b> characters;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's top bits give the sequence's length: 0xC3 starts two bytes, 0xE2 three, 0xF0
    // four. Zero marks a byte that can't start a character, such as a stray continuation byte.
    const int length = lead < 0x80 ? 1 : (lead >> 5U) == 0x6 ? 2 : (lead >> 4U) == 0xE ? 3 : (lead >> 3U) == 0x1E ? 4 : 0;
    unsigned long code = '?';
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
      // Only the lead byte is skipped, so a three-byte character cut off after two bytes at the
      // end of the text becomes two question marks.
      at += 1;
    } else {
      // The mask keeps the lead byte's payload, and each following byte adds six bits: E2 82 AC
      // gives 0x2, then 0x82, then 0x20AC.
      code = length == 1 ? lead : (lead & (0x7FU >> static_cast<unsigned>(length)));
      bool valid = true;
      for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        valid = valid && (next & 0xC0U) == 0x80U;
        code = (code << 6U) | (next & 0x3FU);
      }
      at += static_cast<std::size_t>(length);
      if (!valid) {
        code = '?';
      }
    }
    // The font is indexed by row and column, the code's high and low bytes: 0x20AC is row 0x20,
    // column 0xAC. In a font whose only row is 0, everything from 0x100 up becomes a question
    // mark.
    const unsigned long row = code >> 8U;
    const unsigned long column = code & 0xFFU;
    if (code > 0xFFFF || row < font.min_byte1 || row > font.max_byte1 || column < font.min_char_or_byte2 ||
        column > font.max_char_or_byte2) {
      code = '?';
    }
    characters.push_back(XChar2b{static_cast<unsigned char>(code >> 8U), static_cast<unsigned char>(code & 0xFFU)});
  }
  return characters;
}

int TextWidth(XFontStruct& font, const std::vector<XChar2b>& text) {
  return XTextWidth16(&font, text.data(), static_cast<int>(text.size()));
}

// The pixel of an RGB colour in the screen's default colour map.
unsigned long PixelOf(Display* display, int screen, unsigned long rgb, unsigned long fallback) {
  XColor colour{};
  // X colour channels have 16 bits; multiplying by 257 repeats the byte, so 0xE4 becomes 0xE4E4
  // and 0xFF becomes the full 0xFFFF.
  colour.red = static_cast<unsigned short>(((rgb >> 16U) & 0xFFU) * 257U);
  colour.green = static_cast<unsigned short>(((rgb >> 8U) & 0xFFU) * 257U);
  colour.blue = static_cast<unsigned short>((rgb & 0xFFU) * 257U);
  colour.flags = DoRed | DoGreen | DoBlue;
  // The allocation can fail when a colour map is full, and the caller's fallback pixel is used
  // then.
  return XAllocColor(display, DefaultColormap(display, screen), &colour) != 0 ? colour.pixel : fallback;
}

// The atoms the box uses, interned once when it opens.
struct BoxAtoms {
  explicit BoxAtoms(Display* display) {
    // The order of these names must match the indices below.
    const auto atoms = InternAtoms<9>(display, {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
                                                "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE",
                                                "_NET_WM_STATE_MODAL", "_NET_WM_STATE_ABOVE"});
    protocols = atoms[0];
    deleteWindow = atoms[1];
    name = atoms[2];
    utf8 = atoms[3];
    windowType = atoms[4];
    dialogType = atoms[5];
    state = atoms[6];
    modal = atoms[7];
    above = atoms[8];
  }
  Atom protocols, deleteWindow, name, utf8, windowType, dialogType, state, modal, above;
};

// The window with its lines of text and one OK button. It keeps the display pointer without owning
// it, so the connection must outlive the box; copying is barred because the destructor frees the
// server's resources.
class Box {
 public:
  Box(Display* display, const MessageBoxRequest& request)
      : display_(display), screen_(DefaultScreen(display)), atoms_(display) {
    // The first choice is a Unicode-encoded font, which matches the codes FontCharacters produces.
    // If neither font loads, font_ stays null and the box opens without text, still answering to
    // keys, the button and the close box.
    font_ = XLoadQueryFont(display_, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1");
    if (font_ == nullptr) {
      font_ = XLoadQueryFont(display_, "fixed");
    }
    for (const std::string& line : request.Lines) {
      // Without a font an empty entry is still added, so the height keeps counting the line.
      lines_.push_back(font_ != nullptr ? FontCharacters(line, *font_) : std::vector<XChar2b>{});
    }
    const int lineHeight = LineHeight();
    int textWidth = 0;
    for (const auto& line : lines_) {
      textWidth = std::max(textWidth, font_ != nullptr ? TextWidth(*font_, line) : 0);
    }
    // Text 300 wide gives a width of 328, while text 100 wide gives only 128 and so the least
    // width, 220. Three lines of 15 make the height 14 + 45 + 14 + 26 + 14 = 113, which puts the
    // button at 72,73 in a box 220 wide.
    width_ = std::max({kLeastWidth, textWidth + 2 * kMargin, kButtonWidth + 2 * kMargin});
    height_ = kMargin + static_cast<int>(lines_.size()) * lineHeight + kMargin + kButtonHeight + kMargin;
    button_ = XRectangle{static_cast<short>((width_ - kButtonWidth) / 2), static_cast<short>(height_ - kMargin - kButtonHeight),
                         kButtonWidth, kButtonHeight};
    face_ = PixelOf(display_, screen_, kFace, WhitePixel(display_, screen_));
    ink_ = PixelOf(display_, screen_, kInk, BlackPixel(display_, screen_));

    // Placement centres by width_ and height_, so both must be set by now.
    const auto [x, y] = Placement(static_cast<Window>(request.Parent));
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen_), x, y, static_cast<unsigned>(width_),
                                  static_cast<unsigned>(height_), 1, ink_, face_);
    // The properties are set before the window is mapped, since a window manager reads them at
    // that moment.
    Describe(request, x, y);
    // Selected before mapping, or the MapNotify that leads to TakeFocus could be missed.
    XSelectInput(display_, window_,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XGCValues values{};
    values.foreground = ink_;
    values.background = face_;
    unsigned long mask = GCForeground | GCBackground;
    if (font_ != nullptr) {
      values.font = font_->fid;
      mask |= GCFont;
    }
    gc_ = XCreateGC(display_, window_, mask, &values);
    // Nothing is drawn here: the first Expose event brings Draw.
    XMapRaised(display_, window_);
    XFlush(display_);
  }

  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  ~Box() {
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
    if (font_ != nullptr) {
      XFreeFont(display_, font_);
    }
    // Whatever the server says about these comes back while its errors are
    // still the box's own.
    XSync(display_, False);
  }

  // Handles one event; true once the box is answered.
  bool Handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        // Expose events come in series, with count telling how many follow; Draw repaints the
        // whole box, so once at the last is enough.
        if (event.xexpose.count == 0) {
          Draw();
        }
        return false;
      case MapNotify:
        TakeFocus();
        return false;
      case KeyPress: {
        // Index 0 is the key's unshifted symbol, so modifiers make no difference.
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
      }
      case ButtonPress:
        // A click counts only if the left button goes down and comes up on the button. Pressing
        // another mouse button meanwhile cancels it, as does any release.
        pressed_ = event.xbutton.button == Button1 && OnButton(event.xbutton.x, event.xbutton.y);
        return false;
      case ButtonRelease: {
        const bool clicked = pressed_ && event.xbutton.button == Button1 && OnButton(event.xbutton.x, event.xbutton.y);
        pressed_ = false;
        return clicked;
      }
      case ClientMessage:
        // The close box arrives as a WM_PROTOCOLS message with the actual request in its first
        // data word.
        return event.xclient.message_type == atoms_.protocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == atoms_.deleteWindow;
      default:
        return false;
    }
  }

 private:
  [[nodiscard]] int LineHeight() const { return font_ != nullptr ? font_->ascent + font_->descent + kLineGap : 15; }

  [[nodiscard]] bool OnButton(int x, int y) const {
    // The right and bottom edges are exclusive: a button at 72 with width 76 takes x from 72 to
    // 147.
    return x >= button_.x && x < button_.x + button_.width && y >= button_.y && y < button_.y + button_.height;
  }

  // Centred over the parent window, or the screen when there is none.
  [[nodiscard]] std::pair<int, int> Placement(Window parent) const {
    int left = 0;
    int top = 0;
    int width = DisplayWidth(display_, screen_);
    int height = DisplayHeight(display_, screen_);
    XWindowAttributes attributes{};
    Window child = 0;
    // The parent's own coordinates may be relative to a window manager's frame, so its corner is
    // translated to the root. If the parent has gone, the calls return zero and the screen's size
    // stays in use.
    if (parent != 0 && XGetWindowAttributes(display_, parent, &attributes) != 0 &&
        XTranslateCoordinates(display_, parent, RootWindow(display_, screen_), 0, 0, &left, &top, &child) != 0) {
      width = attributes.width;
      height = attributes.height;
    }
    // For a parent of 800 x 600 at 100,50, a 220 x 113 box goes to 390,293. Over a parent smaller
    // than the box, the top left corners coincide instead of the box starting outside it.
    return {left + std::max(0, (width - width_) / 2), top + std::max(0, (height - height_) / 2)};
  }

  // Title, class, a fixed size, a dialog of its parent's, and the close box.
  void Describe(const MessageBoxRequest& request, int x, int y) {
    const std::string title(request.Title);
    XChangeProperty(display_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // Window managers that know _NET_WM_NAME prefer this UTF-8 title to WM_NAME.
    XChangeProperty(display_, window_, atoms_.name, atoms_.utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    std::array<char, 16> classNames{"vintrel\0Vintrel"};
    // The first name takes seven characters and a zero byte, so the class name starts at offset 8;
    // a name of another length moves that offset and the array's size.
    XClassHint classHint{classNames.data(), classNames.data() + 8};
    XSetClassHint(display_, window_, &classHint);

    XSizeHints size{};
    size.flags = PPosition | USPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    // Equal least and greatest sizes ask the window manager not to let the user resize the box,
    // whose layout is computed only once.
    size.min_width = size.max_width = width_;
    size.min_height = size.max_height = height_;
    XSetWMNormalHints(display_, window_, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, window_, &hints);

    if (request.Parent != 0) {
      XSetTransientForHint(display_, window_, static_cast<Window>(request.Parent));
    }
    Atom dialog = atoms_.dialogType;
    XChangeProperty(display_, window_, atoms_.windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog), 1);
    // Writing the state directly works only before mapping; afterwards it would take a message to
    // the root window. Xlib reads 32-bit properties as an array of longs, which is what Atom is,
    // so the array can be passed as it stands.
    std::array<Atom, 2> states{atoms_.modal, atoms_.above};
    XChangeProperty(display_, window_, atoms_.state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    Atom closeBox = atoms_.deleteWindow;
    XSetWMProtocols(display_, window_, &closeBox, 1);
  }

  // The keyboard goes to the box, as to any modal box that opens; only once
  // it can be seen, as X requires.
  void TakeFocus() {
    XWindowAttributes attributes{};
    // A mapped window is not viewable until its ancestors are mapped too, and a window manager may
    // have put it in a frame that isn't yet.
    if (XGetWindowAttributes(display_, window_, &attributes) != 0 && attributes.map_state == IsViewable) {
      XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    }
  }

  void Draw() {
    XClearWindow(display_, window_);
    if (font_ != nullptr) {
      const int lineHeight = LineHeight();
      for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The y given to X is the text's baseline, hence the added ascent.
        XDrawString16(display_, window_, gc_, kMargin, kMargin + font_->ascent + static_cast<int>(i) * lineHeight,
                      lines_[i].data(), static_cast<int>(lines_[i].size()));
      }
    }
    // The default button: a heavier frame.
    XDrawRectangle(display_, window_, gc_, button_.x, button_.y, button_.width - 1U, button_.height - 1U);
    // XDrawRectangle covers one pixel more than the width it is given: the outer frame spans 0 to
    // 75 of the button's 76 pixels, this inner one 1 to 74.
    XDrawRectangle(display_, window_, gc_, button_.x + 1, button_.y + 1, button_.width - 3U, button_.height - 3U);
    if (font_ != nullptr) {
      const std::vector<XChar2b> ok = FontCharacters("OK", *font_);
      const int labelWidth = TextWidth(*font_, ok);
      // Centres ascent and descent together: with 11 and 2 in a height of 26, the baseline is at
      // 17 and the text spans 6 to 19.
      XDrawString16(display_, window_, gc_, button_.x + (button_.width - labelWidth) / 2,
                    button_.y + (button_.height + font_->ascent - font_->descent) / 2, ok.data(),
                    static_cast<int>(ok.size()));
    }
    XFlush(display_);
  }

  Display* display_;
  int screen_;
  BoxAtoms atoms_;
  XFontStruct* font_ = nullptr;
  std::vector<std::vector<XChar2b>> lines_;
  int width_ = 0;
  int height_ = 0;
  XRectangle button_{};
  unsigned long face_ = 0;
  unsigned long ink_ = 0;
  Window window_ = 0;
  GC gc_ = nullptr;
  bool pressed_ = false;  // a press on the button, not yet released
};

}  // namespace

MessageBoxAnswer ShowX11MessageBox(const MessageBoxRequest& request) {
  // With a connection of its own, the loop below can't take events meant for the process's other
  // windows.
  const OwnedDisplay display = OpenOwnDisplay();
  if (!display) {
    return MessageBoxAnswer::NoDisplay;
  }
  // While the box is up, a protocol error on its own connection (a parent
  // window that has gone, a focus the server refuses) only costs the box
  // that nicety; errors on other connections go where they went before.
  const XErrorTrap errors(display.get());
  Box box(display.get(), request);
  std::array<pollfd, 2> watched{pollfd{ConnectionNumber(display.get()), POLLIN, 0}, pollfd{request.Wake, POLLIN, 0}};
  while (true) {
    // Xlib may already have read events from the socket into its queue, where poll can't see them,
    // so the queue is emptied before each wait.
    while (XPending(display.get()) > 0) {
      XEvent event{};
      XNextEvent(display.get(), &event);
      if (box.Handle(event)) {
        return MessageBoxAnswer::Ok;
      }
    }
    // A negative Wake means the caller has no way to interrupt the box, and only the display is
    // watched.
    const nfds_t count = request.Wake >= 0 ? 2 : 1;
    // The wait has no time limit; a signal that interrupts it only sends the loop round again.
    if (::poll(watched.data(), count, -1) < 0 && errno != EINTR) {
      return MessageBoxAnswer::Ok;  // nothing left to wait with
    }
    // Checked before the next round of events, so a wake wins over a click that arrived during the
    // same wait. The descriptor is not read here and stays readable for its owner.
    if (count == 2 && (watched[1].revents & POLLIN) != 0) {
      return MessageBoxAnswer::Woken;
    }
    if ((watched[0].revents & (POLLHUP | POLLERR)) != 0) {
      // The display went away; Xlib says so to the process when read.
      XSync(display.get(), False);
      return MessageBoxAnswer::Ok;
    }
  }
}

}  // namespace vintrel::linux_backend

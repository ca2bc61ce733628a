#pragma once
// The display paths the saver can take, as one table. Each path gives a row:
// its name for VINTREL_DISPLAY, whether it is tried when nothing is asked
// for and whether the environment offers it now, how it opens, and how the
// dialog toolkit is readied for its display. The choice reads the table; the
// runtime names no path. A new path (a DRM/KMS console, say) is a folder of
// its own and one row in StandardDisplayPaths.
//
// The choice: VINTREL_DISPLAY names a row, or is unset or empty, and then
// the automatic rows are tried in the table's order where the environment
// offers them (Wayland where $WAYLAND_DISPLAY names a compositor, then X11).
// A hosted run (XScreenSaver's window) takes the row that hosts.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/dialog/dialog_toolkit.h"
#include "platform/linux/display/display_path.h"
#include "platform/linux/hosting/hack_options.h"
#include "platform/linux/x11/x11_path_module.h"

namespace vintrel::linux_backend {

// What a row may need to open its path.
struct DisplayPathContext {
  // A screen-saver host's window to draw into, for a hosted run.
  std::optional<HostWindow> hostWindow;
  // The dialog toolkit, readied for this path's display, for paths whose
  // message boxes are the toolkit's; null where it can't be had.
  std::function<const DialogToolkit*()> dialogs;
};

class DisplayPathRow {
 public:
  DisplayPathRow() = default;
  DisplayPathRow(const DisplayPathRow&) = delete;
  DisplayPathRow& operator=(const DisplayPathRow&) = delete;
  virtual ~DisplayPathRow() = default;

  // Its word for VINTREL_DISPLAY.
  [[nodiscard]] virtual std::string_view Name() const = 0;
  // Whether it is tried when nothing is asked for.
  [[nodiscard]] virtual bool Automatic() const = 0;
  // Whether the environment offers it now (names its display); no
  // connection is made to tell.
  [[nodiscard]] virtual bool Offered() const = 0;
  // Whether it draws into a screen-saver host's window.
  [[nodiscard]] virtual bool Hosts() const { return false; }
  // Whether its message box can show where no path could be opened.
  [[nodiscard]] virtual bool ShowsBoxesWithoutThePath() const { return false; }

  // The path; raises 68 "Device unavailable", saying why, when it can't
  // serve.
  virtual std::unique_ptr<DisplayPath> Open(const DisplayPathContext& context) = 0;
  // Readies the dialog toolkit for this path's display before it starts:
  // raises 68, saying why, where the display can't serve (the toolkit would
  // wait for one that never answers for ever); `steer`: the toolkit is
  // steered to it (GDK_BACKEND, unless the user set one), as it is when
  // asked for by hand or when a display tried before it failed.
  virtual void ReadyDialogs(bool steer) = 0;
};

using DisplayPathTable = std::vector<std::unique_ptr<DisplayPathRow>>;

inline constexpr const char* kDisplayVariable = "VINTREL_DISPLAY";

// The table this program ships: Wayland's layer-shell overlays, Wayland's
// full-screen toplevels, X11 (from `x11`, by default the module beside the
// program).
DisplayPathTable StandardDisplayPaths(X11PathSource x11);

// The choice from a table, made once from what VINTREL_DISPLAY asks.
class DisplayPaths {
 public:
  // `asked`: VINTREL_DISPLAY's text. Text that names no row is said once on
  // standard error and taken as unset.
  DisplayPaths(DisplayPathTable table, std::string_view asked);

  // The row VINTREL_DISPLAY's text names; null for unset or empty text, and
  // none for text that names no row.
  [[nodiscard]] static std::optional<const DisplayPathRow*> RowNamed(const DisplayPathTable& table,
                                                                   std::string_view text);

  // The path asked for (a hosted run: the row that hosts). Raises 68, saying
  // why, when the row asked for by hand can't serve; automatically, when
  // none of the rows tried can (the last one's reason).
  std::unique_ptr<DisplayPath> Open(const DisplayPathContext& context);
  // A path whose message boxes show without it: where Open failed, the box
  // still shows (or at least its line on standard error). Raises 68 when
  // none can be had.
  std::unique_ptr<DisplayPath> OpenForBoxes(const DisplayPathContext& context);
  // Readies the dialog toolkit for the display the dialog goes to: the row
  // asked for, else the first automatic one offered that can serve. Raises
  // 68 as the row asked for, or the last one tried, does.
  void ReadyDialogs();

 private:
  DisplayPathTable table_;
  DisplayPathRow* asked_ = nullptr;  // null: chosen automatically
};

}  // namespace vintrel::linux_backend

#include "platform/linux/display/display_paths.h"

#include <cstdio>
#include <string>

#include "platform/error.h"
#include "platform/linux/display/x11_row.h"
#include "platform/linux/wayland/wayland_row.h"

namespace vintrel::linux_backend {

DisplayPathTable StandardDisplayPaths(X11PathSource x11) {
  DisplayPathTable table;
  table.push_back(WaylandRow(wayland::Shell::LayerOverlay));
  table.push_back(WaylandRow(wayland::Shell::FullScreenToplevel));
  table.push_back(X11Row(std::move(x11)));
  return table;
}

std::optional<const DisplayPathRow*> DisplayPaths::RowNamed(const DisplayPathTable& table, std::string_view text) {
  if (text.empty()) return nullptr;
  for (const auto& row : table) {
    if (row->Name() == text) return row.get();
  }
  return std::nullopt;
}

DisplayPaths::DisplayPaths(DisplayPathTable table, std::string_view asked) : table_(std::move(table)) {
  const std::optional<const DisplayPathRow*> row = RowNamed(table_, asked);
  if (!row) {
    std::string names;
    for (const auto& known : table_) {
      names += (names.empty() ? "" : ", ") + std::string(known->Name());
    }
    std::fprintf(stderr, "vintrel: %s=%.*s is none of %s: the display is chosen as if unset\n", kDisplayVariable,
                 static_cast<int>(asked.size()), asked.data(), names.c_str());
    return;
  }
  // The table is this object's own: its rows are not const to it.
  asked_ = const_cast<DisplayPathRow*>(*row);
}

namespace {

// The failures so far and one more, as one error of the last one's number:
// their texts in order, a runtime text they share said once.
Error AlsoFailed(const Error& before, const Error& after) {
  const std::string shared = std::string(RuntimeErrorText(after.Number())) + ": ";
  std::string more = after.Description();
  if (before.Number() == after.Number() && more.rfind(shared, 0) == 0) more.erase(0, shared.size());
  return Error(after.Number(), before.Description() + "; " + more);
}

}  // namespace

std::unique_ptr<DisplayPath> DisplayPaths::Open(const DisplayPathContext& context) {
  if (context.hostWindow) {
    for (const auto& row : table_) {
      if (row->Hosts()) return row->Open(context);
    }
    throw RuntimeError(kErrDeviceUnavailable, "no display path draws into a screen-saver host's window");
  }
  if (asked_ != nullptr) {
    return asked_->Open(context);
  }
  // Every row's reason is told: the first may be the one that matters (a
  // Wayland compositor without a seat) where the last is only what the
  // fallback found (no X display).
  std::optional<Error> failures;
  for (const auto& row : table_) {
    if (!row->Automatic() || !row->Offered()) continue;
    try {
      return row->Open(context);
    } catch (const Error& failure) {
      failures = failures ? AlsoFailed(*failures, failure) : failure;
    }
  }
  throw failures ? *failures : RuntimeError(kErrDeviceUnavailable, "no display is set");
}

std::unique_ptr<DisplayPath> DisplayPaths::OpenForBoxes(const DisplayPathContext& context) {
  std::optional<Error> lastFailure;
  for (const auto& row : table_) {
    if (!row->ShowsBoxesWithoutThePath()) continue;
    try {
      return row->Open(context);
    } catch (const Error& failure) {
      lastFailure = failure;
    }
  }
  throw lastFailure ? *lastFailure : RuntimeError(kErrDeviceUnavailable, "no display path shows a box of its own");
}

void DisplayPaths::ReadyDialogs() {
  if (asked_ != nullptr) {
    asked_->ReadyDialogs(true);
    return;
  }
  // The toolkit chooses as the table does, until a display it would try
  // first can't serve: from then on it is steered past it.
  std::optional<Error> lastFailure;
  for (const auto& row : table_) {
    if (!row->Automatic() || !row->Offered()) continue;
    try {
      row->ReadyDialogs(lastFailure.has_value());
      return;
    } catch (const Error& failure) {
      lastFailure = failure;
    }
  }
  if (lastFailure) throw *lastFailure;
}

}  // namespace vintrel::linux_backend

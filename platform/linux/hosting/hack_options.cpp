/*
 * Turns a command line and the text of one environment variable into a request to draw in a host's
 * window, or into nothing for a standalone run. One pass over the arguments collects what they ask
 * for, and the window is chosen only afterwards, by fixed precedence. Window text that
 * ParseWindowId refuses becomes an unusable window instead of being dropped.
 */
#include "platform/linux/hosting/hack_options.h"

#include <charconv>

namespace vintrel::linux_backend {
namespace {

// "-root" and "--root" alike; nothing for an argument that is no option.
std::optional<std::string_view> OptionName(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') {
    return std::nullopt;
  }
  argument.remove_prefix(argument[1] == '-' ? 2 : 1);
  return argument;
}

HostWindow WindowNamed(std::string_view text, std::string_view source) {
  const std::string given = std::string(source) + " \"" + std::string(text) + "\"";
  if (const std::optional<std::uint32_t> id = ParseWindowId(text)) {
    return HostWindow{HostWindow::Kind::Id, *id, given};
  }
  // Unusable still counts as a window, so a bad --window-id keeps the environment and -root from
  // being tried.
  return HostWindow{HostWindow::Kind::Unusable, 0, given};
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    // std::from_chars accepts no 0x prefix, even in base 16. A bare "0x" stays in base 10, stops
    // at the x and is refused.
    text.remove_prefix(2);
  }
  std::uint32_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id, base);
  // Comparing stop with end refuses trailing text: "12ab" parses as 12 but stops at the a.
  if (text.empty() || error != std::errc{} || stop != end || id == 0) {
    return std::nullopt;
  }
  return id;
}

std::optional<HostedOptions> ParseHostedOptions(std::span<const std::string> arguments,
                                                const char* xscreensaverWindow) {
  bool root = false;
  std::optional<HostWindow> fromCommandLine;
  std::optional<std::string> flakeCount;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::optional<std::string_view> name = OptionName(arguments[index]);
    if (!name) {
      continue;
    }
    // An option that takes a value takes the next argument, whatever it is;
    // at the end of the line the value is empty.
    const auto value = [&]() -> std::string {
      // The increment moves the loop's own index, so the value is not read again as an option: in
      // "-window-id -root", "-root" is only the id's text.
      return index + 1 < arguments.size() ? arguments[++index] : std::string();
    };
    if (*name == "root") {
      root = true;
    } else if (*name == "window-id") {
      fromCommandLine = WindowNamed(value(), "--window-id");
    } else if (*name == "flakes") {
      flakeCount = value();
    }
  }

  std::optional<HostWindow> window = fromCommandLine;
  const std::string_view fromEnvironment = xscreensaverWindow != nullptr ? xscreensaverWindow : "";
  if (!window && !fromEnvironment.empty()) {
    window = WindowNamed(fromEnvironment, "$XSCREENSAVER_WINDOW");
  }
  if (!window && root) {
    window = HostWindow{HostWindow::Kind::Root, 0, "--root"};
  }
  if (!window) {
    return std::nullopt;  // standalone: --flakes stands in for nothing
  }
  return HostedOptions{*window, flakeCount};
}

}  // namespace vintrel::linux_backend

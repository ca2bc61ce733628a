/*
 * Pins which display settings are recognised and that others yield no value instead of falling
 * back to Automatic.
 */
#include "platform/linux/window/display_choice.h"

#include <gtest/gtest.h>

namespace vintrel::linux_backend {
namespace {

TEST(DisplayChoiceTest, VintrelDisplayNamesAPathOrNone) {
  EXPECT_EQ(DisplayRequestFrom(""), DisplayRequest::Automatic);
  EXPECT_EQ(DisplayRequestFrom("x11"), DisplayRequest::X11);
  EXPECT_EQ(DisplayRequestFrom("wayland"), DisplayRequest::Wayland);
  EXPECT_EQ(DisplayRequestFrom("wayland-toplevel"), DisplayRequest::WaylandToplevel);
  // Matching is exact: a capital letter, a leading blank or a near miss such as wayland-layer is
  // refused.
  for (const char* unknown : {"X11", "Wayland", "sdl", "wayland-layer", " x11"}) {
    EXPECT_EQ(DisplayRequestFrom(unknown), std::nullopt) << unknown;
  }
}

}  // namespace
}  // namespace vintrel::linux_backend

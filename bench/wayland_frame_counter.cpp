// Preloaded into the saver by measure-wayland: counts, surface by surface,
// the frames the saver shows on Wayland (a wl_surface commit that follows an
// attach of a buffer), and notes when each surface's first frame went out
// and when the last surface was destroyed. All of it lives in a file mapped
// into memory (VINTREL_WAYLAND_COUNT_FILE, laid out as `Counts` below), so
// the script can read it at any moment at no cost to the saver.
//
// Requests go out through wl_proxy_marshal_flags, which takes its arguments
// as a variable list; they are read by the message's signature, as
// libwayland does, and passed on through wl_proxy_marshal_array_flags.

#include <dlfcn.h>
#include <time.h>
#include <wayland-client.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "mapped_counts.h"

namespace {

constexpr std::size_t kSurfaces = 8;
// wl_surface's requests, by opcode.
constexpr std::uint32_t kDestroy = 0;
constexpr std::uint32_t kAttach = 1;
constexpr std::uint32_t kCommit = 6;
// As many arguments as any message takes (libwayland's own limit).
constexpr int kMostArguments = 20;

struct Counts {
  std::atomic<std::uint64_t> Frames[kSurfaces];
  std::atomic<std::uint64_t> FirstFrameAt[kSurfaces];  // CLOCK_MONOTONIC, ns
  std::atomic<std::uint64_t> LastSurfaceGoneAt;        // when none is left
  std::atomic<std::uint32_t> SurfaceIds[kSurfaces];    // the proxy ids, in order of their first frame
  std::atomic<std::uint32_t> Live;                     // surfaces with a frame, not yet destroyed
};

Counts* MappedCounts() { return vintrel::bench::MappedCounts<Counts>("VINTREL_WAYLAND_COUNT_FILE"); }

std::uint64_t Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U + static_cast<std::uint64_t>(now.tv_nsec);
}

// The saver has one thread; these are only ever touched from it.
std::array<bool, kSurfaces> attached{};

// The slot of a surface, given one when `add`.
int SlotOf(Counts& counts, std::uint32_t id, bool add) {
  for (std::size_t slot = 0; slot < kSurfaces; ++slot) {
    const std::uint32_t held = counts.SurfaceIds[slot].load(std::memory_order_relaxed);
    if (held == id) return static_cast<int>(slot);
    if (held == 0) {
      if (!add) return -1;
      counts.SurfaceIds[slot].store(id, std::memory_order_relaxed);
      return static_cast<int>(slot);
    }
  }
  return -1;
}

void Observe(wl_proxy* proxy, std::uint32_t opcode, const wl_argument* arguments) {
  Counts* counts = MappedCounts();
  if (counts == nullptr || std::strcmp(wl_proxy_get_class(proxy), "wl_surface") != 0) return;
  const std::uint32_t id = wl_proxy_get_id(proxy);
  if (opcode == kAttach) {
    const int slot = SlotOf(*counts, id, arguments[0].o != nullptr);
    if (slot >= 0) attached[static_cast<std::size_t>(slot)] = arguments[0].o != nullptr;
  } else if (opcode == kCommit) {
    const int slot = SlotOf(*counts, id, false);
    if (slot < 0 || !attached[static_cast<std::size_t>(slot)]) return;
    attached[static_cast<std::size_t>(slot)] = false;
    const auto at = static_cast<std::size_t>(slot);
    if (counts->FirstFrameAt[at].load(std::memory_order_relaxed) == 0) {
      counts->FirstFrameAt[at].store(Now(), std::memory_order_relaxed);
      counts->Live.fetch_add(1, std::memory_order_relaxed);
    }
    counts->Frames[at].fetch_add(1, std::memory_order_release);
  } else if (opcode == kDestroy) {
    const int slot = SlotOf(*counts, id, false);
    if (slot >= 0 && counts->Live.fetch_sub(1, std::memory_order_relaxed) == 1) {
      counts->LastSurfaceGoneAt.store(Now(), std::memory_order_release);
    }
  }
}

// Reads the variable arguments of a request as its signature gives them.
int ReadArguments(const char* signature, va_list list, wl_argument* arguments) {
  int count = 0;
  for (const char* at = signature; *at != '\0' && count < kMostArguments; ++at) {
    wl_argument& argument = arguments[count];
    switch (*at) {
      case 'i': argument.i = va_arg(list, std::int32_t); break;
      case 'u': argument.u = va_arg(list, std::uint32_t); break;
      case 'f': argument.f = va_arg(list, wl_fixed_t); break;
      case 's': argument.s = va_arg(list, const char*); break;
      case 'o': argument.o = va_arg(list, wl_object*); break;
      case 'n': argument.o = va_arg(list, wl_object*); break;
      case 'a': argument.a = va_arg(list, wl_array*); break;
      case 'h': argument.h = va_arg(list, std::int32_t); break;
      default: continue;  // a version number or '?'
    }
    ++count;
  }
  return count;
}

// The interface a proxy was made for: the first member of libwayland's
// wl_proxy (its wl_object), which this version of the library gives no call for.
const wl_interface* InterfaceOf(wl_proxy* proxy) { return *reinterpret_cast<const wl_interface* const*>(proxy); }

}  // namespace

extern "C" wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, std::uint32_t opcode, const wl_interface* interface,
                                            std::uint32_t version, std::uint32_t flags, ...) {
  static const auto next = reinterpret_cast<wl_proxy* (*)(wl_proxy*, std::uint32_t, const wl_interface*, std::uint32_t,
                                                          std::uint32_t, wl_argument*)>(
      dlsym(RTLD_NEXT, "wl_proxy_marshal_array_flags"));
  std::array<wl_argument, kMostArguments> arguments{};
  va_list list;
  va_start(list, flags);
  ReadArguments(InterfaceOf(proxy)->methods[opcode].signature, list, arguments.data());
  va_end(list);
  Observe(proxy, opcode, arguments.data());
  return next(proxy, opcode, interface, version, flags, arguments.data());
}

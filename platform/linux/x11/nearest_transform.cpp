#include "platform/linux/x11/nearest_transform.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/point_sampling.h"

namespace vintrel::linux_backend {
namespace {

constexpr std::int64_t kOne = 65536;

// Cuts [0, target) into spans, each as long as one offset serves it, the
// offset in the middle of what serves (room for a server that samples in
// floating point).
std::vector<NearestSpan> SpansFor(int target, int source, std::int32_t scale) {
  std::vector<NearestSpan> spans;
  const std::int64_t half = (std::int64_t{scale} * 0x8000 + 0x8000) >> 16;
  int at = 0;
  while (at < target) {
    std::int64_t low = std::numeric_limits<std::int64_t>::min(),
                 high = std::numeric_limits<std::int64_t>::max();
    const int start = at;
    for (; at < target; ++at) {
      // The offsets that give the source pixel under the centre here.
      const std::int64_t wanted = SourceIndexUnderCentre(at, target, source);
      const std::int64_t base = std::int64_t{scale} * (at - start) + half;
      const std::int64_t from = std::max(low, kOne * wanted + 1 - base);
      const std::int64_t to = std::min(high, kOne * wanted + kOne - base);
      if (from > to) break;
      low = from;
      high = to;
    }
    spans.push_back({start, at - start, static_cast<std::int32_t>(low + (high - low) / 2)});
  }
  return spans;
}

}  // namespace

NearestAxis PlanNearestAxis(int target, int source) {
  NearestAxis axis;
  if (target <= 0 || source <= 0) return axis;
  // The scales nearest the true one; the one that needs the fewest spans,
  // then the truest.
  const std::int64_t exact = kOne * source;  // / target
  const auto nearest = static_cast<std::int32_t>(exact / target);
  for (std::int32_t scale = nearest - 2; scale <= nearest + 2; ++scale) {
    if (scale <= 0) continue;
    std::vector<NearestSpan> spans = SpansFor(target, source, scale);
    const auto error = [&](std::int32_t s) { return std::llabs(std::int64_t{s} * target - exact); };
    if (axis.spans.empty() || spans.size() < axis.spans.size() ||
        (spans.size() == axis.spans.size() && error(scale) < error(axis.scale))) {
      axis.scale = scale;
      axis.spans = std::move(spans);
    }
  }
  axis.firstShowing.assign(static_cast<std::size_t>(source) + 1, target);
  int k = 0;
  for (int at = 0; at < target; ++at) {
    const int shown = SourceIndexUnderCentre(at, target, source);
    while (k <= shown) axis.firstShowing[static_cast<std::size_t>(k++)] = at;
  }
  return axis;
}

}  // namespace vintrel::linux_backend

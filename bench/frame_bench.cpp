// Frame cost of the saver at several flake counts: the motion step alone,
// whole frames (motion, then composition) of a real saver window on the
// composing device, and the device alone.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench_runtime.h"
#include "platform/software_device/software_d3dx8.h"
#include "platform/software_device/software_device.h"
#include "render/tl_vertex.h"
#include "saver/frm_main.h"

namespace vintrel::bench {
namespace {

constexpr const char* kPictures = VINTREL_BENCH_PICTURES;

// The two factories run only when the saver asks for a device or a texture loader, so the device
// takes the size and format the saver requests. NativePath turns the saver's backslash paths into
// ones this system opens.
std::unique_ptr<BenchRuntime> SoftwareRuntime(std::int32_t flakes) {
  return std::make_unique<BenchRuntime>(
      flakes, kPictures,
      [](const D3DPRESENT_PARAMETERS& parameters) {
        return std::make_shared<software_device::SoftwareDevice>(parameters, nullptr);
      },
      [] { return std::make_shared<software_device::SoftwareD3DX8>(NativePath); });
}

// The saver is built and started before the timed loop, so set-up and the first frame stay out of
// the figures. The runtime must have been made with the same flake count as range(0), since the
// per-flake figure divides by the latter.
template <typename Step>
void RunSaver(benchmark::State& state, BenchRuntime& runtime, Step step) {
  const auto flakes = static_cast<std::int32_t>(state.range(0));
  frmMain saver(runtime);
  if (!runtime.StartSaver(saver)) {
    state.SkipWithError(runtime.Messages().empty() ? "set-up failed" : runtime.Messages().front().c_str());
    return;
  }
  for (auto _ : state) {
    step(saver);
  }
  // MsgBox only records its text and doesn't stop the loop, so a failure during the timed frames
  // shows up only here.
  if (!runtime.Messages().empty()) {
    state.SkipWithError(runtime.Messages().front().c_str());
  }
  // The invariant rate multiplies the flakes by the iterations and divides by the time; kInvert
  // turns that into seconds per flake. For example, 1000 flakes over 500 iterations in 0.25 s give
  // 2,000,000 flakes a second, shown as 0.5 microseconds each. Zero flakes would invert a zero
  // rate.
  if (flakes > 0) {
    state.counters["per_flake"] = benchmark::Counter(static_cast<double>(flakes),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  }
}

void MoveFlake(benchmark::State& state) {
  // The saver holds on to this runtime, so it must outlive RunSaver, where the saver is destroyed.
  const auto runtime = SoftwareRuntime(static_cast<std::int32_t>(state.range(0)));
  RunSaver(state, *runtime, [](frmMain& saver) { saver.MoveFlake(); });
}

void FrameOnSoftwareDevice(benchmark::State& state) {
  const auto runtime = SoftwareRuntime(static_cast<std::int32_t>(state.range(0)));
  RunSaver(state, *runtime, [](frmMain& saver) { saver.Animate(); });
}

// The composing device alone, without the program: the quads a frame of the
// saver draws, with flakes at fixed scattered positions.
void DeviceOnly(benchmark::State& state) {
  const auto flakes = static_cast<std::int32_t>(state.range(0));
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 640;
  parameters.BackBufferHeight = 480;
  parameters.BackBufferFormat = D3DFMT_R5G6B5;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_FLIP;
  const auto device = std::make_shared<software_device::SoftwareDevice>(parameters, nullptr);
  software_device::SoftwareD3DX8 loader(NativePath);
  // Both textures are loaded once, ahead of the loop, so file reading and decoding are not timed.
  const std::shared_ptr<Direct3DBaseTexture8> backdrop =
      loader.CreateTextureFromFile(device, std::string(kPictures) + "\\vintrel.bmp");
  const std::shared_ptr<Direct3DBaseTexture8> flake = loader.CreateTextureFromFileEx(
      device, std::string(kPictures) + "\\flake.bmp", 2, 2, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
      D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0xFFFF0000U, nullptr, nullptr);
  device->SetVertexShader(FVF_TLVERTEX);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, -1);

  auto vertex = [](float x, float y, float u, float v) { return TLVertex{x, y, 0, 1, 0x00FFFFFFU, 0, u, v}; };
  // Corners run top left, top right, bottom left, bottom right, the order in which a strip of two
  // triangles fills the rectangle.
  const std::array<TLVertex, 4> backdropQuad{vertex(10, 10, 0, 0), vertex(640, 10, 1, 0), vertex(10, 480, 0, 1),
                                             vertex(640, 480, 1, 1)};
  std::vector<std::array<TLVertex, 4>> flakeQuads;
  RandomSequence random;
  for (std::int32_t k = 0; k < flakes; ++k) {
    // The k % 7 and k % 5 terms spread flakes over fractional pixel positions. With k = 8 and a
    // draw of 0.5, x is 320 + 1 + 0.1 = 321.1.
    const float x = static_cast<float>(static_cast<int>(random.Next() * 640.0F)) + 1.0F + 0.1F * static_cast<float>(k % 7);
    const float y = static_cast<float>(static_cast<int>(random.Next() * 400.0F)) + 1.0F + 0.3F * static_cast<float>(k % 5);
    flakeQuads.push_back({vertex(x - 2, y - 2, 0, 0), vertex(x + 2, y - 2, 1, 0), vertex(x - 2, y + 2, 0, 1),
                          vertex(x + 2, y + 2, 1, 1)});
  }
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0F, 0);
    device->BeginScene();
    device->SetTexture(0, backdrop);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, backdropQuad.data(), sizeof(TLVertex));
    for (const auto& quad : flakeQuads) {
      // Set again for each flake, so the cost of the call is part of the per-flake figure.
      device->SetTexture(0, flake);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(TLVertex));
    }
    device->EndScene();
    device->ShowCursor(0);
    device->Present(nullptr, nullptr, 0, nullptr);
  }
  // The time includes the clear, backdrop and Present, so at 100 flakes this fixed cost weighs far
  // more per flake than at 32767.
  if (flakes > 0) {
    state.counters["per_flake"] = benchmark::Counter(static_cast<double>(flakes),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  }
}

void FlakeCounts(benchmark::internal::Benchmark* benchmark) {
  // The run with 0 flakes gives the fixed cost of a frame; 32767 is the largest std::int16_t.
  for (const std::int64_t flakes : {0, 100, 1000, 32767}) benchmark->Arg(flakes);
  benchmark->ArgName("flakes")->Unit(benchmark::kMicrosecond);
}

BENCHMARK(MoveFlake)->Apply(FlakeCounts);
BENCHMARK(FrameOnSoftwareDevice)->Apply(FlakeCounts);
BENCHMARK(DeviceOnly)->Apply(FlakeCounts);

}  // namespace
}  // namespace vintrel::bench

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();

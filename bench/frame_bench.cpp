// Frame cost of the saver at several flake counts: the motion step alone, and
// whole frames (motion, then composition) of a real saver window, once on the
// composing device and once on SDL's own software renderer. Ends by printing
// how many times faster the composing device is.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_runtime.h"
#include "platform/software_device/software_d3dx8.h"
#include "platform/software_device/software_device.h"
#include "render/tl_vertex.h"
#include "saver/frm_main.h"
#include "sdl_reference_device.h"

namespace vintrel::bench {
namespace {

constexpr const char* kPictures = VINTREL_BENCH_PICTURES;

std::unique_ptr<BenchRuntime> SoftwareRuntime(std::int32_t flakes) {
  return std::make_unique<BenchRuntime>(
      flakes, kPictures,
      [](const D3DPRESENT_PARAMETERS& parameters) {
        return std::make_shared<software_device::SoftwareDevice>(parameters, nullptr);
      },
      [] { return std::make_shared<software_device::SoftwareD3DX8>(NativePath); });
}

// Device and texture loader must be swapped as a pair: SdlTextureLoader throws for a device that
// isn't an SdlReferenceDevice. The present parameters are ignored here, since the canvas has a
// fixed size and format.
std::unique_ptr<BenchRuntime> SdlRuntime(std::int32_t flakes) {
  return std::make_unique<BenchRuntime>(
      flakes, kPictures, [](const D3DPRESENT_PARAMETERS&) { return std::make_shared<SdlReferenceDevice>(); },
      [] { return std::make_shared<SdlTextureLoader>(); });
}

// Runs the saver's set-up once, then times only the given step. The step's type is a template
// parameter, so the timed loop calls the lambda directly instead of through a std::function.
template <typename Step>
void RunSaver(benchmark::State& state, BenchRuntime& runtime, Step step) {
  const auto flakes = static_cast<std::int32_t>(state.range(0));
  frmMain saver(runtime);
  if (!runtime.StartSaver(saver)) {
    // The list can be empty on failure: StartSaver also returns false when Form_Load comes back
    // without ever pumping events.
    state.SkipWithError(runtime.Messages().empty() ? "set-up failed" : runtime.Messages().front().c_str());
    return;
  }
  // Timing begins with this loop, so loading the pictures and the saver's first frame stay out of
  // the figures.
  for (auto _ : state) {
    step(saver);
  }
  // MsgBox only records its text and returns, so trouble during the timed frames shows up here and
  // turns the result into an error.
  if (!runtime.Messages().empty()) {
    state.SkipWithError(runtime.Messages().front().c_str());
  }
  // With no flakes the inverted rate would divide by zero. Otherwise the counter is time per
  // flake: 1000 flakes in a 50 us iteration make 20 million flakes a second, which inverted is 50
  // ns each.
  if (flakes > 0) {
    state.counters["per_flake"] = benchmark::Counter(static_cast<double>(flakes),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  }
}

// The device is needed here only to get through set-up; the timed step is the motion alone.
void MoveFlake(benchmark::State& state) {
  const auto runtime = SoftwareRuntime(static_cast<std::int32_t>(state.range(0)));
  RunSaver(state, *runtime, [](frmMain& saver) { saver.MoveFlake(); });
}

void FrameOnSoftwareDevice(benchmark::State& state) {
  const auto runtime = SoftwareRuntime(static_cast<std::int32_t>(state.range(0)));
  RunSaver(state, *runtime, [](frmMain& saver) { saver.Animate(); });
}

void FrameOnSdlSoftwareRenderer(benchmark::State& state) {
  const auto runtime = SdlRuntime(static_cast<std::int32_t>(state.range(0)));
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
  const std::shared_ptr<Direct3DBaseTexture8> backdrop =
      loader.CreateTextureFromFile(device, std::string(kPictures) + "\\vintrel.bmp");
  // The arguments ask for a 2 x 2 texture with opaque red, in ARGB order, as the colour key.
  const std::shared_ptr<Direct3DBaseTexture8> flake = loader.CreateTextureFromFileEx(
      device, std::string(kPictures) + "\\flake.bmp", 2, 2, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
      D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0xFFFF0000U, nullptr, nullptr);
  device->SetVertexShader(FVF_TLVERTEX);
  // Source alpha weighs the texture against what is already drawn: alpha 0 leaves the backdrop,
  // full alpha replaces it. The states are set once, outside the timed loop, and hold for every
  // frame.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, -1);

  auto vertex = [](float x, float y, float u, float v) { return TLVertex{x, y, 0, 1, 0x00FFFFFFU, 0, u, v}; };
  // Corners go top left, top right, bottom left, bottom right, the order in which a strip of two
  // triangles covers the rectangle.
  const std::array<TLVertex, 4> backdropQuad{vertex(10, 10, 0, 0), vertex(640, 10, 1, 0), vertex(10, 480, 0, 1),
                                             vertex(640, 480, 1, 1)};
  // Built before the timed loop, so neither the random numbers nor the vertex arithmetic is
  // measured.
  std::vector<std::array<TLVertex, 4>> flakeQuads;
  RandomSequence random;
  for (std::int32_t k = 0; k < flakes; ++k) {
    // A whole pixel plus a fraction that varies with k, so the quads start at different sub-pixel
    // offsets. For k = 8 and a random value of 0.5, x is 320 + 1 + 0.1 = 321.1, and the quad spans
    // 319.1 to 323.1.
    const float x = static_cast<float>(static_cast<int>(random.Next() * 640.0F)) + 1.0F + 0.1F * static_cast<float>(k % 7);
    const float y = static_cast<float>(static_cast<int>(random.Next() * 400.0F)) + 1.0F + 0.3F * static_cast<float>(k % 5);
    flakeQuads.push_back({vertex(x - 2, y - 2, 0, 0), vertex(x + 2, y - 2, 1, 0), vertex(x - 2, y + 2, 0, 1),
                          vertex(x + 2, y + 2, 1, 1)});
  }
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0F, 0);
    device->BeginScene();
    // The backdrop must come first, as the flakes are blended over whatever the target holds.
    device->SetTexture(0, backdrop);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, backdropQuad.data(), sizeof(TLVertex));
    for (const auto& quad : flakeQuads) {
      // Set again for each flake although the texture never changes, so the time per flake
      // includes this call.
      device->SetTexture(0, flake);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(TLVertex));
    }
    device->EndScene();
    device->ShowCursor(0);
    device->Present(nullptr, nullptr, 0, nullptr);
  }
  if (flakes > 0) {
    state.counters["per_flake"] = benchmark::Counter(static_cast<double>(flakes),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  }
}

// The count 0 shows the fixed cost of a step without flakes; 32767 is the largest signed 16-bit
// value. The benchmarks read the count back as range(0).
void FlakeCounts(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t flakes : {0, 100, 1000, 32767}) benchmark->Arg(flakes);
  benchmark->ArgName("flakes")->Unit(benchmark::kMicrosecond);
}

BENCHMARK(MoveFlake)->Apply(FlakeCounts);
// The macro registers the bare function name, without its namespace. PrintRatios looks up this
// benchmark and the next by those names, so a rename has to be made there too.
BENCHMARK(FrameOnSoftwareDevice)->Apply(FlakeCounts);
BENCHMARK(FrameOnSdlSoftwareRenderer)->Apply(FlakeCounts);
BENCHMARK(DeviceOnly)->Apply(FlakeCounts);

// Keeps each frame benchmark's time per iteration (the median when repeated)
// to print the ratios at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  // The base class still prints the usual table; this override only collects times alongside it.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Repeated runs also yield aggregates such as the mean and standard deviation, which would
      // otherwise overwrite the time kept.
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) continue;
      const std::string name = run.run_name.function_name;
      const std::string flakes = run.run_name.args;
      // A median, once there, wins over the single runs before it.
      if (run.run_type == Run::RT_Aggregate || !medians_.contains({name, flakes})) {
        // The value is in the benchmark's own time unit. PrintRatios prints it as "us", which
        // holds because FlakeCounts sets microseconds.
        times_[{name, flakes}] = run.GetAdjustedRealTime();
        if (run.run_type == Run::RT_Aggregate) medians_[{name, flakes}] = true;
      }
    }
  }

  void PrintRatios() const {
    std::printf("\nWhole frame, SDL software renderer time / composing device time:\n");
    for (const auto& [key, softwareTime] : times_) {
      if (key.first != "FrameOnSoftwareDevice") continue;
      const auto sdl = times_.find({"FrameOnSdlSoftwareRenderer", key.second});
      // A filter on the command line can leave out either half of a pair; such a pair is skipped,
      // as is a zero time that can't be divided by.
      if (sdl == times_.end() || softwareTime <= 0) continue;
      // For example, 50 us composing against 2000 us for SDL prints a ratio of 40.0.
      std::printf("  %-14s composing %10.2f us   SDL %10.2f us   ratio %7.1f\n", key.second.c_str(), softwareTime,
                  sdl->second, sdl->second / softwareTime);
    }
  }

 private:
  // Both maps are keyed by function name and argument text, so the two devices' runs at one flake
  // count differ only in the first part.
  std::map<std::pair<std::string, std::string>, double> times_;
  std::map<std::pair<std::string, std::string>, bool> medians_;
};

}  // namespace
}  // namespace vintrel::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv, so whatever is left over is a mistake and
  // ends the program.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vintrel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratios need both devices' times, so they are printed only after all the benchmarks have
  // run.
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

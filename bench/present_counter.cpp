// Preloaded into the saver by measure-saver: counts the frames it shows. The
// count lives in a file mapped into memory (VINTREL_FRAME_COUNT_FILE), so the
// script can read it at any moment at no cost to the saver.

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t>* MappedCount() {
  static std::atomic<std::uint64_t>* const count = [] () -> std::atomic<std::uint64_t>* {
    const char* path = std::getenv("VINTREL_FRAME_COUNT_FILE");
    if (path == nullptr) return nullptr;
    const int file = open(path, O_RDWR | O_CREAT, 0600);
    if (file < 0) return nullptr;
    if (ftruncate(file, sizeof(std::uint64_t)) != 0) {
      close(file);
      return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    return memory == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint64_t>*>(memory);
  }();
  return count;
}

void CountFrame() {
  if (auto* count = MappedCount()) count->fetch_add(1, std::memory_order_relaxed);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The presenter shows a frame through one of these.
extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  CountFrame();
  next(renderer);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  CountFrame();
  return next(window);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto next = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  CountFrame();
  return next(window, rects, count);
}

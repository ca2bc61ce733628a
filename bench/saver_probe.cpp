// Starts the saver and times what a user sees: from the start to the first
// frame, and from a key press to the saver window being gone and to the
// process being gone. Run by measure-saver on a private display, with the
// frame counter preloaded into the saver; prints one line of three figures
// in milliseconds.
//
//   vintrel_saver_probe FRAME_FILE SAVER [ARGS...]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

std::int64_t NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

double Milliseconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

// The counter's file: the frame count, then the time of the first frame.
struct FrameFile {
  const std::atomic<std::uint64_t>* Count = nullptr;
  const std::atomic<std::uint64_t>* FirstFrameAt = nullptr;
};

FrameFile MapFrameFile(const char* path) {
  const int file = open(path, O_RDWR | O_CREAT, 0600);
  if (file < 0 || ftruncate(file, 2 * sizeof(std::uint64_t)) != 0) return {};
  void* memory = mmap(nullptr, 2 * sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  close(file);
  if (memory == MAP_FAILED) return {};
  const auto* words = static_cast<const std::atomic<std::uint64_t>*>(memory);
  return {words, words + 1};
}

[[noreturn]] void Fail(const char* what, pid_t saver) {
  std::fprintf(stderr, "saver_probe: %s\n", what);
  if (saver > 0) {
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);
  }
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vintrel_saver_probe FRAME_FILE SAVER [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Fail("no X display", 0);
  const Window root = DefaultRootWindow(display);
  // Every top-level window created from now on is followed.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  const FrameFile frames = MapFrameFile(argv[1]);
  if (frames.Count == nullptr) Fail("cannot map the frame file", 0);

  const std::int64_t started = NowNanoseconds();
  const pid_t saver = fork();
  if (saver == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  if (saver < 0) Fail("cannot start the saver", 0);

  std::set<Window> followed;
  std::set<Window> mapped;
  std::int64_t keyAt = 0, windowGoneAt = 0, processGoneAt = 0;
  const std::int64_t deadline = started + 30'000'000'000;
  const auto handleEvents = [&] {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
        followed.insert(event.xcreatewindow.window);
        XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, event.xcreatewindow.window, &attributes) != 0 &&
            attributes.map_state != IsUnmapped) {
          mapped.insert(event.xcreatewindow.window);
        }
      } else if (event.type == MapNotify && followed.contains(event.xmap.window)) {
        mapped.insert(event.xmap.window);
      } else if ((event.type == UnmapNotify && mapped.contains(event.xunmap.window)) ||
                 (event.type == DestroyNotify && mapped.contains(event.xdestroywindow.window))) {
        if (keyAt != 0 && windowGoneAt == 0) windowGoneAt = NowNanoseconds();
        mapped.erase(event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
      }
    }
  };
  const auto wait = [&](int milliseconds) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, milliseconds);
    handleEvents();
    if (processGoneAt == 0 && waitpid(saver, nullptr, WNOHANG) == saver) processGoneAt = NowNanoseconds();
  };

  while (frames.Count->load() == 0) {
    wait(1);
    if (processGoneAt != 0) Fail("the saver ended before its first frame", 0);
    if (NowNanoseconds() > deadline) Fail("no frame within 30 s", saver);
  }
  const auto firstFrameAt = static_cast<std::int64_t>(frames.FirstFrameAt->load());
  // Let it run a while, as a saver does, before the key.
  for (const std::int64_t until = NowNanoseconds() + 1'000'000'000; NowNanoseconds() < until;) wait(10);
  if (processGoneAt != 0) Fail("the saver ended by itself", 0);
  if (mapped.empty()) Fail("the saver shows no window", saver);

  const KeyCode space = XKeysymToKeycode(display, XK_space);
  keyAt = NowNanoseconds();
  XTestFakeKeyEvent(display, space, True, CurrentTime);
  XTestFakeKeyEvent(display, space, False, CurrentTime);
  XFlush(display);
  while ((windowGoneAt == 0 || processGoneAt == 0) && NowNanoseconds() < keyAt + 10'000'000'000) wait(1);
  if (processGoneAt == 0) Fail("the saver did not end on a key", saver);
  if (windowGoneAt == 0) windowGoneAt = processGoneAt;  // the server closed it with the connection

  std::printf("%.1f %.1f %.1f\n", Milliseconds(firstFrameAt - started), Milliseconds(windowGoneAt - keyAt),
              Milliseconds(processGoneAt - keyAt));
  XCloseDisplay(display);
  return 0;
}

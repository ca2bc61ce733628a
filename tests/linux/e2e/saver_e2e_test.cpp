// The real vintrel executable on a private Xvfb display, driven with
// xdotool as a user would drive it.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/frame_on_screen.h"
#include "tests/support/real_saver_fixture.h"
#include "platform/run_outcome.h"
#include "tests/support/saver_process.h"
#include "tests/support/loopback_display.h"
#include "tests/support/mute_wayland_socket.h"
#include "tests/support/x_screen.h"

// Xlib's macros would clash with the names above: its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace vintrel::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kExecutable = VINTREL_EXECUTABLE;
const fs::path kX11Module = "vintrel-x11.so";  // the X11 path, beside the program
const fs::path kOutputDir = VINTREL_TEST_OUTPUT_DIR;

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// What a shell command prints.
std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
      output.append(buffer.data(), got);
    }
    ::pclose(pipe);
  }
  return output;
}

class SaverTest : public SaverFixture {
 protected:
  SaverTest() : SaverFixture(kExecutable) {}

  void SetUp() override {
    SaverFixture::SetUp();
    ASSERT_EQ(RunCommand("xdotool mousemove 320 240"), 0);
    screen_.WindowsCreatedSince();
  }

  void Start(const std::vector<std::string>& arguments, const fs::path& executable = kExecutable,
             const std::map<std::string, std::string>& environment = {}, const std::vector<std::string>& unset = {}) {
    saver_.reset();
    saver_ = std::make_unique<SaverProcess>(executable, arguments, Environment(environment), StandardErrorFile(), unset);
  }

  // A folder of its own with a copy of the program, its X11 path's module
  // and the pictures given, each written by its function; any other picture
  // is missing.
  fs::path SaverFolder(const std::map<std::string, std::function<void(const fs::path&)>>& pictures) {
    const fs::path folder = folder_ / ("saver-" + std::to_string(++folders_));
    fs::create_directories(folder);
    fs::copy_file(kExecutable, folder / "vintrel");
    fs::permissions(folder / "vintrel", fs::perms::owner_all);
    fs::copy_file(kExecutable.parent_path() / kX11Module, folder / kX11Module);
    for (const auto& [name, write] : pictures) {
      write(folder / name);
    }
    return folder;
  }
  static void CopyOfTheBackdrop(const fs::path& file) { fs::copy_file(kExecutable.parent_path() / "vintrel.bmp", file); }
  static void CopyOfTheFlake(const fs::path& file) { fs::copy_file(kExecutable.parent_path() / "flake.bmp", file); }

  // The saver's message box once it is up; nothing if the saver ended first.
  std::optional<test_support::XWindowId> WaitForBox(std::chrono::seconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && saver_->IsRunning()) {
      if (auto box = screen_.Windows().FindMapped("SCRNSAVE:Vintrel")) {
        return box;
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  // Presses Return in the box; the exit status that follows. Again should a
  // press come before the box can take it on a busy machine.
  std::optional<int> AnswerWithReturn(test_support::XWindowId box) {
    std::optional<int> exitCode;
    for (int attempt = 0; attempt < 20 && !exitCode; ++attempt) {
      RunCommand("xdotool windowfocus " + std::to_string(box) + " key Return");
      exitCode = saver_->WaitForExit(500ms);
    }
    return exitCode;
  }

  // True once the display shows no window of the saver's: none in the tree
  // by the box's name, no top-level one mapped (this display runs nothing
  // else). The server lets a client's windows go once its connection is
  // closed, which may come a moment after the process has gone.
  [[nodiscard]] bool NoWindowLeft() const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (true) {
      const bool gone = CommandOutput("xwininfo -root -tree").find("SCRNSAVE:Vintrel") == std::string::npos &&
                        screen_.Windows().MappedTopLevels().empty();
      if (gone || std::chrono::steady_clock::now() >= deadline) {
        return gone;
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  // The most the saver's process has had resident so far (VmHWM), in kB.
  [[nodiscard]] long PeakResidentKilobytes() const {
    std::ifstream status("/proc/" + std::to_string(saver_->Pid()) + "/status");
    std::string field;
    while (status >> field) {
      if (field == "VmHWM:") {
        long kilobytes = 0;
        status >> kilobytes;
        return kilobytes;
      }
    }
    return 0;
  }

  // Ends a saver that a test left running, by a key as a user would.
  void EndWithAKey() {
    ASSERT_EQ(RunCommand("xdotool key space"), 0);
    EXPECT_EQ(saver_->WaitForExit(10s), 0);
  }

  int folders_ = 0;
};

TEST_F(SaverTest, AnUntouchedSaverKeepsRunningAndAnimating) {
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  const Screenshot first = shot_;
  for (int check = 0; check < 8; ++check) {
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(saver_->IsRunning()) << "ended untouched after " << check * 500 << " ms; " << StandardError();
  }
  const Screenshot later = screen_.Capture();
  int changed = 0;
  for (std::size_t index = 0; index < first.Pixels.size(); ++index) {
    const Rgb& a = first.Pixels[index];
    const Rgb& b = later.Pixels[index];
    changed += (a.Red != b.Red || a.Green != b.Green || a.Blue != b.Blue) ? 1 : 0;
  }
  EXPECT_GT(changed, 0) << "the flakes did not move";
  EXPECT_EQ(StandardError(), "");
  EndWithAKey();
}

TEST_F(SaverTest, AnyKeyEndsTheSaverWithinASecond) {
  for (const char* key : {"a", "shift", "Escape"}) {
    Start({"/s"});
    ASSERT_TRUE(WaitForFrame()) << StandardError();
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCommand(std::string("xdotool key ") + key), 0);
    EXPECT_EQ(saver_->WaitForExit(1s), 0) << key;
    std::cout << key << " ended the saver after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed).count()
              << " ms\n";
    EXPECT_EQ(StandardError(), "");
  }
}

TEST_F(SaverTest, KeysHeldAsTheSaverStartsEndItOnlyWhenPressedAnew) {
  // A saver started from a key combination, the keys let go a moment after.
  const struct {
    const char* held;
    const char* release;
    const char* pressedAnew;
  } cases[] = {
      {"keydown ctrl+alt+s", "keyup s keyup alt keyup ctrl", "key s"},
      {"keydown a", "keyup a", "key space"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    ASSERT_EQ(RunCommand(std::string("xdotool ") + c.held), 0);
    Start({"/s"});
    ASSERT_TRUE(WaitForFrame()) << "ended while the keys were held; " << StandardError();
    std::this_thread::sleep_for(700ms);  // past the server's key repeat
    ASSERT_EQ(RunCommand(std::string("xdotool ") + c.release), 0);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(saver_->IsRunning()) << "ended when the keys held at the start were released";
    ASSERT_EQ(RunCommand(std::string("xdotool ") + c.pressedAnew), 0);
    EXPECT_EQ(saver_->WaitForExit(1s), kExitNormal) << "a new press did not end it";
  }
}

TEST_F(SaverTest, PointerMovementEndsTheSaver) {
  Start({});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  ASSERT_EQ(RunCommand("xdotool mousemove_relative 3 2"), 0);
  EXPECT_EQ(saver_->WaitForExit(1s), 0);
}

TEST_F(SaverTest, ButtonsAndWheelWithoutMovementDoNotEndTheSaver) {
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  for (const char* click : {"click 1", "click 3", "click 2", "click 4", "click 5"}) {
    ASSERT_EQ(RunCommand(std::string("xdotool ") + click), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(saver_->IsRunning()) << click << " ended the saver";
  }
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(saver_->IsRunning());
  EndWithAKey();
}

TEST_F(SaverTest, SwitchesThatOpenNothingEndAtOnceWithoutAWindow) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/a"}, {"/p"}, {"/p", "1234"}, {"/a:5678"}}) {
    Start(arguments);
    EXPECT_EQ(saver_->WaitForExit(10s), 0) << arguments.front();
    EXPECT_EQ(screen_.WindowsCreatedSince(), 0) << arguments.front();
    EXPECT_EQ(StandardError(), "") << arguments.front();
  }
}

TEST_F(SaverTest, SwitchesAreCaseSensitiveSoACapitalCRunsTheSaver) {
  for (const char* switchText : {"/C", "/S", "/"}) {
    Start({switchText});
    ASSERT_TRUE(WaitForFrame()) << switchText << ": " << StandardError();
    EndWithAKey();
  }
}

// The session bus's launchers on this display: processes started for it
// (their environment names it) by D-Bus's autolaunch.
std::set<int> BusLaunchersOnThisDisplay() {
  std::set<int> found;
  const std::string display = std::string("DISPLAY=") + std::getenv("DISPLAY");
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command != "dbus-launch" && command != "dbus-daemon") continue;
    std::ifstream environ(entry.path() / "environ");
    std::string variable;
    while (std::getline(environ, variable, '\0')) {
      if (variable == display) found.insert(std::stoi(name));
    }
  }
  return found;
}

TEST_F(SaverTest, WithoutASessionBusARunLeavesNoBusRunningAfterIt) {
  // Where no session bus runs (an X session of no desktop), asking for one
  // starts dbus-launch and a bus that outlive the process.
  const std::set<int> before = BusLaunchersOnThisDisplay();
  Start({"/s"}, kExecutable, {}, {"DBUS_SESSION_BUS_ADDRESS"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  EndWithAKey();
  std::this_thread::sleep_for(300ms);
  std::set<int> left = BusLaunchersOnThisDisplay();
  for (const int pid : before) left.erase(pid);
  EXPECT_TRUE(left.empty()) << left.size() << " bus processes left, the first " << *left.begin();
}

// Pixels of the pointer's look now that are not transparent.
int VisiblePointerPixels() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return -1;
  int visible = -1;
  if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
    visible = 0;
    for (int k = 0; k < image->width * image->height; ++k) visible += (image->pixels[k] >> 24U) != 0 ? 1 : 0;
    XFree(image);
  }
  XCloseDisplay(display);
  return visible;
}

TEST_F(SaverTest, ThePointerIsHiddenOverTheSaverAndBackAfterIt) {
  ASSERT_GT(VisiblePointerPixels(), 0) << "the display shows no pointer to hide";
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  EXPECT_EQ(VisiblePointerPixels(), 0);
  EndWithAKey();
  EXPECT_GT(VisiblePointerPixels(), 0);
}

TEST_F(SaverTest, AClosedWindowOrATerminationEndsTheSaverCleanly) {
  struct Ending {
    const char* name;
    std::function<void()> end;
  };
  const Ending endings[] = {
      {"close request",
       [this] {
         for (const test_support::XWindowId window : screen_.Windows().MappedTopLevels()) {
           screen_.Windows().RequestClose(window);
         }
       }},
      {"SIGTERM", [this] { saver_->Signal(SIGTERM); }},
      {"SIGINT", [this] { saver_->Signal(SIGINT); }},
  };
  for (const Ending& ending : endings) {
    Start({"/s"});
    ASSERT_TRUE(WaitForFrame()) << ending.name << ": " << StandardError();
    ending.end();
    EXPECT_EQ(saver_->WaitForExit(5s), 0) << ending.name;
  }
}

TEST_F(SaverTest, AMissingFlakePictureShowsOneBoxAndEndsAfterOkWithoutAFrame) {
  Start({"/s"}, SaverFolder({{"vintrel.bmp", CopyOfTheBackdrop}}) / "vintrel");
  const std::optional<test_support::XWindowId> box = WaitForBox();
  ASSERT_TRUE(box.has_value()) << "no message box; " << StandardError();

  const std::string line = StandardError();
  EXPECT_EQ(line.rfind("Error Number Returned: -", 0), 0U) << line;
  EXPECT_NE(line.find(" Error Message: "), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  const FrameContents behindTheBox = Classify(screen_.Capture(), backdrop_);
  EXPECT_LT(behindTheBox.Backdrop, behindTheBox.BackdropPixels() / 20) << "a frame was drawn";

  EXPECT_EQ(AnswerWithReturn(*box), kExitSetUpFailed) << "a failed set-up is no success";
  EXPECT_EQ(StandardError(), line) << "a second box";
}

// A file only its header: the rest is 100 bytes of grey.
void WriteBmpHeaderClaiming(const fs::path& file, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> bytes{'B', 'M'};
  const auto put32 = [&](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
    }
  };
  const auto put16 = [&](std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8U));
  };
  put32(154);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  put16(1);
  put16(24);
  for (int field = 0; field < 6; ++field) {
    put32(0);
  }
  bytes.resize(154, 0x80);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SaverTest, AHostilePictureGivesTheSetUpBoxAndAFailureStatusWithoutTakingMemory) {
  const struct {
    const char* name;
    const char* file;  // the picture replaced; the other is the shipped one
    std::function<void(const fs::path&)> write;
    const char* reason;
  } cases[] = {
      {"a 154-byte backdrop claiming 9000 x 9000", "vintrel.bmp",
       [](const fs::path& file) { WriteBmpHeaderClaiming(file, 9000, 9000); }, "too short to hold them"},
      {"a 154-byte flake claiming 11000 x 11000", "flake.bmp",
       [](const fs::path& file) { WriteBmpHeaderClaiming(file, 11000, 11000); }, "too short to hold them"},
      {"a backdrop of height -2^31", "vintrel.bmp",
       [](const fs::path& file) { WriteBmpHeaderClaiming(file, 2, std::numeric_limits<std::int32_t>::min()); },
       "more than the 16384 pixels a side"},
      {"a sparse backdrop of 3 GB", "vintrel.bmp",
       [](const fs::path& file) {
         std::ofstream(file, std::ios::binary) << "BM";
         fs::resize_file(file, 3ULL << 30U);
       },
       "too large to be a picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::function<void(const fs::path&)>> pictures{{"vintrel.bmp", CopyOfTheBackdrop},
                                                                         {"flake.bmp", CopyOfTheFlake}};
    pictures[c.file] = c.write;
    const fs::path folder = SaverFolder(pictures);
    Start({"/s"}, folder / "vintrel");
    const std::optional<test_support::XWindowId> box = WaitForBox();
    ASSERT_TRUE(box.has_value()) << "no message box; " << StandardError();
    const std::string line = StandardError();
    EXPECT_EQ(line.rfind("Error Number Returned: -2005529767 Error Message: The picture file \"" +
                             (folder / c.file).string() + "\" ",
                         0),
              0U)
        << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    // The peak of the process's whole life so far, about 60 MB of it the
    // shared libraries of the display (Mesa's among them).
    const long peak = PeakResidentKilobytes();
    std::cout << c.name << ": peak resident " << peak / 1024 << " MB\n";
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 100L * 1024) << "kB at the peak";
    EXPECT_EQ(AnswerWithReturn(*box), kExitSetUpFailed);
    fs::remove_all(folder);
  }
}

// A 32-bit BMP of side x side mid-grey pixels, written row by row.
void WriteBmp32(const fs::path& file, std::uint32_t side) {
  std::ofstream out(file, std::ios::binary);
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int at = 0; at < bytes; ++at) {
      out.put(static_cast<char>(value >> (8U * static_cast<unsigned>(at))));
    }
  };
  const std::uint32_t pixels = side * side * 4;
  out << "BM";
  put(54 + pixels, 4), put(0, 4), put(54, 4);
  put(40, 4), put(side, 4), put(side, 4), put(1, 2), put(32, 2), put(0, 4), put(pixels, 4);
  put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  const std::string row(static_cast<std::size_t>(side) * 4, '\x80');
  for (std::uint32_t y = 0; y < side; ++y) {
    out << row;
  }
}

// A valid PNG of black pixels, squeezed by deflate (tests/support/write-png).
void WritePng(const fs::path& file, int width, int height) {
  ASSERT_EQ(RunCommand(std::string(VINTREL_WRITE_PNG) + " '" + file.string() + "' " + std::to_string(width) + " " +
                       std::to_string(height)),
            0);
}

// The saver of `folder`, started by a shell that first sets `limits`
// (ulimit's options), as a user's shell or a service manager would.
std::vector<std::string> UnderLimits(const std::string& limits, const fs::path& folder) {
  return {"-c", "ulimit " + limits + " && exec \"$0\" /s", (folder / "vintrel").string()};
}

TEST_F(SaverTest, APictureIsHeldToItsPixelsNotToTheSizeOfItsFile) {
  // A 0.8 MB PNG claiming 16384 x 16384 would decode to 1 GB: refused
  // before decoding, even where memory is short, saying why.
  {
    const fs::path folder = SaverFolder({{"vintrel.bmp", [](const fs::path& file) { WritePng(file, 16384, 16384); }},
                                         {"flake.bmp", CopyOfTheFlake}});
    Start(UnderLimits("-v 900000", folder), "/bin/sh");
    const std::optional<test_support::XWindowId> box = WaitForBox();
    ASSERT_TRUE(box.has_value()) << "no message box; " << StandardError();
    const std::string line = StandardError();
    EXPECT_EQ(line, "Error Number Returned: -2005529767 Error Message: The picture file \"" +
                        (folder / "vintrel.bmp").string() +
                        "\" says in its header that the picture is 16384 x 16384 pixels, more than the 67108864 "
                        "pixels (8192 x 8192) a picture may have.\n");
    EXPECT_EQ(AnswerWithReturn(*box), kExitSetUpFailed);
    fs::remove_all(folder);
  }
  // A readable 4096 x 4096 32-bit BMP, 67,108,918 bytes, is taken.
  {
    const fs::path folder = SaverFolder({{"vintrel.bmp", [](const fs::path& file) { WriteBmp32(file, 4096); }},
                                         {"flake.bmp", CopyOfTheFlake}});
    ASSERT_EQ(fs::file_size(folder / "vintrel.bmp"), 67108918U);
    Start({"/s"}, folder / "vintrel");
    EXPECT_FALSE(WaitForBox(3s).has_value()) << StandardError();
    EXPECT_TRUE(saver_->IsRunning());
    EXPECT_EQ(StandardError(), "");
    EndWithAKey();
    fs::remove_all(folder);
  }
}

TEST_F(SaverTest, MemoryThatRunsOutWhileAPictureIsDecodedIsOutOfMemoryInTheBox) {
  // An 8192 x 8192 PNG needs some 450 MB while it is decoded. Under 150 MB
  // of address space the decoder's first buffer can't be had; under 300 MB
  // its pixels can't.
  const fs::path folder = SaverFolder({{"vintrel.bmp", [](const fs::path& file) { WritePng(file, 8192, 8192); }},
                                       {"flake.bmp", CopyOfTheFlake}});
  for (const char* limit : {"-v 150000", "-v 300000"}) {
    SCOPED_TRACE(limit);
    Start(UnderLimits(limit, folder), "/bin/sh");
    const std::optional<test_support::XWindowId> box = WaitForBox();
    ASSERT_TRUE(box.has_value()) << "no message box; " << StandardError();
    EXPECT_EQ(StandardError(),
              "Error Number Returned: -2147024882 Error Message: Out of memory: there is not enough memory for the "
              "picture file \"" + (folder / "vintrel.bmp").string() + "\"\n");
    EXPECT_EQ(AnswerWithReturn(*box), kExitSetUpFailed);
  }
  fs::remove_all(folder);
}

TEST_F(SaverTest, APictureThatCannotBeOpenedNamesTheSystemsReason) {
  // A link to itself: the system's "too many levels", not "not found".
  {
    const fs::path folder =
        SaverFolder({{"vintrel.bmp", [](const fs::path& file) { fs::create_symlink(file.filename(), file); }},
                     {"flake.bmp", CopyOfTheFlake}});
    Start({"/s"}, folder / "vintrel");
    const std::optional<test_support::XWindowId> box = WaitForBox();
    ASSERT_TRUE(box.has_value()) << "no message box; " << StandardError();
    EXPECT_EQ(StandardError(), "Error Number Returned: -2005529767 Error Message: The picture file \"" +
                                   (folder / "vintrel.bmp").string() +
                                   "\" could not be opened: Too many levels of symbolic links.\n");
    EXPECT_EQ(AnswerWithReturn(*box), kExitSetUpFailed);
    fs::remove_all(folder);
  }
  // Out of file descriptors: the pictures are opened once every lasting
  // descriptor is held, so they take the lowest number a running saver
  // leaves free. A limit of that number, or one or two below it, reaches the
  // pictures with none left for them. Descriptors handed down with high
  // numbers don't count against a limit, so only the unbroken run from 0
  // does. Nor is a descriptor left for the box's own connection to the
  // display, so standard error is where the reason is told.
  {
    const fs::path folder = SaverFolder({{"vintrel.bmp", CopyOfTheBackdrop}, {"flake.bmp", CopyOfTheFlake}});
    Start({"/s"}, folder / "vintrel");
    ASSERT_TRUE(WaitForFrame()) << StandardError();
    std::set<int> held;
    for (const fs::directory_entry& entry :
         fs::directory_iterator("/proc/" + std::to_string(saver_->Pid()) + "/fd")) {
      held.insert(std::stoi(entry.path().filename().string()));
    }
    int lowestFree = 0;
    while (held.contains(lowestFree)) {
      ++lowestFree;
    }
    EndWithAKey();
    std::optional<int> status;
    std::string line;
    std::string tried;
    for (int limit = lowestFree; limit > 3 && line.find("picture file") == std::string::npos; --limit) {
      Start(UnderLimits("-S -n " + std::to_string(limit), folder), "/bin/sh");
      status = saver_->WaitForExit(5s);
      line = StandardError();
      tried += std::to_string(limit) + ": " + line.substr(0, line.find('\n')) + "\n";
    }
    EXPECT_EQ(line.rfind("Error Number Returned: -2005529767 Error Message: The picture file \"" +
                             (folder / "vintrel.bmp").string() + "\" could not be opened: Too many open files.\n",
                         0),
              0U)
        << "lowest free descriptor " << lowestFree << "; each limit tried and what it gave:\n" << tried;
    EXPECT_EQ(status, kExitSetUpFailed);
    fs::remove_all(folder);
  }
}

TEST_F(SaverTest, ATerminationWhileTheBoxIsUpEndsTheSaverWithinASecond) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    Start({"/s"}, SaverFolder({{"vintrel.bmp", CopyOfTheBackdrop}}) / "vintrel");
    ASSERT_TRUE(WaitForBox().has_value()) << "no message box; " << StandardError();
    saver_->Signal(signal);
    // Through the normal tear-down after the set-up that failed.
    EXPECT_EQ(saver_->WaitForExit(1s), kExitSetUpFailed);
    EXPECT_TRUE(NoWindowLeft()) << CommandOutput("xwininfo -root -tree");
  }
}

TEST_F(SaverTest, AKilledSaverLeavesNoBoxAndNoWindowOfItsOwn) {
  Start({"/s"}, SaverFolder({{"vintrel.bmp", CopyOfTheBackdrop}}) / "vintrel");
  ASSERT_TRUE(WaitForBox().has_value()) << "no message box; " << StandardError();
  ASSERT_FALSE(screen_.Windows().MappedTopLevels().empty());
  saver_->Signal(SIGKILL);
  ASSERT_EQ(saver_->WaitForExit(5s), 128 + SIGKILL);

  EXPECT_TRUE(NoWindowLeft()) << CommandOutput("xwininfo -root -tree");
}

TEST_F(SaverTest, WithoutADisplayTheSaverAndTheDialogSayWhyOnceAndEndWithAFailureStatus) {
  // A display number that no server here has.
  int unused = 4000;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(unused))) {
    ++unused;
  }
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> unset;
    // What both the saver and the dialog name as tried.
    std::string reason;
  } displays[] = {
      {"DISPLAY not set", {}, {"DISPLAY", "WAYLAND_DISPLAY"}, "DISPLAY is not set"},
      {"a DISPLAY that isn't there",
       {{"DISPLAY", ":" + std::to_string(unused)}},
       {"WAYLAND_DISPLAY"},
       "\":" + std::to_string(unused) + "\""},
      // libwayland has its own line for this; it is told within the one.
      {"Wayland asked for without a runtime folder",
       {{"VINTREL_DISPLAY", "wayland"}},
       {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"},
       "WAYLAND_DISPLAY is not set"},
  };
  for (const auto& d : displays) {
    for (const std::string switchText : {"/s", "/c"}) {
      SCOPED_TRACE(std::string(d.name) + ", " + switchText);
      Start({switchText}, kExecutable, d.environment, d.unset);
      const std::optional<int> status = saver_->WaitForExit(20s);
      ASSERT_TRUE(status.has_value()) << "still running";
      const std::string said = StandardError();
      const std::string window = switchText == "/c" ? "\"Vintrel Setup\"" : "\"frmMain\"";
      EXPECT_EQ(status, kExitNoWindow) << said;
      EXPECT_EQ(Count(said, "vintrel: the window " + window + " could not be opened: "), 1) << said;
      EXPECT_EQ(Count(said, "Error Number Returned: "), 0) << said;
      EXPECT_EQ(Count(said, "\n"), 1) << said;
      EXPECT_NE(said.find(d.reason), std::string::npos) << said;
    }
  }
}

TEST_F(SaverTest, AModuleMissingBrokenOrOfAnotherBuildIsSaidOnceAndNothingRuns) {
  // Each module as the runs that load it meet it: the X11 path for the saver
  // (standalone and hosted), the dialog's toolkit for the setup dialog.
  const struct Module {
    fs::path file;
    fs::path otherModule;  // a real module of the other kind
    const char* foreignBuild;
    const char* loading;
    const char* kind;
    const char* entry;
    const char* foreignMark;
    std::vector<std::vector<std::string>> runs;
    const char* window;
  } modules[] = {
      {kX11Module, "vintrel-dialogs.so", VINTREL_FOREIGN_X11_MODULE, "the X11 display path", "X11 display path",
       "vintrel_x11_path", "X11 path 0, another build", {{"/s"}, {"-root"}}, "frmMain"},
      {"vintrel-dialogs.so", kX11Module, VINTREL_FOREIGN_DIALOG_MODULE, "the setup dialog's toolkit",
       "setup dialog toolkit", "vintrel_dialog_toolkit", "Dialogs 0, another build", {{"/c"}}, "Vintrel Setup"},
  };
  for (const Module& module : modules) {
    const struct {
      const char* name;
      std::function<void(const fs::path&)> make;  // the module's file, where the real one was
      std::string reason;
    } damage[] = {
        {"missing", [](const fs::path& file) { fs::remove(file); }, "cannot open shared object file"},
        {"no shared object", [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "not a module\n"; },
         std::string("can't load ") + module.loading},
        {"cut short",
         [](const fs::path& file) { fs::resize_file(file, 8192); },  // within its first segment
         "cut short: it holds 8192 bytes of at least "},
        {"a FIFO",
         [](const fs::path& file) {
           fs::remove(file);
           ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "not a regular file"},
        {"another module",
         [&](const fs::path& file) {
           fs::copy_file(kExecutable.parent_path() / module.otherModule, file, fs::copy_options::overwrite_existing);
         },
         std::string("is no ") + module.kind + " (no " + module.entry + ")"},
        {"another build",
         [&](const fs::path& file) { fs::copy_file(module.foreignBuild, file, fs::copy_options::overwrite_existing); },
         std::string("is the ") + module.kind + " of another build (" + module.foreignMark},
    };
    for (const auto& d : damage) {
      for (const std::vector<std::string>& arguments : module.runs) {
        SCOPED_TRACE(module.file.string() + ", " + d.name + ", " + arguments.front());
        const fs::path folder = SaverFolder({{"vintrel.bmp", CopyOfTheBackdrop}, {"flake.bmp", CopyOfTheFlake}});
        fs::copy_file(kExecutable.parent_path() / "vintrel-dialogs.so", folder / "vintrel-dialogs.so");
        d.make(folder / module.file);
        Start(arguments, folder / "vintrel");
        const std::optional<int> status = saver_->WaitForExit(20s);
        ASSERT_TRUE(status.has_value()) << "still running";
        const std::string said = StandardError();
        EXPECT_EQ(status, kExitNoWindow) << said;
        EXPECT_EQ(Count(said, std::string("vintrel: the window \"") + module.window + "\" could not be opened: "), 1)
            << said;
        EXPECT_NE(said.find('"' + (folder / module.file).string() + '"'), std::string::npos) << said;
        EXPECT_EQ(Count(said, d.reason), 1) << said;
        EXPECT_TRUE(NoWindowLeft());
      }
    }
  }
}

TEST_F(SaverTest, ALibraryPreloadedToWrapItsXCallsFindsTheRealOnesAfterIt) {
  // The X11 path's libraries come with its module, and are the program's as
  // if it linked them: a wrapper's next definition is the real function.
  Start({"/s"}, kExecutable, {{"LD_PRELOAD", VINTREL_X_CALL_WRAPPER}});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  EndWithAKey();
  const std::string said = StandardError();
  EXPECT_NE(said.find("x call wrapper: XShmPutImage passed on"), std::string::npos) << said;
  EXPECT_EQ(said.find("no XShmPutImage after the wrapper"), std::string::npos) << said;
}

TEST_F(SaverTest, ClosedStandardStreamsLeaveTheBoxAndTheTearDownWorking) {
  // Started as a parent with nothing open might start it: stdin, stdout and
  // stderr all closed; a set-up failure then writes to standard error.
  const fs::path program = SaverFolder({{"vintrel.bmp", CopyOfTheBackdrop}}) / "vintrel";
  Start({"-c", "exec \"$0\" /s <&- >&- 2>&-", program.string()}, "/bin/sh");
  ASSERT_TRUE(WaitForBox().has_value()) << "no message box";
  saver_->Signal(SIGTERM);
  EXPECT_EQ(saver_->WaitForExit(2s), kExitSetUpFailed) << "still running after SIGTERM";
  EXPECT_TRUE(NoWindowLeft()) << CommandOutput("xwininfo -root -tree");
}

TEST_F(SaverTest, ADisplayThatNeverAnswersIsGivenUpWithItsReasonOrEndedByASignal) {
  const test_support::LoopbackDisplay silent(4500);
  for (const std::string switchText : {"/s", "/c"}) {
    SCOPED_TRACE(switchText);
    Start({switchText}, kExecutable, {{"DISPLAY", silent.Name()}}, {"WAYLAND_DISPLAY"});
    const std::optional<int> status = saver_->WaitForExit(30s);
    ASSERT_TRUE(status.has_value()) << "still waiting for the display";
    const std::string said = StandardError();
    EXPECT_EQ(status, kExitNoWindow) << said;
    EXPECT_EQ(Count(said, "cannot open the display: the X display \"" + silent.Name() +
                              "\" took the connection but did not answer"),
              1)
        << said;
  }
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Start({"/s"}, kExecutable, {{"DISPLAY", silent.Name()}}, {"WAYLAND_DISPLAY"});
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(saver_->IsRunning());
    saver_->Signal(signal);
    // As the run would have ended without the signal: no window opened.
    EXPECT_EQ(saver_->WaitForExit(2500ms), kExitNoWindow) << "the signal did not end the wait";
  }
}

TEST_F(SaverTest, AWaylandCompositorThatNeverAnswersIsGivenUpForTheNextDisplayOrWithItsReason) {
  const test_support::MuteWaylandSocket mute;
  const test_support::LoopbackDisplay silent(4800);
  const std::string late = "the Wayland compositor on \"" + mute.Name() +
                           "\" (WAYLAND_DISPLAY) took the connection but did not answer within 5 seconds";
  // Chosen automatically: X11 serves once the compositor is given up.
  Start({"/s"}, kExecutable, {{"WAYLAND_DISPLAY", mute.Name()}});
  ASSERT_TRUE(WaitForFrame(0, 0, 1, 20s)) << StandardError();
  EndWithAKey();
  Start({"/c"}, kExecutable, {{"WAYLAND_DISPLAY", mute.Name()}});
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!screen_.Windows().FindMapped("Vintrel Setup") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(screen_.Windows().FindMapped("Vintrel Setup").has_value()) << StandardError();
  saver_->Signal(SIGTERM);
  EXPECT_TRUE(saver_->WaitForExit(5s).has_value());
  // Asked for by hand, or with an X display that never answers either: no
  // window, and why, once.
  const struct {
    const char* what;
    std::map<std::string, std::string> environment;
    std::vector<std::string> reasons;
  } refusals[] = {
      {"Wayland by hand", {{"WAYLAND_DISPLAY", mute.Name()}, {"VINTREL_DISPLAY", "wayland"}}, {late}},
      {"an X display that never answers either",
       {{"WAYLAND_DISPLAY", mute.Name()}, {"DISPLAY", silent.Name()}},
       {"the X display \"" + silent.Name() + "\" took the connection but did not answer"}},
  };
  for (const auto& refusal : refusals) {
    for (const std::string switchText : {"/s", "/c"}) {
      SCOPED_TRACE(std::string(refusal.what) + ", " + switchText);
      Start({switchText}, kExecutable, refusal.environment);
      const std::optional<int> status = saver_->WaitForExit(30s);
      ASSERT_TRUE(status.has_value()) << "still waiting for a display";
      const std::string said = StandardError();
      EXPECT_EQ(status, kExitNoWindow) << said;
      EXPECT_EQ(Count(said, "could not be opened: "), 1) << said;
      for (const std::string& reason : refusal.reasons) {
        EXPECT_EQ(Count(said, reason), 1) << said;
      }
    }
  }
}

// The process of the X server behind $DISPLAY, as its socket tells.
pid_t DisplayServer() {
  const std::string display = std::getenv("DISPLAY");
  const std::string path = "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ucred peer{};
  socklen_t size = sizeof peer;
  const bool known = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
  ::close(fd);
  return known ? peer.pid : -1;
}

TEST_F(SaverTest, ASignalEndsTheSaverOnAFrozenDisplayWithinASecondOrSo) {
  const pid_t server = DisplayServer();
  ASSERT_GT(server, 0);
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Start({"/s"});
    ASSERT_TRUE(WaitForFrame()) << StandardError();
    ::kill(server, SIGSTOP);
    std::this_thread::sleep_for(300ms);  // the saver's next frames now wait for the server
    saver_->Signal(signal);
    const std::optional<int> status = saver_->WaitForExit(2500ms);
    ::kill(server, SIGCONT);
    EXPECT_EQ(status, kExitNormal) << "not ended while the display was frozen";
    saver_->WaitForExit(10s);
  }
}

struct ScreenshotCase {
  const char* name;
  const char* storedCount;  // nullptr: nothing stored
  int minimumWhite;
  int maximumWhite;
};
// Named in test listings by its name.
inline void PrintTo(const ScreenshotCase& c, std::ostream* out) { *out << c.name; }

class SaverScreenshotTest : public SaverTest, public testing::WithParamInterface<ScreenshotCase> {};

TEST_P(SaverScreenshotTest, BandsBackdropAndFlakes) {
  const ScreenshotCase& c = GetParam();
  if (c.storedCount != nullptr) {
    StoreFlakeCount(c.storedCount);
  }
  Start({"/s"});
  ASSERT_TRUE(WaitForFrame()) << StandardError();
  shot_.SavePng(kOutputDir / (std::string("saver-screenshot-") + c.name + ".png"));

  // The bands are black where no flake crosses them.
  EXPECT_EQ(contents_.BandOther, 0);
  EXPECT_GT(contents_.BandBlack, contents_.BandPixels() * 9 / 10);
  // Everything else is the backdrop, or a white flake over it.
  EXPECT_LT(contents_.Other, contents_.BackdropPixels() / 200) << contents_.Other << " stray pixels";
  EXPECT_GE(contents_.White + contents_.BandWhite, c.minimumWhite);
  EXPECT_LE(contents_.White + contents_.BandWhite, c.maximumWhite);
  EndWithAKey();
}

// A flake is at most 4 x 4 white pixels. The last case's server has no
// RENDER: the saver scales the frame itself there.
INSTANTIATE_TEST_SUITE_P(FlakeCounts, SaverScreenshotTest,
                         testing::Values(ScreenshotCase{"default", nullptr, 100, 1600},
                                         ScreenshotCase{"none", "0", 0, 0},
                                         ScreenshotCase{"thousand", "1000", 1600, 16000},
                                         ScreenshotCase{"thousandWithoutRender", "1000", 1600, 16000}),
                         [](const testing::TestParamInfo<ScreenshotCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace vintrel::e2e

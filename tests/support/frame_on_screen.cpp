/*
 * Measures a screenshot by handing it to an external Python checker and reading back the counts it
 * prints. Classify writes the backdrop and the screenshot as PPM files into a scratch folder, runs
 * the checker on them through a shell, and turns its name=number words into a FrameContents; a
 * failed write or run ends in std::runtime_error. The remaining public functions work on pixels in
 * memory and start no process.
 */
#include "tests/support/frame_on_screen.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vintrel::e2e {
namespace {

namespace fs = std::filesystem;

// A folder of its own for the pictures handed to the checker, gone with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "vintrel-frame-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the XXXXXX in place, so pattern is
    // the path only after this call.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("no scratch folder for the frame checker");
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error_code, a failed removal is reported there and not thrown, as an exception
    // leaving a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would name the same folder, and the first of the two to go would delete it under the
  // other.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void WritePpm(const fs::path& file, int width, int height, const std::string& rgb) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n" << rgb;
  if (!out) {
    throw std::runtime_error("could not write " + file.string());
  }
}

void WritePpm(const fs::path& file, const Screenshot& shot) {
  std::string rgb;
  rgb.reserve(shot.Pixels.size() * 3);
  for (const Rgb& pixel : shot.Pixels) {
    // Values above 127 may turn negative as char, but the byte written is the same.
    rgb += {static_cast<char>(pixel.Red), static_cast<char>(pixel.Green), static_cast<char>(pixel.Blue)};
  }
  WritePpm(file, shot.Width, shot.Height, rgb);
}

void WritePpm(const fs::path& file, const Picture& picture) {
  std::string rgb;
  rgb.reserve(picture.Argb.size() * 3);
  for (const std::uint32_t texel : picture.Argb) {
    // PPM has no alpha, so the top byte of the texel is dropped.
    rgb += {static_cast<char>((texel >> 16U) & 0xFFU), static_cast<char>((texel >> 8U) & 0xFFU),
            static_cast<char>(texel & 0xFFU)};
  }
  WritePpm(file, picture.Width, picture.Height, rgb);
}

// Closes the pipe if OutputOf leaves by an exception before its own pclose.
struct PipeCloser {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

// What a shell command prints on its standard output and error; throws
// unless it ends with status 0.
std::string OutputOf(const std::string& command) {
  std::unique_ptr<FILE, PipeCloser> pipe(popen((command + " 2>&1").c_str(), "r"));
  if (!pipe) {
    throw std::runtime_error("could not run " + command);
  }
  std::string output;
  std::array<char, 4096> chunk{};
  // Reads to the end of the output before the pipe is closed, as a child still writing to a closed
  // pipe would fail.
  while (const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) {
    output.append(chunk.data(), read);
  }
  // release() takes the pipe from its guard, so it is closed once, here, where the exit status is
  // wanted.
  const int status = pclose(pipe.release());
  // A command killed by a signal has no exit status, so WIFEXITED is asked first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command + " failed: " + output);
  }
  return output;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

FrameContents Classify(const Screenshot& shot, const Picture& backdrop) {
  // Lives to the end of the function, so the pictures are there while the checker runs and the
  // clean-up also happens when something throws.
  const ScratchFolder folder;
  WritePpm(folder.Path() / "backdrop.ppm", backdrop);
  WritePpm(folder.Path() / "screenshot.ppm", shot);
  const std::string output =
      OutputOf("python3 " + Quoted(VINTREL_FRAME_ON_SCREEN) + " --counts " +
               Quoted(folder.Path() / "backdrop.ppm") + " " + Quoted(folder.Path() / "screenshot.ppm"));
  // One line: "FILE: band_black=N band_flake=N ...".
  std::map<std::string, int> counts;
  // Starts after the first ": ", which ends the file name. Of the words that follow,
  // band_black=11100 is stored as 11100 under band_black, and one without '=' is passed over.
  std::istringstream words(output.substr(output.find(": ") + 2));
  for (std::string word; words >> word;) {
    const auto equals = word.find('=');
    if (equals != std::string::npos) {
      counts[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
    }
  }
  const auto count = [&](const std::string& name) {
    const auto found = counts.find(name);
    // A missing name throws instead of counting as 0, so a zero in the result is one the checker
    // printed.
    if (found == counts.end()) {
      throw std::runtime_error("the frame checker gave no " + name + ": " + output);
    }
    return found->second;
  };
  return FrameContents{.BandBlack = count("band_black"),
                       .BandWhite = count("band_flake"),
                       .BandOther = count("band_other"),
                       .Backdrop = count("backdrop"),
                       .White = count("flake"),
                       .Other = count("other")};
}

Screenshot Crop(const Screenshot& shot, int x, int y, int width, int height) {
  Screenshot part{width, height, {}};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      part.Pixels.push_back(shot.At(x + column, y + row));
    }
  }
  return part;
}

// With factor 2 and width 640 the columns read are 0, 2 and so on up to 1278, so the shot must be
// at least 1279 wide.
Screenshot EveryNth(const Screenshot& shot, int factor, int width, int height) {
  Screenshot part{width, height, {}};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      part.Pixels.push_back(shot.At(column * factor, row * factor));
    }
  }
  return part;
}

bool IsBlack(const Screenshot& shot, int x, int y, int width, int height) {
  // Bars are drawn black, not through a picture: they are black to a few steps.
  constexpr int kMostInABar = 8;
  // The first pixel with a channel above the limit settles the answer; with no pixels to look at,
  // it is true.
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) {
      const Rgb& pixel = shot.At(column, row);
      if (pixel.Red > kMostInABar || pixel.Green > kMostInABar || pixel.Blue > kMostInABar) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace vintrel::e2e

#pragma once
// What the device and texture checks share: a full-screen window and device
// as the saver makes them, picture files written on the spot, and reading
// back what was drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/directx.h"
#include "platform/forms.h"
#include "platform/windows/windows_runtime.h"

namespace vintrel::windows_checks {

// The saver's kind of window: borderless, maximised.
class FullScreenForm final : public Form {
 public:
  FullScreenForm();
  [[nodiscard]] const FormDescription& Description() const override { return description_; }

 private:
  FormDescription description_;
};

// A folder of its own under the temporary folder, removed with its files.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::wstring& leafName);
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();
  [[nodiscard]] const std::wstring& Path() const { return path_; }
  // The path of a file in the folder, as UTF-8 for the program's calls.
  [[nodiscard]] std::string File(const std::wstring& name) const;

 private:
  std::wstring path_;
};

// A 24-bit bottom-up BMP of ARGB texels (alpha dropped), rows top first.
void WriteBmp(const std::string& path, std::int32_t width, std::int32_t height,
              const std::vector<std::uint32_t>& argb);
void WriteBytes(const std::string& path, const std::string& bytes);

// The device as the saver creates it, with a back buffer that can be read.
std::shared_ptr<Direct3DDevice8> CreateSaverDevice(windows_backend::WindowsRuntime& runtime, FullScreenForm& form);

// The back buffer's R5G6B5 pixels, rows top first.
std::vector<std::uint16_t> ReadBackBuffer(Direct3DDevice8& device);

}  // namespace vintrel::windows_checks

/*
 * Sets up what device and texture checks work on, and fetches what was drawn. CreateSaverDevice
 * shows a form through the runtime and makes a 640 by 480 device on its window; ReadBackBuffer
 * copies that device's back buffer into a vector and counts on the size, format and lockable flag
 * chosen there. For pictures, a TemporaryFolder hands out UTF-8 paths, WriteBmp builds the image
 * in memory and WriteBytes puts it on disk. The folder must outlive the use of its files, because
 * its destructor deletes them.
 */
#include "fixtures.h"

#include <cstring>

#include "platform/error.h"
#include "platform/windows/d3d8_device.h"
#include "platform/windows/wide_text.h"
#include "tests/support/test_forms.h"

#include <windows.h>
#include <d3d8.h>

namespace vintrel::windows_checks {

FullScreenForm::FullScreenForm() : description_(test_forms::FullScreenForm("frmFullScreen")) {}

TemporaryFolder::TemporaryFolder(const std::wstring& leafName) {
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temporary);
  // GetTempPathW's result ends in a backslash, so the leaf name follows directly. The process id
  // keeps two runs apart: leaf "pictures" in process 312 gives "pictures-312".
  path_ = std::wstring(temporary) + leafName + L"-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(path_.c_str(), nullptr);
}

TemporaryFolder::~TemporaryFolder() {
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = path_ + L"\\*";
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // The pattern also matches "." and "..", which this test passes over. Files go first because
      // RemoveDirectoryW takes only an empty folder.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found) != FALSE);
    // An open search holds the folder, so it's closed before the folder is removed.
    FindClose(search);
  }
  RemoveDirectoryW(path_.c_str());
}

std::string TemporaryFolder::File(const std::wstring& name) const {
  return windows_backend::Utf8FromWide(path_ + L"\\" + name);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  const std::wstring widePath = windows_backend::WideFromUtf8(path);
  // CREATE_ALWAYS replaces a file of the same name. The share mode of 0 keeps others from opening
  // it until the handle is closed.
  HANDLE file = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("can't write " + path);
  }
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

void WriteBmp(const std::string& path, std::int32_t width, std::int32_t height,
              const std::vector<std::uint32_t>& argb) {
  // BMP rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes (9 + 3)
  // / 4 * 4 = 12.
  const std::int32_t rowBytes = (width * 3 + 3) / 4 * 4;
  const std::int32_t pixelBytes = rowBytes * height;
  std::string bytes(static_cast<std::size_t>(54 + pixelBytes), '\0');
  // BMP numbers are stored low byte first, whatever their width; put32 builds on put16 for that.
  auto put16 = [&](std::size_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFFU);
    bytes[at + 1] = static_cast<char>((value >> 8U) & 0xFFU);
  };
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    put16(at, value & 0xFFFFU);
    put16(at + 2, value >> 16U);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bytes.size()));
  // Pixels start right after the 14-byte file header and the 40-byte info header. Header fields
  // not set here stay zero, which for the compression field means plain RGB.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, static_cast<std::uint32_t>(pixelBytes));
  for (std::int32_t y = 0; y < height; ++y) {
    // A positive height in the header means that the bottom row comes first. With a height of 2,
    // row 0 of argb lands one rowBytes after offset 54 and row 1 at 54.
    const std::size_t row = 54 + static_cast<std::size_t>((height - 1 - y) * rowBytes);
    for (std::int32_t x = 0; x < width; ++x) {
      const std::uint32_t texel = argb[static_cast<std::size_t>(y * width + x)];
      // Blue, green, red is the byte order of a 24-bit BMP.
      bytes[row + static_cast<std::size_t>(x) * 3] = static_cast<char>(texel & 0xFFU);
      bytes[row + static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((texel >> 8U) & 0xFFU);
      bytes[row + static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((texel >> 16U) & 0xFFU);
    }
  }
  WriteBytes(path, bytes);
}

std::shared_ptr<Direct3DDevice8> CreateSaverDevice(windows_backend::WindowsRuntime& runtime, FullScreenForm& form) {
  runtime.Show(form);
  runtime.DoEvents();
  auto directx = runtime.NewDirectX8();
  auto direct3d = directx->Direct3DCreate();
  vintrel::D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 640;
  parameters.BackBufferHeight = 480;
  parameters.BackBufferFormat = 23;  // R5G6B5
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = 2;  // flip
  // Direct3D 8 doesn't let a back buffer be locked without this flag, and ReadBackBuffer locks it.
  parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return direct3d->CreateDevice(0, 1, runtime.hWnd(form), 32, parameters);
}

std::vector<std::uint16_t> ReadBackBuffer(Direct3DDevice8& device) {
  auto& windowsDevice = dynamic_cast<windows_backend::WindowsDevice&>(device);
  IDirect3DSurface8* surface = nullptr;
  std::vector<std::uint16_t> pixels(640 * 480);
  if (FAILED(windowsDevice.Native()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
    throw std::runtime_error("no back buffer");
  }
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    for (int y = 0; y < 480; ++y) {
      // Copied row by row because Pitch may be more than the 1280 bytes of pixels in a row.
      std::memcpy(pixels.data() + y * 640, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                  640 * sizeof(std::uint16_t));
    }
    surface->UnlockRect();
  }
  // GetBackBuffer added a reference, which must be given back whether or not the lock succeeded.
  surface->Release();
  return pixels;
}

}  // namespace vintrel::windows_checks

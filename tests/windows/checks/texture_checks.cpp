// Textures from picture files: sizes, mipmap levels, formats, the colour key
// and point sampling, and the errors of files that hold no picture.
#include "fixtures.h"
#include "groups.h"
#include "platform/error.h"
#include "platform/windows/d3d8_texture.h"
#include "platform/windows/directx8_root.h"

#include <windows.h>
#include <d3d8.h>

namespace vintrel::windows_checks {
namespace {

struct Level {
  UINT Width = 0;
  UINT Height = 0;
  D3DFORMAT Format = ::D3DFMT_UNKNOWN;
  std::vector<std::uint32_t> Texels;  // 32-bit formats only
};

Level ReadLevel(const std::shared_ptr<Direct3DTexture8>& texture, UINT level) {
  auto* native = dynamic_cast<windows_backend::WindowsTexture&>(*texture).Native();
  Level result;
  D3DSURFACE_DESC description{};
  native->GetLevelDesc(level, &description);
  result.Width = description.Width;
  result.Height = description.Height;
  result.Format = description.Format;
  if (description.Format == ::D3DFMT_A8R8G8B8 || description.Format == ::D3DFMT_X8R8G8B8) {
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(native->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) {
      for (UINT y = 0; y < description.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                                 y * static_cast<UINT>(locked.Pitch));
        result.Texels.insert(result.Texels.end(), row, row + description.Width);
      }
      native->UnlockRect(level);
    }
  }
  return result;
}

UINT LevelCount(const std::shared_ptr<Direct3DTexture8>& texture) {
  return dynamic_cast<windows_backend::WindowsTexture&>(*texture).Native()->GetLevelCount();
}

// Address space reserved (never committed) until the process has only about
// `leftBytes` of it free, as a 32-bit process nearly out of memory has; all
// of it given back when the value goes.
class AddressSpaceHog {
 public:
  explicit AddressSpaceHog(std::size_t leftBytes) {
    constexpr std::size_t kBlock = 1U << 20U;
    while (void* block = VirtualAlloc(nullptr, kBlock, MEM_RESERVE, PAGE_NOACCESS)) {
      blocks_.push_back(block);
    }
    for (std::size_t freed = 0; freed < leftBytes && !blocks_.empty(); freed += kBlock) {
      VirtualFree(blocks_.back(), 0, MEM_RELEASE);
      blocks_.pop_back();
    }
  }
  AddressSpaceHog(const AddressSpaceHog&) = delete;
  AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;
  ~AddressSpaceHog() {
    for (void* block : blocks_) {
      VirtualFree(block, 0, MEM_RELEASE);
    }
  }
  [[nodiscard]] std::size_t Reserved() const { return blocks_.size(); }

 private:
  std::vector<void*> blocks_;
};

std::string Hex(std::uint32_t value) {
  char text[16];
  wsprintfA(text, "%08X", value);
  return text;
}

}  // namespace

void CheckTextures(Findings& check, const Arguments&) {
  windows_backend::WindowsRuntime runtime(ProjectDescription{"checks"}, GetModuleHandleW(nullptr));
  FullScreenForm form;
  // Non-ASCII in the folder: paths pass as UTF-8 and are opened as UTF-16.
  const TemporaryFolder folder(L"vintrel-textures-sn\u00F6");
  auto device = CreateSaverDevice(runtime, form);
  auto loader = windows_backend::MakeD3DX8();

  // 4 x 4 quadrants: opaque red (the key), white, nearly red, blue.
  const std::uint32_t R = 0xFFFF0000U, W = 0xFFFFFFFFU, N = 0xFFFE0000U, B = 0xFF0000FFU;
  WriteBmp(folder.File(L"flake.bmp"), 4, 4, {R, R, W, W, R, R, W, W, N, N, B, B, N, N, B, B});

  // The saver's flake: 2 x 2 whatever the picture, point sampled, keyed.
  D3DXIMAGE_INFO information;
  auto flake = loader->CreateTextureFromFileEx(device, folder.File(L"flake.bmp"), 2, 2, -1, 0, 0, 1, 2, 2,
                                               0xFFFF0000U, &information, nullptr);
  const Level top = ReadLevel(flake, 0);
  check.Equal(top.Width, 2U, "flake width");
  check.Equal(top.Height, 2U, "flake height");
  check.Equal(static_cast<int>(top.Format), static_cast<int>(::D3DFMT_A8R8G8B8), "a keyed texture has alpha");
  const std::vector<std::uint32_t> expected{0x00000000U, W, N, B};
  check.Equal(top.Texels.size(), expected.size(), "flake texels");
  for (std::size_t i = 0; i < std::min(top.Texels.size(), expected.size()); ++i) {
    check.Equal(Hex(top.Texels[i]), Hex(expected[i]), "flake texel " + std::to_string(i) + ": only the key is clear");
  }
  check.Equal(LevelCount(flake), 2U, "a full chain for 2 x 2");
  check.Equal(ReadLevel(flake, 1).Width, 1U, "the last level is 1 x 1");
  check.Equal(information.Width, 4, "the source information holds the picture's own width");
  check.Equal(information.Height, 4, "the source information holds the picture's own height");

  // The defaults: the picture's size up to powers of two, a full chain, the
  // file's (opaque) format.
  std::vector<std::uint32_t> odd(3 * 5);
  for (std::size_t i = 0; i < odd.size(); ++i) {
    odd[i] = 0xFF000000U | static_cast<std::uint32_t>(i * 16);
  }
  WriteBmp(folder.File(L"odd.bmp"), 3, 5, odd);
  auto defaults = loader->CreateTextureFromFile(device, folder.File(L"odd.bmp"));
  const Level oddTop = ReadLevel(defaults, 0);
  check.Equal(oddTop.Width, 4U, "3 rounds up to 4");
  check.Equal(oddTop.Height, 8U, "5 rounds up to 8");
  check.Equal(LevelCount(defaults), 4U, "8, 4, 2 and 1 texels high");
  check.Equal(static_cast<int>(oddTop.Format), static_cast<int>(::D3DFMT_X8R8G8B8), "an unkeyed BMP is opaque");
  if (oddTop.Texels.size() == 32) {
    // Texel (3, 7) samples the picture at (2, 4): the bottom-right pixel.
    check.Equal(Hex(oddTop.Texels[31] & 0x00FFFFFFU), Hex(odd[14] & 0x00FFFFFFU), "point sampled up");
    check.Equal(Hex(oddTop.Texels[0] & 0x00FFFFFFU), Hex(odd[0] & 0x00FFFFFFU), "the top-left texel");
  }

  // Files without a picture.
  WriteBytes(folder.File(L"text.bmp"), "this is no picture");
  struct FailureCase {
    const char* Name;
    std::string Path;
    std::int32_t Status;
  };
  const FailureCase kFailures[] = {
      {"a missing file", folder.File(L"missing.bmp"), FILE_NOT_FOUND_STATUS},
      {"a missing folder", folder.File(L"nowhere\\flake.bmp"), static_cast<std::int32_t>(0x80070003U)},
      {"a file that holds no picture", folder.File(L"text.bmp"), D3DXERR_INVALIDDATA},
  };
  for (const FailureCase& c : kFailures) {
    try {
      loader->CreateTextureFromFile(device, c.Path);
      check.Expect(false, std::string(c.Name) + " fails");
    } catch (const Error& error) {
      check.Equal(error.Number(), c.Status, std::string(c.Name) + ": status");
      check.Expect(error.Description().find(c.Path) != std::string::npos,
                   std::string(c.Name) + ": the description names the file: " + error.Description());
    }
  }

  // A PNG header claiming 16384 x 16384 RGB in a file long enough for it:
  // refused before decoding, whatever memory there is.
  {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x02\0\0\0\0\0\0\0", 33);
    png.resize(2U << 20U, '\0');
    WriteBytes(folder.File(L"claim.png"), png);
    try {
      loader->CreateTextureFromFile(device, folder.File(L"claim.png"));
      check.Expect(false, "a picture of 16384 x 16384 is refused");
    } catch (const Error& error) {
      check.Equal(error.Number(), D3DXERR_INVALIDDATA, "16384 x 16384: status");
      check.Expect(error.Description().find("16384 x 16384 pixels, more than the 67108864 pixels") != std::string::npos,
                   "16384 x 16384: the description says why: " + error.Description());
    }
  }

  // Memory that runs out while the decoder works: E_OUTOFMEMORY, with its
  // text, as the set-up box shows it; never a damaged picture. A readable
  // 4096 x 4096 32-bit BMP of 67,108,918 bytes (more than files were once
  // allowed) decodes into 64 MB, with some 24 MB of address space left.
  {
    const std::uint32_t side = 4096;
    const std::uint32_t pixels = side * side * 4;
    std::string bmp = "BM";
    const auto put = [&](std::uint32_t value, int bytes) {
      for (int at = 0; at < bytes; ++at) {
        bmp.push_back(static_cast<char>(value >> (8U * static_cast<unsigned>(at))));
      }
    };
    put(54 + pixels, 4), put(0, 4), put(54, 4);
    put(40, 4), put(side, 4), put(side, 4), put(1, 2), put(32, 2), put(0, 4), put(pixels, 4);
    put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    bmp.resize(bmp.size() + pixels, '\x80');
    WriteBytes(folder.File(L"large.bmp"), bmp);
    bmp = std::string();
    std::int32_t status = 0;
    std::string description;
    {
      const AddressSpaceHog hog(24U << 20U);
      check.Expect(hog.Reserved() > 0, "address space could be reserved");
      try {
        loader->CreateTextureFromFile(device, folder.File(L"large.bmp"));
      } catch (const Error& error) {
        status = error.Number();
        description = error.Description();
      }
    }
    check.Equal(status, static_cast<std::int32_t>(0x8007000EU), "out of memory while decoding: E_OUTOFMEMORY");
    check.Expect(description.rfind("Out of memory: there is not enough memory for the picture file \"", 0) == 0 &&
                     description.find("large.bmp") != std::string::npos,
                 "out of memory: the description names the file: " + description);
    // With the memory back, the same picture loads.
    std::shared_ptr<Direct3DTexture8> large;
    if (check.NoThrow([&] { large = loader->CreateTextureFromFile(device, folder.File(L"large.bmp")); },
                      "a 4096 x 4096 picture of 67,108,918 bytes loads once memory is there")) {
      const Level largeTop = ReadLevel(large, 0);
      check.Equal(largeTop.Width, 4096U, "the large picture's width");
      check.Expect(!largeTop.Texels.empty() && (largeTop.Texels.front() & 0x00FFFFFFU) == 0x808080U,
                   "the large picture's grey");
    }
  }
  runtime.Unload(form);
}

}  // namespace vintrel::windows_checks

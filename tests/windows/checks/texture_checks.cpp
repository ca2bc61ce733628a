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

// One mip level copied out of a texture, so that checks can compare it after the level is
// unlocked. Texels runs row by row from the top left, without row padding: texel (x, y) is at y *
// Width + x.
struct Level {
  UINT Width = 0;
  UINT Height = 0;
  D3DFORMAT Format = ::D3DFMT_UNKNOWN;
  std::vector<std::uint32_t> Texels;  // 32-bit formats only
};

// Texels stays empty for other formats and when the lock fails, so a caller must check its size
// before indexing. The cast to a reference throws std::bad_cast for a texture of another
// implementation.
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
        // Pitch is the distance between rows in bytes and may exceed Width * 4, so the row address
        // is computed on a byte pointer; stepping by Width would read padding as texels in such a
        // surface.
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

// Eight digits and the terminator take 9 of the 16 characters. Leading zeros are kept, so a
// cleared texel gives "00000000" and the digit pairs line up as alpha, red, green, blue.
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
  // Each quadrant is 2 x 2 pixels of one colour, so halving the picture takes one pure colour per
  // texel. N differs from the key R by a single step of red, which would expose a key that matches
  // approximately.
  WriteBmp(folder.File(L"flake.bmp"), 4, 4, {R, R, W, W, R, R, W, W, N, N, B, B, N, N, B, B});

  // The saver's flake: 2 x 2 whatever the picture, point sampled, keyed.
  D3DXIMAGE_INFO information;
  auto flake = loader->CreateTextureFromFileEx(device, folder.File(L"flake.bmp"), 2, 2, -1, 0, 0, 1, 2, 2,
                                               0xFFFF0000U, &information, nullptr);
  const Level top = ReadLevel(flake, 0);
  check.Equal(top.Width, 2U, "flake width");
  check.Equal(top.Height, 2U, "flake height");
  check.Equal(static_cast<int>(top.Format), static_cast<int>(::D3DFMT_A8R8G8B8), "a keyed texture has alpha");
  // The key turns into zero in all four channels, not just in alpha; the other three colours keep
  // their alpha of FF.
  const std::vector<std::uint32_t> expected{0x00000000U, W, N, B};
  check.Equal(top.Texels.size(), expected.size(), "flake texels");
  // The smaller size bounds the loop, so a level that could not be read shows up as a wrong count
  // above and is not indexed past its end.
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
    // Steps of 16 give each of the 15 pixels its own blue value, from 0 to 224, so a texel tells
    // which pixel it was sampled from.
    odd[i] = 0xFF000000U | static_cast<std::uint32_t>(i * 16);
  }
  WriteBmp(folder.File(L"odd.bmp"), 3, 5, odd);
  auto defaults = loader->CreateTextureFromFile(device, folder.File(L"odd.bmp"));
  const Level oddTop = ReadLevel(defaults, 0);
  check.Equal(oddTop.Width, 4U, "3 rounds up to 4");
  check.Equal(oddTop.Height, 8U, "5 rounds up to 8");
  // The chain is 4 x 8, 2 x 4, 1 x 2, 1 x 1: the longer side decides the count, while the shorter
  // one stays at 1.
  check.Equal(LevelCount(defaults), 4U, "8, 4, 2 and 1 texels high");
  check.Equal(static_cast<int>(oddTop.Format), static_cast<int>(::D3DFMT_X8R8G8B8), "an unkeyed BMP is opaque");
  if (oddTop.Texels.size() == 32) {
    // Texel (3, 7) samples the picture at (2, 4): the bottom-right pixel.
    check.Equal(Hex(oddTop.Texels[31] & 0x00FFFFFFU), Hex(odd[14] & 0x00FFFFFFU), "point sampled up");
    // The top byte of an X8R8G8B8 texel carries no defined value, so both sides are masked to
    // their colour bits.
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
  // Each failure must arrive as an Error with the status of its own cause. A call that returns
  // normally reaches the Expect(false) and is recorded as a finding.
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
  runtime.Unload(form);
}

}  // namespace vintrel::windows_checks

/*
 * Turns a picture file into a Direct3D 8 texture with its mipmap levels, plus a copy on each other
 * monitor's device. The loader's entry checks the device and the pool before the file is opened.
 * LoadTexture then has the picture decoded once from a Win32 handle, and MakeTexture runs per
 * device on those same texels: it picks a format, creates the texture and fills it level by level.
 * Failures travel as exceptions; one caught while making another monitor's copy blackens that
 * monitor and loading goes on.
 */
#include "platform/windows/texture_loader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/picture.h"
#include "platform/texture_picture.h"
#include "platform/windows/com_ptr.h"
#include "platform/windows/d3d8_device.h"
#include "platform/windows/d3d8_texture.h"
#include "platform/windows/status.h"
#include "platform/windows/wide_text.h"

#include <windows.h>
#include <d3d8.h>

namespace vintrel::windows_backend {
namespace {

// D3DX's "take it from the file" marker, as the program passes it.
constexpr std::int32_t kFromFile = -1;

// Sole owner of a Win32 file handle. CreateFileW reports failure with INVALID_HANDLE_VALUE, not
// null, so that is the value tested here. Copying is deleted because two owners would close the
// same handle twice.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      CloseHandle(handle_);
    }
  }
  [[nodiscard]] HANDLE Get() const { return handle_; }
  [[nodiscard]] bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

[[noreturn]] void ThrowFileError(std::string_view path) {
  // The last error is read before any string is built, since later calls may overwrite the
  // thread's value.
  const DWORD error = GetLastError();
  const std::int32_t status = LastErrorStatus();
  const std::string quoted = "\"" + std::string(path) + "\"";
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    ThrowStatus(status, "The picture file " + quoted + " was not found.");
  }
  ThrowStatus(status, "The picture file " + quoted + " could not be read: " + DescribeStatus(status));
}

// A picture file opened by its UTF-16 name; the path is the program's text
// (UTF-8) and may hold any character.
class WindowsPictureFile final : public PictureFile {
 public:
  explicit WindowsPictureFile(std::string_view path)
      : path_(path),
        file_(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // file_ is already constructed here, so a throw from this body still closes an open handle.
    if (!file_.Valid()) {
      ThrowFileError(path_);
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file_.Get(), &size) == FALSE) {
      ThrowFileError(path_);
    }
    // The size is taken once. The handle shares reading but not writing, so others can't open the
    // file to change it meanwhile.
    size_ = static_cast<std::uint64_t>(size.QuadPart);
  }
  [[nodiscard]] std::uint64_t Size() const override { return size_; }
  // Reads at most 16 MiB per call, which keeps the count within a DWORD, so a caller wanting more
  // has to call again. A return of 0 for a non-empty span means the end of the file.
  std::size_t ReadSome(std::span<std::uint8_t> into) override {
    DWORD read = 0;
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1U << 24U));
    if (ReadFile(file_.Get(), into.data(), wanted, &read, nullptr) == FALSE) {
      ThrowFileError(path_);
    }
    return read;
  }

 private:
  std::string path_;
  FileHandle file_;
  std::uint64_t size_ = 0;
};

// The device's largest texture side, which D3DX fits a texture to.
std::int32_t MaxTextureSide(IDirect3DDevice8* device) {
  D3DCAPS8 caps{};
  // 0 stands for limits that could not be learned.
  if (FAILED(device->GetDeviceCaps(&caps)) || caps.MaxTextureWidth == 0 || caps.MaxTextureHeight == 0) {
    return 0;
  }
  // The smaller of the two limits serves for both sides, and the cap of 2^30 keeps the cast to a
  // signed number positive.
  return static_cast<std::int32_t>(std::min<DWORD>({caps.MaxTextureWidth, caps.MaxTextureHeight, 1U << 30U}));
}

// Levels down to 1 x 1, counted by halving the longer side: 256 x 64 gives 9 (256, 128, 64, 32,
// 16, 8, 4, 2, 1).
std::int32_t FullChainLength(std::int32_t width, std::int32_t height) {
  std::int32_t levels = 1;
  for (std::int32_t size = std::max(width, height); size > 1; size /= 2) {
    ++levels;
  }
  return levels;
}

// The formats FillLevel knows how to write: two 32-bit ones it copies and four 16-bit ones Pack16
// builds. A format added here needs its packing there too, or it would be written as A4R4G4B4.
bool CanWrite(D3DFORMAT format) {
  switch (format) {
    case ::D3DFMT_A8R8G8B8:
    case ::D3DFMT_X8R8G8B8:
    case ::D3DFMT_R5G6B5:
    case ::D3DFMT_X1R5G5B5:
    case ::D3DFMT_A1R5G5B5:
    case ::D3DFMT_A4R4G4B4:
      return true;
    default:
      return false;
  }
}

// The file's format, or the first of the usual stand-ins the device takes.
D3DFORMAT ChooseFormat(IDirect3DDevice8* device, std::int32_t requested, bool needsAlpha, DWORD usage) {
  if (requested != 0) {
    const auto format = static_cast<D3DFORMAT>(requested);
    // An explicit format is checked only for being writable; whether the device supports it shows
    // when the texture is created.
    if (!CanWrite(format)) {
      ThrowStatus(D3DERR_INVALIDCALL, "The texture loader can't write texels of this format");
    }
    return format;
  }
  // Both lists are in order of preference. With alpha, finer alpha comes first: 8 bits, then 4,
  // then 1.
  constexpr std::array<D3DFORMAT, 3> kWithAlpha{::D3DFMT_A8R8G8B8, ::D3DFMT_A4R4G4B4, ::D3DFMT_A1R5G5B5};
  constexpr std::array<D3DFORMAT, 5> kOpaque{::D3DFMT_X8R8G8B8, ::D3DFMT_A8R8G8B8, ::D3DFMT_R5G6B5, ::D3DFMT_X1R5G5B5,
                                             ::D3DFMT_A1R5G5B5};
  const D3DFORMAT* first = needsAlpha ? kWithAlpha.data() : kOpaque.data();
  const std::size_t count = needsAlpha ? kWithAlpha.size() : kOpaque.size();

  ComPtr<IDirect3D8> direct3d;
  D3DDEVICE_CREATION_PARAMETERS creation{};
  D3DDISPLAYMODE mode{};
  // CheckDeviceFormat needs the adapter, device type and display format, so if one of these
  // queries fails the search is skipped and the first choice is used.
  if (SUCCEEDED(device->GetDirect3D(direct3d.Receive())) && SUCCEEDED(device->GetCreationParameters(&creation)) &&
      SUCCEEDED(device->GetDisplayMode(&mode))) {
    for (std::size_t i = 0; i < count; ++i) {
      if (SUCCEEDED(direct3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, usage,
                                                D3DRTYPE_TEXTURE, first[i]))) {
        return first[i];
      }
    }
  }
  // Nothing fits: creating the texture will say why.
  return first[0];
}

// Packs a 32-bit ARGB texel into 16 bits by dropping the low bits of each channel, without
// rounding. For example, 0x80FF8040 becomes 0x8F84 as A4R4G4B4 and 0xFE08 as A1R5G5B5, where alpha
// of 0x80 or more sets the single alpha bit.
std::uint16_t Pack16(std::uint32_t argb, D3DFORMAT format) {
  const std::uint32_t a = argb >> 24U;
  const std::uint32_t r = (argb >> 16U) & 0xFFU;
  const std::uint32_t g = (argb >> 8U) & 0xFFU;
  const std::uint32_t b = argb & 0xFFU;
  switch (format) {
    case ::D3DFMT_R5G6B5:
      return static_cast<std::uint16_t>(((r >> 3U) << 11U) | ((g >> 2U) << 5U) | (b >> 3U));
    case ::D3DFMT_X1R5G5B5:
      return static_cast<std::uint16_t>(((r >> 3U) << 10U) | ((g >> 3U) << 5U) | (b >> 3U));
    case ::D3DFMT_A1R5G5B5:
      return static_cast<std::uint16_t>((a >= 0x80U ? 0x8000U : 0U) | ((r >> 3U) << 10U) | ((g >> 3U) << 5U) |
                                        (b >> 3U));
    default:  // ::D3DFMT_A4R4G4B4
      return static_cast<std::uint16_t>(((a >> 4U) << 12U) | ((r >> 4U) << 8U) | ((g >> 4U) << 4U) | (b >> 4U));
  }
}

// The picture must have exactly the level's size and `format` must be the texture's own, as
// neither is checked here.
void FillLevel(IDirect3DTexture8* texture, UINT level, const Picture& picture, D3DFORMAT format) {
  D3DLOCKED_RECT locked{};
  ThrowIfFailed(texture->LockRect(level, &locked, nullptr, 0));
  auto* rows = static_cast<std::uint8_t*>(locked.pBits);
  const auto width = static_cast<std::size_t>(picture.Width);
  for (std::int32_t y = 0; y < picture.Height; ++y) {
    const std::uint32_t* source = picture.Argb.data() + static_cast<std::size_t>(y) * width;
    // Pitch is the distance between rows in bytes and may exceed the width of the texels, so rows
    // are addressed and copied one at a time.
    std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
    if (format == ::D3DFMT_A8R8G8B8 || format == ::D3DFMT_X8R8G8B8) {
      // The source texels already have this layout; for X8R8G8B8 the alpha byte is copied along
      // and ignored.
      std::memcpy(row, source, width * sizeof(std::uint32_t));
    } else {
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint16_t texel = Pack16(source[x], format);
        std::memcpy(row + x * sizeof texel, &texel, sizeof texel);
      }
    }
  }
  ThrowIfFailed(texture->UnlockRect(level));
}

// The texels as a texture of `levels` levels on `device`: the top level as
// given, the others point-sampled from it.
ComPtr<IDirect3DTexture8> MakeTexture(IDirect3DDevice8* device, const Picture& top, std::int32_t levels,
                                      std::int32_t usage, std::int32_t format, std::int32_t pool, bool needsAlpha,
                                      const std::string& quoted) {
  // Chosen per device, so when the caller names no format a copy may differ in format from the
  // saver's own texture.
  const D3DFORMAT textureFormat = ChooseFormat(device, format, needsAlpha, static_cast<DWORD>(usage));
  ComPtr<IDirect3DTexture8> texture;
  const HRESULT created =
      device->CreateTexture(static_cast<UINT>(top.Width), static_cast<UINT>(top.Height), static_cast<UINT>(levels),
                            static_cast<DWORD>(usage), textureFormat, static_cast<D3DPOOL>(pool), texture.Receive());
  if (created == E_OUTOFMEMORY) {
    // The system memory behind the texture, as any other memory of loading.
    throw PictureOutOfMemory(quoted);
  }
  ThrowIfFailed(created);
  // The fill follows the level count the texture reports, so each level that exists gets texels.
  const DWORD createdLevels = texture->GetLevelCount();
  for (DWORD level = 0; level < createdLevels; ++level) {
    if (level == 0) {
      FillLevel(texture.Get(), level, top, textureFormat);
    } else {
      // The shorter side stops at 1 while the longer one keeps halving: 8 x 2 goes on as 4 x 1, 2
      // x 1, 1 x 1.
      const std::int32_t levelWidth = std::max(1, top.Width >> level);
      const std::int32_t levelHeight = std::max(1, top.Height >> level);
      FillLevel(texture.Get(), level, ResizePointSampled(top, levelWidth, levelHeight), textureFormat);
    }
  }
  return texture;
}

// The texture of the picture file at `path` (`quoted` in descriptions),
// once the device and the pool have been checked; with a copy for each
// other monitor's device. A monitor whose copy can't be made shows black:
// the program's call fails only for the saver's own device.
std::shared_ptr<Direct3DTexture8> LoadTexture(WindowsDevice& windowsDevice, std::string_view path,
                                              const std::string& quoted, std::int32_t width, std::int32_t height,
                                              std::int32_t mipLevels, std::int32_t usage, std::int32_t format,
                                              std::int32_t pool, std::uint32_t colorKey, D3DXIMAGE_INFO* srcInfo) {
  IDirect3DDevice8* native = windowsDevice.Native();
  WindowsPictureFile file(path);
  TexturePicture loaded = LoadTexturePicture(
      file, quoted, TextureRequest{width, height, colorKey, true, MaxTextureSide(native)});
  // Filled in before any texture is created, so the caller has the file's facts even if creation
  // then throws.
  if (srcInfo != nullptr) {
    *srcInfo = loaded.Source;
  }
  // A colour key calls for alpha even when the file has none, because keyed texels become
  // transparent.
  const bool needsAlpha = colorKey != 0 || loaded.Source.Format == D3DFMT_A8R8G8B8;
  const Picture top = std::move(loaded.Texels);
  const std::int32_t fullChain = FullChainLength(top.Width, top.Height);
  // Zero or less asks for the full chain and larger requests are cut to it: for 64 x 64, with 7
  // levels, -1 and 10 both give 7, while 3 gives 3.
  const std::int32_t levels = mipLevels <= 0 ? fullChain : std::min(mipLevels, fullChain);

  // Made outside the try below, so a failure on the saver's own device reaches the caller.
  ComPtr<IDirect3DTexture8> texture = MakeTexture(native, top, levels, usage, format, pool, needsAlpha, quoted);
  std::vector<ComPtr<IDirect3DTexture8>> copies;
  if (OtherMonitors* others = windowsDevice.Others()) {
    for (std::size_t index = 0; index < others->Count(); ++index) {
      ComPtr<IDirect3DTexture8> copy;
      if (IDirect3DDevice8* device = others->Device(index)) {
        try {
          copy = MakeTexture(device, top, levels, usage, format, pool, needsAlpha, quoted);
        } catch (const std::exception&) {
          others->Blacken(index);
        }
      }
      // Pushed even when empty, so that a copy's position stays equal to its monitor's index.
      copies.push_back(std::move(copy));
    }
  }
  return std::make_shared<WindowsTexture>(std::move(texture), std::move(copies));
}

}  // namespace

std::shared_ptr<Direct3DTexture8> WindowsTextureLoader::CreateTextureFromFile(
    const std::shared_ptr<Direct3DDevice8>& device, std::string_view srcFile) {
  // Format 0 leaves the choice to ChooseFormat, the -1 for mipmap levels yields the full chain,
  // and colour key 0 turns keying off.
  return CreateTextureFromFileEx(device, srcFile, kFromFile, kFromFile, kFromFile, 0, 0, D3DPOOL_MANAGED, kFromFile,
                                 kFromFile, 0, nullptr, nullptr);
}

std::shared_ptr<Direct3DTexture8> WindowsTextureLoader::CreateTextureFromFileEx(
    const std::shared_ptr<Direct3DDevice8>& device, std::string_view srcFile, std::int32_t width,
    std::int32_t height, std::int32_t mipLevels, std::int32_t usage, std::int32_t format, std::int32_t pool,
    std::int32_t filter, std::int32_t mipFilter, std::uint32_t colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY* palette) {
  // Every filter samples the nearest texel; palettes are never needed for
  // the formats written here.
  static_cast<void>(filter);
  static_cast<void>(mipFilter);
  static_cast<void>(palette);

  // The cast gives null both for a missing device and for one of another class, so both end in the
  // same error.
  auto* windowsDevice = dynamic_cast<WindowsDevice*>(device.get());
  if (windowsDevice == nullptr) {
    ThrowStatus(D3DERR_INVALIDCALL, "No display device to load the texture for");
  }
  // The levels are written through LockRect, which ordinary default-pool textures do not allow.
  if (pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) {
    ThrowStatus(D3DERR_INVALIDCALL, "The texture loader fills managed or system-memory textures only");
  }

  const std::string quoted = "\"" + std::string(srcFile) + "\"";
  return WithPictureMemory(quoted, [&] {
    return LoadTexture(*windowsDevice, srcFile, quoted, width, height, mipLevels, usage, format, pool, colorKey,
                       srcInfo);
  });
}

}  // namespace vintrel::windows_backend

#pragma once
// The DirectX 8 side of the platform boundary: the interfaces the program
// calls, with the records and constants they take. Each backend implements
// them: for real (Windows), on the portable composing device (Linux), or as a
// recording double (tests).
//
// Every operation but ShowCursor reports a failure status by throwing
// vintrel::Error whose number is the status as a signed 32-bit number and
// whose description is the platform's.
//
// Windows backends: include this header before any DirectX header, whose
// macros share these names.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/types.h"

namespace vintrel {

// --- Status codes --------------------------------------------------------
inline constexpr std::int32_t D3DERR_DEVICELOST = static_cast<std::int32_t>(0x88760868U);
// Memory for what presenting needs can't be had.
inline constexpr std::int32_t D3DERR_OUTOFVIDEOMEMORY = static_cast<std::int32_t>(0x8876017CU);
inline constexpr std::int32_t D3DERR_NOTAVAILABLE = static_cast<std::int32_t>(0x8876086AU);
inline constexpr std::int32_t D3DERR_INVALIDCALL = static_cast<std::int32_t>(0x8876086CU);
inline constexpr std::int32_t D3DXERR_INVALIDDATA = static_cast<std::int32_t>(0x88760B59U);
inline constexpr std::int32_t E_FAIL_STATUS = static_cast<std::int32_t>(0x80004005U);
// HRESULT of ERROR_FILE_NOT_FOUND: what the texture loader gives for a missing file.
inline constexpr std::int32_t FILE_NOT_FOUND_STATUS = static_cast<std::int32_t>(0x80070002U);
inline constexpr std::int32_t DIERR_NOTACQUIRED = static_cast<std::int32_t>(0x8007000CU);
inline constexpr std::int32_t DIERR_INPUTLOST = static_cast<std::int32_t>(0x8007001EU);
// What DirectInput gives for misuse: a wrong parameter, a device name it
// does not know, a data format changed while acquired.
inline constexpr std::int32_t DIERR_INVALIDPARAM = static_cast<std::int32_t>(0x80070057U);
inline constexpr std::int32_t DIERR_DEVICENOTREG = static_cast<std::int32_t>(0x80040154U);
inline constexpr std::int32_t DIERR_ACQUIRED = static_cast<std::int32_t>(0x800700AAU);

// --- Direct3D constants ----------------------------------------------------
inline constexpr std::int32_t D3DADAPTER_DEFAULT = 0;
inline constexpr std::int32_t D3DDEVTYPE_HAL = 1;
inline constexpr std::int32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 32;

inline constexpr std::int32_t D3DFMT_UNKNOWN = 0;
inline constexpr std::int32_t D3DFMT_A8R8G8B8 = 21;
inline constexpr std::int32_t D3DFMT_R5G6B5 = 23;
inline constexpr std::int32_t D3DMULTISAMPLE_NONE = 0;
inline constexpr std::int32_t D3DSWAPEFFECT_FLIP = 2;
// The present parameters' refresh rate and interval: the program leaves both
// at these defaults, 0, as it leaves every field it does not set.
inline constexpr std::int32_t D3DPRESENT_RATE_DEFAULT = 0;
inline constexpr std::int32_t D3DPRESENT_INTERVAL_DEFAULT = 0;

inline constexpr std::int32_t D3DRS_CULLMODE = 22;
inline constexpr std::int32_t D3DRS_SRCBLEND = 19;
inline constexpr std::int32_t D3DRS_DESTBLEND = 20;
inline constexpr std::int32_t D3DRS_ALPHABLENDENABLE = 27;
inline constexpr std::int32_t D3DBLEND_ZERO = 1;
inline constexpr std::int32_t D3DBLEND_ONE = 2;
inline constexpr std::int32_t D3DBLEND_SRCALPHA = 5;
inline constexpr std::int32_t D3DBLEND_INVSRCALPHA = 6;
inline constexpr std::int32_t D3DCULL_NONE = 1;
inline constexpr std::int32_t D3DCULL_CW = 2;
inline constexpr std::int32_t D3DCULL_CCW = 3;

inline constexpr std::int32_t D3DCLEAR_TARGET = 1;
inline constexpr std::int32_t D3DPT_TRIANGLELIST = 4;
inline constexpr std::int32_t D3DPT_TRIANGLESTRIP = 5;

inline constexpr std::int32_t D3DFVF_XYZRHW = 0x004;
inline constexpr std::int32_t D3DFVF_DIFFUSE = 0x040;
inline constexpr std::int32_t D3DFVF_SPECULAR = 0x080;
inline constexpr std::int32_t D3DFVF_TEX1 = 0x100;

inline constexpr std::int32_t D3DPOOL_DEFAULT = 0;
inline constexpr std::int32_t D3DPOOL_MANAGED = 1;
inline constexpr std::int32_t D3DX_DEFAULT = -1;
inline constexpr std::int32_t D3DX_FILTER_NONE = 1;
inline constexpr std::int32_t D3DX_FILTER_POINT = 2;

// --- DirectInput constants -------------------------------------------------
inline constexpr std::int32_t DIFORMAT_KEYBOARD = 1;
inline constexpr std::int32_t DIFORMAT_MOUSE = 2;
inline constexpr std::int32_t DISCL_EXCLUSIVE = 1;
inline constexpr std::int32_t DISCL_NONEXCLUSIVE = 2;
inline constexpr std::int32_t DISCL_FOREGROUND = 4;
inline constexpr std::int32_t DISCL_BACKGROUND = 8;

inline constexpr std::string_view GUID_SysKeyboard = "GUID_SysKeyboard";
inline constexpr std::string_view GUID_SysMouse = "GUID_SysMouse";

// --- Records ---------------------------------------------------------------
struct D3DPRESENT_PARAMETERS {
  std::int32_t BackBufferWidth = 0;
  std::int32_t BackBufferHeight = 0;
  std::int32_t BackBufferFormat = 0;
  std::int32_t BackBufferCount = 0;
  std::int32_t MultiSampleType = 0;
  std::int32_t SwapEffect = 0;
  WindowHandle hDeviceWindow = 0;
  std::int32_t Windowed = 0;
  std::int32_t EnableAutoDepthStencil = 0;
  std::int32_t AutoDepthStencilFormat = 0;
  std::int32_t Flags = 0;
  std::int32_t FullScreen_RefreshRateInHz = 0;
  std::int32_t FullScreen_PresentationInterval = 0;
};

struct D3DRECT {
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
};

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

struct D3DXIMAGE_INFO {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Depth = 0;
  std::int32_t MipLevels = 0;
  std::int32_t Format = 0;
};

struct PALETTEENTRY {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
};

struct DIKEYBOARDSTATE {
  std::array<std::uint8_t, 256> key{};
};

struct DIMOUSESTATE {
  std::int32_t lX = 0;
  std::int32_t lY = 0;
  std::int32_t lZ = 0;
  std::array<std::uint8_t, 4> buttons{};
};

// --- Interfaces --------------------------------------------------------------
// Platform objects are reference-counted: a std::shared_ptr is one reference,
// and setting it to nullptr releases it.

class Direct3DBaseTexture8 {
 public:
  virtual ~Direct3DBaseTexture8() = default;
};

class Direct3DTexture8 : public Direct3DBaseTexture8 {};

class Direct3DDevice8 {
 public:
  virtual ~Direct3DDevice8() = default;

  virtual void SetVertexShader(std::int32_t handle) = 0;
  virtual void SetRenderState(std::int32_t state, std::int32_t value) = 0;
  virtual void Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color,
                     float z, std::int32_t stencil) = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  virtual void SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture) = 0;
  // Vertices are read from the caller's memory in the current vertex format.
  virtual void DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount,
                               const void* vertexStreamZeroData, std::int32_t vertexStreamZeroStride) = 0;
  // Returns the previous visibility; no status, never throws.
  virtual std::int32_t ShowCursor(std::int32_t show) = 0;
  virtual void Present(const RECT* sourceRect, const RECT* destRect, WindowHandle destWindowOverride,
                       const void* dirtyRegion) = 0;
};

class Direct3D8 {
 public:
  virtual ~Direct3D8() = default;
  virtual std::shared_ptr<Direct3DDevice8> CreateDevice(std::int32_t adapter, std::int32_t deviceType,
                                                        WindowHandle focusWindow, std::int32_t behaviorFlags,
                                                        D3DPRESENT_PARAMETERS& presentationParameters) = 0;
};

class D3DX8 {
 public:
  virtual ~D3DX8() = default;
  virtual std::shared_ptr<Direct3DTexture8> CreateTextureFromFile(const std::shared_ptr<Direct3DDevice8>& device,
                                                                  std::string_view srcFile) = 0;
  virtual std::shared_ptr<Direct3DTexture8> CreateTextureFromFileEx(
      const std::shared_ptr<Direct3DDevice8>& device, std::string_view srcFile, std::int32_t width,
      std::int32_t height, std::int32_t mipLevels, std::int32_t usage, std::int32_t format, std::int32_t pool,
      std::int32_t filter, std::int32_t mipFilter, std::uint32_t colorKey, D3DXIMAGE_INFO* srcInfo,
      PALETTEENTRY* palette) = 0;
};

class DirectInputDevice8 {
 public:
  virtual ~DirectInputDevice8() = default;
  virtual void SetCommonDataFormat(std::int32_t format) = 0;
  virtual void SetCooperativeLevel(WindowHandle window, std::int32_t flags) = 0;
  virtual void Acquire() = 0;
  virtual void Unacquire() = 0;
  virtual void GetDeviceStateKeyboard(DIKEYBOARDSTATE& state) = 0;
  virtual void GetDeviceStateMouse(DIMOUSESTATE& state) = 0;
};

class DirectInput8 {
 public:
  virtual ~DirectInput8() = default;
  virtual std::shared_ptr<DirectInputDevice8> CreateDevice(std::string_view guid) = 0;
};

class DirectX8 {
 public:
  virtual ~DirectX8() = default;
  virtual std::shared_ptr<Direct3D8> Direct3DCreate() = 0;
  virtual std::shared_ptr<DirectInput8> DirectInputCreate() = 0;
};

}  // namespace vintrel

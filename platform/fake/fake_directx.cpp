/*
 * Stands in for DirectX in tests: objects draw nothing, but write each call to the log of a shared
 * FakeWorld and keep there the state a test can look at. Control starts at FakeDirectX8, which
 * makes the Direct3D and input objects, and these make the devices; FakeD3DX8 makes textures
 * separately. Operations that can fail log themselves first, and a failure planned in the log
 * throws at that point, before any state changes. Input readings and the set of existing files
 * come from the world. The world must outlive every object made here, because destructors still
 * write to its log.
 */
#include "platform/fake/fake_directx.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/conversions.h"
#include "platform/error.h"

namespace vintrel::fake {
namespace {

// %g gives six significant digits and drops trailing zeros, so 0.5 logs as "0.5" and 640.0 as
// "640".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Releases are logged: the program's tear-down order is part of its contract.
class Logged {
 public:
  // The name is the prefix of this object's log entries, so it is also what a test passes to the
  // log's Fail, as in "Device.Present".
  Logged(FakeWorld& world, std::string name) : world_(world), name_(std::move(name)) {}
  Logged(const Logged&) = delete;
  Logged& operator=(const Logged&) = delete;
  // Runs when the last shared_ptr goes, so the entry marks the real end of the object and not each
  // dropped reference. It uses Note because a planned failure thrown from a destructor would end
  // the process.
  ~Logged() { world_.log.Note(name_ + ".Release"); }

 protected:
  // May throw the failure a test planned. Callers place it ahead of their state changes, so a
  // failed operation leaves the state as it was.
  void Call(std::string_view operation, std::string_view arguments = {}) {
    world_.log.Call(name_, operation, arguments);
  }
  FakeWorld& world_;
  std::string name_;
};

class FakeTexture final : public Direct3DTexture8, Logged {
 public:
  // The base is built first and takes a copy of the name, so moving it into the member afterwards
  // is fine.
  FakeTexture(FakeWorld& world, std::string name) : Logged(world, "Texture " + name), fileName_(std::move(name)) {}
  [[nodiscard]] const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

// The device checks that scenes are properly paired: drawing or ending outside a scene, or
// beginning one inside another, throws D3DERR_INVALIDCALL. The call is in the log by then.
class FakeDevice final : public Direct3DDevice8, Logged {
 public:
  explicit FakeDevice(FakeWorld& world) : Logged(world, "Device") {}

  void SetVertexShader(std::int32_t handle) override {
    Call("SetVertexShader", CStr(handle));
    world_.vertexShader = handle;
  }
  void SetRenderState(std::int32_t state, std::int32_t value) override {
    Call("SetRenderState", CStr(state) + ", " + CStr(value));
    world_.renderStates[state] = value;
  }
  void Clear(std::int32_t count, const D3DRECT* rects, std::int32_t flags, std::uint32_t color, float z,
             std::int32_t stencil) override {
    Call("Clear", CStr(count) + ", " + (rects ? "rects" : "null") + ", " + CStr(flags) + ", " + Hex(color) + ", " +
                      Number(z) + ", " + CStr(stencil));
  }
  void BeginScene() override {
    Call("BeginScene");
    if (inScene_) {
      throw Error(D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL");
    }
    // Reached only when the call succeeded. After a planned BeginScene failure the device is still
    // outside a scene, so a following EndScene throws as well.
    inScene_ = true;
  }
  void EndScene() override {
    Call("EndScene");
    if (!inScene_) {
      throw Error(D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL");
    }
    inScene_ = false;
  }
  void SetTexture(std::int32_t stage, const std::shared_ptr<Direct3DBaseTexture8>& texture) override {
    const std::string name = TextureName(texture.get());
    Call("SetTexture", CStr(stage) + ", " + name);
    // Only the name is kept, not a reference, so binding a texture does not delay its release
    // entry.
    world_.boundTexture = name;
  }
  void DrawPrimitiveUP(std::int32_t primitiveType, std::int32_t primitiveCount, const void* vertices,
                       std::int32_t stride) override {
    // Vertices in the program's format: position, rhw, two colours, u, v.
    std::string corners;
    const auto* bytes = static_cast<const unsigned char*>(vertices);
    // A strip of n triangles has n + 2 corners, so a quad drawn as 2 triangles logs 4. The
    // caller's memory must hold that many vertices.
    for (std::int32_t v = 0; v < primitiveCount + 2 && bytes != nullptr; ++v) {
      float field[8];
      // Copying the bytes avoids any demand on the alignment of the caller's memory. Each vertex
      // is read as 32 bytes, whatever the stride.
      std::memcpy(field, bytes + static_cast<std::ptrdiff_t>(v) * stride, sizeof field);
      // Logs x, y and then u, v of each corner. Fields 2 to 5, which hold z, rhw and the two
      // colours, are left out, so a test can't see them in the entry.
      corners += (v == 0 ? "" : " ") + Number(field[0]) + "," + Number(field[1]) + " " + Number(field[6]) + "," +
                 Number(field[7]);
    }
    Call("DrawPrimitiveUP", CStr(primitiveType) + ", " + CStr(primitiveCount) + ", [" + corners + "], " + CStr(stride));
    if (!inScene_) {
      throw Error(D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL");
    }
  }
  std::int32_t ShowCursor(std::int32_t show) override {
    world_.log.Note("Device.ShowCursor(" + CStr(show) + ")");  // has no status: never fails
    // The old visibility must be read before the next line overwrites it: 1 for shown, 0 for
    // hidden.
    const std::int32_t previous = world_.cursorHidden ? 0 : 1;
    world_.cursorHidden = show == 0;
    return previous;
  }
  void Present(const RECT* source, const RECT* destination, WindowHandle window, const void* dirty) override {
    Call("Present", std::string(source ? "rect" : "null") + ", " + (destination ? "rect" : "null") + ", " +
                        std::to_string(window) + ", " + (dirty ? "region" : "null"));
    // Counts successful presents only, since a planned failure has thrown by now.
    ++world_.framesPresented;
  }

 private:
  bool inScene_ = false;
};

class FakeDirect3D8 final : public Direct3D8, Logged {
 public:
  explicit FakeDirect3D8(FakeWorld& world) : Logged(world, "Direct3D8") {}
  std::shared_ptr<Direct3DDevice8> CreateDevice(std::int32_t adapter, std::int32_t deviceType, WindowHandle focus,
                                                std::int32_t behavior, D3DPRESENT_PARAMETERS& p) override {
    // Every field of the parameters goes into one entry, so a change to any of them shows up in a
    // test. The record itself is not altered.
    Call("CreateDevice", CStr(adapter) + ", " + CStr(deviceType) + ", " + std::to_string(focus) + ", " +
                             CStr(behavior) + ", {" + CStr(p.BackBufferWidth) + "x" + CStr(p.BackBufferHeight) +
                             " format " + CStr(p.BackBufferFormat) + " buffers " + CStr(p.BackBufferCount) +
                             " multisample " + CStr(p.MultiSampleType) + " swap " + CStr(p.SwapEffect) +
                             " window " + std::to_string(p.hDeviceWindow) + " windowed " + CStr(p.Windowed) +
                             " depth " + CStr(p.EnableAutoDepthStencil) + "/" + CStr(p.AutoDepthStencilFormat) +
                             " flags " + CStr(p.Flags) + " rate " + CStr(p.FullScreen_RefreshRateInHz) +
                             " interval " + CStr(p.FullScreen_PresentationInterval) + "}");
    return std::make_shared<FakeDevice>(world_);
  }
};

// One class plays both keyboard and mouse; keyboard_ tells which kind of reading it may give.
// Reading needs a successful Acquire first.
class FakeInputDevice final : public DirectInputDevice8, Logged {
 public:
  FakeInputDevice(FakeWorld& world, std::string name, bool keyboard)
      : Logged(world, std::move(name)), keyboard_(keyboard) {}

  void SetCommonDataFormat(std::int32_t format) override { Call("SetCommonDataFormat", CStr(format)); }
  void SetCooperativeLevel(WindowHandle window, std::int32_t flags) override {
    Call("SetCooperativeLevel", std::to_string(window) + ", " + CStr(flags));
  }
  void Acquire() override {
    Call("Acquire");
    // Not reached when Acquire is made to fail, so a device that was not acquired stays unreadable
    // and the next reading throws DIERR_NOTACQUIRED.
    acquired_ = true;
  }
  void Unacquire() override {
    Call("Unacquire");
    acquired_ = false;
  }
  void GetDeviceStateKeyboard(DIKEYBOARDSTATE& state) override {
    Call("GetDeviceStateKeyboard");
    ThrowUnlessReadable(true);
    // With no reading queued the caller gets an all-zero state, meaning no key is down. Otherwise
    // each successful call uses up one reading, and a call that throws uses up none.
    state = DIKEYBOARDSTATE{};
    if (!world_.keyboardReadings.empty()) {
      state = world_.keyboardReadings.front();
      world_.keyboardReadings.pop_front();
    }
  }
  void GetDeviceStateMouse(DIMOUSESTATE& state) override {
    Call("GetDeviceStateMouse");
    ThrowUnlessReadable(false);
    // Works as for the keyboard: an empty queue means no movement and no buttons.
    state = DIMOUSESTATE{};
    if (!world_.mouseReadings.empty()) {
      state = world_.mouseReadings.front();
      world_.mouseReadings.pop_front();
    }
  }

 private:
  void ThrowUnlessReadable(bool asKeyboard) const {
    // Acquisition is checked before the kind, so an unacquired device asked for the wrong kind
    // reports DIERR_NOTACQUIRED.
    if (!acquired_) {
      throw Error(DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED");
    }
    if (asKeyboard != keyboard_) {
      throw Error(DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM");
    }
  }
  bool keyboard_;
  bool acquired_ = false;
};

class FakeDirectInput8 final : public DirectInput8, Logged {
 public:
  explicit FakeDirectInput8(FakeWorld& world) : Logged(world, "DirectInput8") {}
  std::shared_ptr<DirectInputDevice8> CreateDevice(std::string_view guid) override {
    Call("CreateDevice", guid);
    const bool keyboard = guid == GUID_SysKeyboard;
    // Any name but the two known ones is refused, after the attempt has been logged.
    if (!keyboard && guid != GUID_SysMouse) {
      throw Error(DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG");
    }
    return std::make_shared<FakeInputDevice>(world_, keyboard ? "Keyboard" : "Mouse", keyboard);
  }
};

class FakeDirectX8 final : public DirectX8, Logged {
 public:
  explicit FakeDirectX8(FakeWorld& world) : Logged(world, "DirectX8") {}
  std::shared_ptr<Direct3D8> Direct3DCreate() override {
    Call("Direct3DCreate");
    return std::make_shared<FakeDirect3D8>(world_);
  }
  std::shared_ptr<DirectInput8> DirectInputCreate() override {
    Call("DirectInputCreate");
    return std::make_shared<FakeDirectInput8>(world_);
  }
};

class FakeD3DX8 final : public D3DX8, Logged {
 public:
  explicit FakeD3DX8(FakeWorld& world) : Logged(world, "D3DX8") {}

  std::shared_ptr<Direct3DTexture8> CreateTextureFromFile(const std::shared_ptr<Direct3DDevice8>& device,
                                                          std::string_view file) override {
    Call("CreateTextureFromFile", std::string(device ? "Device" : "null") + ", " + std::string(file));
    return Open(file);
  }
  std::shared_ptr<Direct3DTexture8> CreateTextureFromFileEx(const std::shared_ptr<Direct3DDevice8>& device,
                                                            std::string_view file, std::int32_t width,
                                                            std::int32_t height, std::int32_t mipLevels,
                                                            std::int32_t usage, std::int32_t format,
                                                            std::int32_t pool, std::int32_t filter,
                                                            std::int32_t mipFilter, std::uint32_t colorKey,
                                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette) override {
    Call("CreateTextureFromFileEx", std::string(device ? "Device" : "null") + ", " + std::string(file) + ", " +
                                        CStr(width) + ", " + CStr(height) + ", " + CStr(mipLevels) + ", " +
                                        CStr(usage) + ", " + CStr(format) + ", " + CStr(pool) + ", " +
                                        CStr(filter) + ", " + CStr(mipFilter) + ", " + Hex(colorKey) + ", " +
                                        (info ? "info" : "null") + ", " + (palette ? "palette" : "null"));
    // The size, format and filter values are only logged. The info and palette records are not
    // filled in, even when given.
    return Open(file);
  }

 private:
  std::shared_ptr<Direct3DTexture8> Open(std::string_view file) {
    // The whole path must be in the world's file set, exactly as the program wrote it.
    if (!world_.files.contains(file)) {
      throw Error(FILE_NOT_FOUND_STATUS, "The picture file " + std::string(file) + " could not be opened.");
    }
    // The texture is named by what follows the last backslash, so "art\flake.bmp" logs its release
    // as "Texture flake.bmp.Release". A path without one is used whole.
    const auto separator = file.find_last_of('\\');
    return std::make_shared<FakeTexture>(world_,
                                         std::string(separator == std::string_view::npos ? file : file.substr(separator + 1)));
  }
};

}  // namespace

std::shared_ptr<DirectX8> NewFakeDirectX8(FakeWorld& world) { return std::make_shared<FakeDirectX8>(world); }
std::shared_ptr<D3DX8> NewFakeD3DX8(FakeWorld& world) { return std::make_shared<FakeD3DX8>(world); }

std::string TextureName(const Direct3DBaseTexture8* texture) {
  // The cast gives null both for a null texture and for one of another class; the next line tells
  // them apart as "null" and "texture".
  const auto* fake = dynamic_cast<const FakeTexture*>(texture);
  return fake ? fake->FileName() : (texture ? "texture" : "null");
}

DIKEYBOARDSTATE KeysDown(std::initializer_list<int> keys) {
  DIKEYBOARDSTATE state{};
  for (const int key : keys) {
    // The high bit marks a key as down in DirectInput's keyboard state. A code outside 0..255,
    // negative ones included, makes at() throw std::out_of_range.
    state.key.at(static_cast<std::size_t>(key)) = 0x80;
  }
  return state;
}

// Builds one mouse reading for the queue; the buttons other than the first stay up.
DIMOUSESTATE Movement(std::int32_t x, std::int32_t y, std::int32_t wheel, std::uint8_t button0) {
  DIMOUSESTATE state{};
  state.lX = x;
  state.lY = y;
  state.lZ = wheel;
  state.buttons[0] = button0;
  return state;
}

}  // namespace vintrel::fake

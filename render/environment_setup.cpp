// Display and input set-up: the DirectX objects, keyboard and pointer, the
// full-screen 640 x 480 16-bit display with alpha blending, both textures,
// the flake scatter and the backdrop quad.

#include <string>

#include "platform/conversions.h"
#include "platform/error.h"
#include "saver/frm_main.h"

namespace vintrel {
namespace {

constexpr std::int32_t kScreenWidth = 640;
constexpr std::int32_t kScreenHeight = 480;
constexpr std::int32_t kFlakeTextureSize = 2;
// Opaque pure red in the flake picture is transparent.
constexpr std::uint32_t kFlakeColorKey = 0xFFFF0000U;

}  // namespace

Boolean frmMain::InitialiseEnvironment() {
  Boolean result = False;
  try {
    oDirectX = runtime_.NewDirectX8();
    oDirect3D = oDirectX->Direct3DCreate();
    oD3DX = runtime_.NewD3DX8();
    oDirectInput = oDirectX->DirectInputCreate();
    oKeyboard = oDirectInput->CreateDevice(GUID_SysKeyboard);
    oMouse = oDirectInput->CreateDevice(GUID_SysMouse);

    const WindowHandle window = runtime_.hWnd(*this);
    oKeyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD);
    oKeyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    oKeyboard->Acquire();
    oMouse->SetCommonDataFormat(DIFORMAT_MOUSE);
    oMouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    oMouse->Acquire();

    D3DPRESENT_PARAMETERS presentParameters{};
    presentParameters.BackBufferWidth = kScreenWidth;
    presentParameters.BackBufferHeight = kScreenHeight;
    presentParameters.BackBufferFormat = D3DFMT_R5G6B5;
    presentParameters.BackBufferCount = 1;
    presentParameters.SwapEffect = D3DSWAPEFFECT_FLIP;
    oDevice = oDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, presentParameters);

    oDevice->SetVertexShader(FVF_TLVERTEX);
    oDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    oDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    oDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, True);

    // The folder string is used as the runtime gives it, separator and all.
    oBackdropTexture = oD3DX->CreateTextureFromFile(oDevice, runtime_.AppPath() + "\\vintrel.bmp");
    oFlakeTexture = oD3DX->CreateTextureFromFileEx(
        oDevice, runtime_.AppPath() + "\\flake.bmp", kFlakeTextureSize, kFlakeTextureSize, D3DX_DEFAULT, 0,
        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, kFlakeColorKey, nullptr, nullptr);

    ScatterFlakes();

    if (CreateBackdropVertices() != 0) {
      result = True;
    }
  } catch (const Error& error) {
    runtime_.MsgBox("Error Number Returned: " + CStr(error.Number()) + " Error Message: " + error.Description());
    return False;
  }
  return result;
}

}  // namespace vintrel

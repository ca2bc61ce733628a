#pragma once
// The program's present parameters as Direct3D 8 takes them, and what
// Direct3D filled in, back.

#include "platform/directx.h"

struct _D3DPRESENT_PARAMETERS_;

namespace vintrel::windows_backend {

void ToNative(const D3DPRESENT_PARAMETERS& parameters, _D3DPRESENT_PARAMETERS_& native);

// Direct3D may fill in what was left to it (a back-buffer count of 0, ...).
void CopyBack(const _D3DPRESENT_PARAMETERS_& native, D3DPRESENT_PARAMETERS& parameters);

}  // namespace vintrel::windows_backend

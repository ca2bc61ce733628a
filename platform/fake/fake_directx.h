#pragma once
// DirectX 8 in the test backend: objects that record every call in the
// world's log and fail when a test says so. They keep no references to one
// another, so every release shows in the log when the program lets go.

#include <memory>

#include "platform/directx.h"
#include "platform/fake/fake_world.h"

namespace vintrel::fake {

std::shared_ptr<DirectX8> NewFakeDirectX8(FakeWorld& world);
std::shared_ptr<D3DX8> NewFakeD3DX8(FakeWorld& world);

// The name the log uses for a texture (the picture file's name), or "null".
std::string TextureName(const Direct3DBaseTexture8* texture);

}  // namespace vintrel::fake

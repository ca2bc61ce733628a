#pragma once
// Direct3D 8's failure statuses by name and meaning. The platform's own
// tables (dxerr8, the system's messages) know none of them, so a message
// box would otherwise say "Unknown error 0x8876086A" for a display mode the
// device can't have.

#include <cstdint>
#include <optional>
#include <string>

namespace vintrel::windows_backend {

// "What it means (D3DERR_NAME)", or nothing for a status that is not
// Direct3D 8's.
[[nodiscard]] std::optional<std::string> Direct3DStatusDescription(std::int32_t status);

}  // namespace vintrel::windows_backend

#pragma once
// Failure statuses of Win32, COM and DirectX raised as the program's errors.

#include <cstdint>
#include <string>

namespace vintrel::windows_backend {

// The platform's description of a status: Direct3D's (direct3d_statuses.h),
// DirectX's own text where it has one, otherwise the system's message text.
std::string DescribeStatus(std::int32_t status);

// Throws vintrel::Error(status, description) when the status is a failure.
void ThrowIfFailed(std::int32_t status);

// Throws vintrel::Error for a status with a description of the caller's.
[[noreturn]] void ThrowStatus(std::int32_t status, const std::string& description);

// The status of the calling thread's last Win32 error, as an HRESULT.
std::int32_t LastErrorStatus();

}  // namespace vintrel::windows_backend

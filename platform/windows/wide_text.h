#pragma once
// The program's texts are UTF-8; Win32's W functions take UTF-16.

#include <string>
#include <string_view>

namespace vintrel::windows_backend {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace vintrel::windows_backend

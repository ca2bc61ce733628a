/*
 * Turns HRESULT status codes into readable text and into thrown errors. DescribeStatus asks one
 * source after another until one knows the code, and ThrowIfFailed throws with that text.
 */
#include "platform/windows/status.h"

#include "platform/error.h"
#include "platform/windows/direct3d_statuses.h"
#include "platform/windows/wide_text.h"

#include <windows.h>
#include <dxerr8.h>

namespace vintrel::windows_backend {
namespace {

std::string SystemMessage(std::int32_t status) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(status), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&buffer),
      0, nullptr);
  std::wstring text;
  if (length != 0 && buffer != nullptr) {
    text.assign(buffer, length);
  }
  // The system allocated the buffer, so it is freed here once copied. After a failure it is still
  // null, which LocalFree accepts.
  LocalFree(buffer);
  // System messages end in a line break, which would spoil a text shown inline.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return Utf8FromWide(text);
}

std::string Hexadecimal(std::int32_t status) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x00000000";
  auto value = static_cast<std::uint32_t>(status);
  for (std::size_t i = 0; i < 8; ++i) {
    // Fills from the right: the lowest digit goes to position 9, the highest to position 2, just
    // after "0x".
    text[9 - i] = kDigits[value & 0xFU];
    value >>= 4U;
  }
  return text;
}

}  // namespace

std::string DescribeStatus(std::int32_t status) {
  if (std::optional<std::string> direct3d = Direct3DStatusDescription(status)) {
    return *direct3d;
  }
  const char* description = DXGetErrorDescription8A(static_cast<HRESULT>(status));
  std::string text = description != nullptr ? description : "";
  // dxerr8 answers "n/a" for statuses it does not know.
  if (text.empty() || text == "n/a") {
    text = SystemMessage(status);
  }
  if (text.empty()) {
    text = "Unknown error " + Hexadecimal(status);
  }
  return text;
}

void ThrowIfFailed(std::int32_t status) {
  // Failures have the top bit set and so are negative; success codes such as S_FALSE (1) pass.
  if (status < 0) {
    ThrowStatus(status, DescribeStatus(status));
  }
}

void ThrowStatus(std::int32_t status, const std::string& description) { throw Error(status, description); }

std::int32_t LastErrorStatus() {
  const DWORD error = GetLastError();
  // An error of 0 would become a success status that ThrowIfFailed lets pass, so a general failure
  // replaces it. Error 5 becomes 0x80070005.
  return static_cast<std::int32_t>(HRESULT_FROM_WIN32(error == 0 ? ERROR_GEN_FAILURE : error));
}

}  // namespace vintrel::windows_backend

/*
 * Converts text between UTF-8 and UTF-16 with two Win32 calls each way: the first measures, the
 * second writes.
 */
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace vintrel::windows_backend {

std::wstring WideFromUtf8(std::string_view text) {
  // The Win32 call treats a length of 0 as an error, so empty text returns early.
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  // With an explicit length no terminator is counted, so the result has exactly the converted
  // size.
  const int narrowLength = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), narrowLength, nullptr, nullptr);
  return narrow;
}

}  // namespace vintrel::windows_backend

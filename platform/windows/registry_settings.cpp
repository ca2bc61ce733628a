/*
 * Reads and writes one text value per call under a per-user registry key, converting between the
 * program's UTF-8 and the registry's UTF-16. Both directions check the names before touching the
 * registry, build the same path, open the key for just that call and let RegistryKey close it on
 * every way out. An absent value comes back as no value, while other registry failures are raised
 * with the path and the system's description.
 */
#include "platform/windows/registry_settings.h"

#include <algorithm>
#include <vector>

#include "platform/error.h"
#include "platform/setting_names.h"
#include "platform/windows/status.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  // Closing here covers the early returns and the raised errors alike; a key that was never opened
  // stays null and is left alone.
  ~RegistryKey() {
    if (key_ != nullptr) {
      RegCloseKey(key_);
    }
  }
  HKEY* Receive() { return &key_; }
  [[nodiscard]] HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::wstring SectionPath(std::string_view application, std::string_view section) {
  return L"Software\\" + WideFromUtf8(application) + L"\\" + WideFromUtf8(section);
}

[[noreturn]] void RaiseRegistryError(LONG error, std::string_view what, const std::wstring& path) {
  // The Win32 code becomes an HRESULT because DescribeStatus takes one: 5 becomes 0x80070005.
  const auto status = static_cast<std::int32_t>(HRESULT_FROM_WIN32(static_cast<DWORD>(error)));
  throw RuntimeError(kErrPathFileAccess, "can't " + std::string(what) + " HKEY_CURRENT_USER\\" +
                                             Utf8FromWide(path) + ": " + DescribeStatus(status));
}

}  // namespace

std::optional<std::string> ReadSetting(std::string_view application, std::string_view section,
                                       std::string_view key) {
  CheckSettingsApplication(application);
  if (!IsStorableSection(section) || !IsStorableKey(key)) {
    return std::nullopt;  // nothing can have been stored there
  }
  RegistryKey sectionKey;
  const std::wstring path = SectionPath(application, section);
  LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, sectionKey.Receive());
  if (result == ERROR_FILE_NOT_FOUND) {
    return std::nullopt;
  }
  if (result != ERROR_SUCCESS) {
    RaiseRegistryError(result, "open", path);
  }
  const std::wstring name = WideFromUtf8(key);
  std::vector<BYTE> data(256);
  DWORD type = 0;
  for (;;) {
    auto size = static_cast<DWORD>(data.size());
    result = RegQueryValueExW(sectionKey.Get(), name.c_str(), nullptr, &type, data.data(), &size);
    // The call has put the needed byte count in size, so 600 bytes make a buffer of 602 and the
    // query runs again. It is a loop because the value may grow between two queries.
    if (result == ERROR_MORE_DATA) {
      data.resize(size + sizeof(wchar_t));
      continue;
    }
    if (result == ERROR_FILE_NOT_FOUND) {
      return std::nullopt;
    }
    if (result != ERROR_SUCCESS) {
      RaiseRegistryError(result, "read a setting of", path);
    }
    data.resize(size);
    break;
  }
  // Only texts are settings; a value of another type reads as absent.
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    return std::nullopt;
  }
  // Whole UTF-16 units only: 7 stored bytes give 3 characters, and the odd byte is dropped.
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::copy_n(data.data(), text.size() * sizeof(wchar_t), reinterpret_cast<BYTE*>(text.data()));
  // The stored terminator (if the writer gave one) is not part of the text.
  while (!text.empty() && text.back() == L'\0') {
    text.pop_back();
  }
  return Utf8FromWide(text);
}

void WriteSetting(std::string_view application, std::string_view section, std::string_view key,
                  std::string_view value) {
  CheckStorable(application, section, key, value);
  RegistryKey sectionKey;
  const std::wstring path = SectionPath(application, section);
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_SET_VALUE, nullptr, sectionKey.Receive(), nullptr);
  if (result != ERROR_SUCCESS) {
    RaiseRegistryError(result, "create", path);
  }
  const std::wstring name = WideFromUtf8(key);
  const std::wstring text = WideFromUtf8(value);
  // The size is in bytes and includes the terminator: "abc" takes (3 + 1) * 2 = 8, an empty text
  // 2.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  result = RegSetValueExW(sectionKey.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          bytes);
  if (result != ERROR_SUCCESS) {
    RaiseRegistryError(result, "save a setting in", path);
  }
}

}  // namespace vintrel::windows_backend

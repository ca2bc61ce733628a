// The registry as the settings store: texts come back exactly as saved.
#include "groups.h"
#include "platform/windows/registry_settings.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_runtime.h"

#include <windows.h>

namespace vintrel::windows_checks {
namespace {

void RemoveApplication(const std::string& application) {
  const std::wstring path = L"Software\\" + windows_backend::WideFromUtf8(application);
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
}

}  // namespace

void CheckSettings(Findings& check, const Arguments&) {
  using namespace windows_backend;
  const std::string application = "vintrel-checks-" + std::to_string(GetCurrentProcessId());
  const std::string section = "Settings";
  const std::string key = "Number of Snowflakes";
  RemoveApplication(application);
  WindowsRuntime runtime(ProjectDescription{"checks"}, GetModuleHandleW(nullptr));

  check.Equal(runtime.GetSetting(application, section, key, "100"), std::string("100"),
              "absent application gives the default");

  const std::string kValues[] = {
      "500",
      "",                                        // an empty text is a stored text, not an absent one
      " ",
      "  12  ",
      "2.5",
      "abc",
      "Schnee \xE2\x9D\x84 \xC3\xA4\xC3\xB6\xC3\xBC",  // non-ASCII: UTF-8 in, UTF-16 in the registry
      "\xF0\x9F\x98\x80",                          // outside the basic plane: a surrogate pair
      std::string(5000, '7'),                      // longer than a first read's buffer
  };
  for (const std::string& value : kValues) {
    runtime.SaveSetting(application, section, key, value);
    check.Equal(runtime.GetSetting(application, section, key, "100"), value, "round trip of \"" + value + "\"");
  }

  // Stored as UTF-16 text, so other programs (and reg.exe) read the same.
  runtime.SaveSetting(application, section, key, "\xC3\xA4");
  wchar_t stored[8] = {};
  DWORD size = sizeof stored;
  DWORD type = 0;
  const std::wstring path = L"Software\\" + WideFromUtf8(application) + L"\\Settings";
  const LONG result = RegGetValueW(HKEY_CURRENT_USER, path.c_str(), L"Number of Snowflakes", RRF_RT_ANY, &type,
                                   stored, &size);
  check.Equal(result, static_cast<LONG>(ERROR_SUCCESS), "the value is in HKCU\\Software\\<application>\\Settings");
  check.Equal(type, static_cast<DWORD>(REG_SZ), "the value is a REG_SZ");
  check.Equal(std::wstring(stored), std::wstring(L"\u00E4"), "the value is UTF-16 text");

  // Another key, section or application is another setting.
  check.Equal(runtime.GetSetting(application, section, "Other key", "d"), std::string("d"), "absent key");
  check.Equal(runtime.GetSetting(application, "Other section", key, "d"), std::string("d"), "absent section");
  check.Equal(runtime.GetSetting(application + "-other", section, key, "d"), std::string("d"),
              "absent application");

  // A value that is not text (written by hand) reads as absent.
  HKEY sectionKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &sectionKey) == ERROR_SUCCESS) {
    const DWORD number = 300;
    RegSetValueExW(sectionKey, L"Number of Snowflakes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
    RegCloseKey(sectionKey);
  }
  check.Equal(runtime.GetSetting(application, section, key, "100"), std::string("100"),
              "a REG_DWORD value reads as absent");

  // A text written without its terminator still reads whole.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &sectionKey) == ERROR_SUCCESS) {
    const wchar_t unterminated[] = {L'4', L'2'};
    RegSetValueExW(sectionKey, L"Number of Snowflakes", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated),
                   sizeof unterminated);
    RegCloseKey(sectionKey);
  }
  check.Equal(runtime.GetSetting(application, section, key, "100"), std::string("42"),
              "a text stored without terminator");

  RemoveApplication(application);
}

}  // namespace vintrel::windows_checks

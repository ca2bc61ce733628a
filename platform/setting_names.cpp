/*
 * Tests names and values byte by byte and accepts or refuses each text whole, changing nothing.
 * Section and key names go through one shared name test and differ in the characters they refuse
 * and in the extra tests on a key's ends. A value has to pass only the UTF-8 scan, so an empty one
 * is storable. CheckStorable tests the application first and raises on a refusal, while the three
 * IsStorable functions just answer.
 */
#include "platform/setting_names.h"

#include <cstdint>
#include <string>

#include "platform/error.h"

namespace vintrel {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Well-formed UTF-8: no stray or overlong sequences, no surrogates, nothing
// beyond U+10FFFF, and no NUL.
bool IsUtf8WithoutNul(std::string_view text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead == 0) {
      return false;
    }
    if (lead < 0x80) {
      ++index;
      continue;
    }
    // `least` is the smallest code point that needs this many bytes, which exposes overlong forms:
    // C0 AF decodes to 0x2F, below 0x80, and is refused.
    std::size_t length = 0;
    std::uint32_t point = 0;
    std::uint32_t least = 0;
    if ((lead & 0xE0U) == 0xC0U) {
      length = 2, point = lead & 0x1FU, least = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
      length = 3, point = lead & 0x0FU, least = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
      length = 4, point = lead & 0x07U, least = 0x10000;
    } else {
      return false;
    }
    // This keeps text[index + k] in range below; index is less than the size here, so the
    // subtraction can't wrap.
    if (text.size() - index < length) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[index + k]);
      if ((next & 0xC0U) != 0x80U) {
        return false;
      }
      point = point << 6U | (next & 0x3FU);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    index += length;
  }
  return true;
}

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      return true;
    }
  }
  return false;
}

bool IsPlainName(std::string_view name, std::string_view refused) {
  // Bytes of multi-byte characters are all 0x80 or above, so the ASCII characters in `refused`
  // can't match inside one.
  return !name.empty() && IsUtf8WithoutNul(name) && !HasControlCharacter(name) &&
         name.find_first_of(refused) == std::string_view::npos;
}

}  // namespace

void CheckSettingsApplication(std::string_view application) {
  if (!IsPlainName(application, "/\\") || application == "." || application == "..") {
    throw RuntimeError(kErrInvalidProcedureCall,
                       "the application name " + Quoted(application) + " can't name a place for settings");
  }
}

bool IsStorableSection(std::string_view section) { return IsPlainName(section, "[]\\"); }

bool IsStorableKey(std::string_view key) {
  // The name test must come first: it refuses an empty key, for which front() and back() are
  // undefined.
  return IsPlainName(key, "[]\\=") && key.front() != '#' && key.front() != ' ' && key.back() != ' ';
}

bool IsStorableValue(std::string_view value) { return IsUtf8WithoutNul(value); }

void CheckStorable(std::string_view application, std::string_view section, std::string_view key,
                   std::string_view value) {
  CheckSettingsApplication(application);
  if (!IsStorableSection(section) || !IsStorableKey(key) || !IsStorableValue(value)) {
    throw RuntimeError(kErrInvalidProcedureCall, "can't store [" + std::string(section) + "] " + Quoted(key) +
                                                     " in the settings of " + Quoted(application));
  }
}

}  // namespace vintrel

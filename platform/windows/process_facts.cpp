/*
 * Splits command lines and paths by scanning for quotes, blanks and separators, and asks Windows
 * for the executable's path. The parsers touch only the text they are given and return a new
 * string; a path without a folder, or a failed query, gives an empty one.
 */
#include "platform/windows/process_facts.h"

#include <windows.h>

namespace vintrel::windows_backend {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::size_t LastSeparator(std::wstring_view path) { return path.find_last_of(L"\\/"); }

}  // namespace

std::wstring CommandTail(std::wstring_view commandLine) {
  std::size_t position = 0;
  if (!commandLine.empty() && commandLine.front() == L'"') {
    // A quoted name runs to the next quote, blanks included.
    const std::size_t closing = commandLine.find(L'"', 1);
    // Without a closing quote the whole line is the name and the tail is empty; otherwise the scan
    // resumes just behind the quote.
    position = closing == std::wstring_view::npos ? commandLine.size() : closing + 1;
  } else {
    while (position < commandLine.size() && !IsBlank(commandLine[position])) {
      ++position;
    }
  }
  while (position < commandLine.size() && IsBlank(commandLine[position])) {
    ++position;
  }
  return std::wstring(commandLine.substr(position));
}

std::wstring FolderOf(std::wstring_view path) {
  const std::size_t separator = LastSeparator(path);
  if (separator == std::wstring_view::npos) {
    return {};
  }
  // "C:\name" lives in the root, which keeps its separator.
  if (separator == 2 && path[1] == L':') {
    return std::wstring(path.substr(0, 3));
  }
  std::size_t end = separator;
  // Doubled separators go together: a\\b has its last one at 2 and ends at 1, which leaves "a".
  while (end > 0 && IsSeparator(path[end - 1])) {
    --end;
  }
  return std::wstring(path.substr(0, end));
}

std::wstring BaseNameOf(std::wstring_view path) {
  const std::size_t separator = LastSeparator(path);
  std::wstring_view name = separator == std::wstring_view::npos ? path : path.substr(separator + 1);
  // Only the last dot starts the extension, so "a.b.scr" gives "a.b".
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring_view::npos) {
    name = name.substr(0, dot);
  }
  return std::wstring(name);
}

std::wstring ExecutablePath() {
  // Paths may exceed MAX_PATH: grow until the name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return {};
    }
    // A truncated name fills the whole buffer and returns its size, so only a smaller length
    // proves that the path is complete.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace vintrel::windows_backend

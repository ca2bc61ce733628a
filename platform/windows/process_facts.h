#pragma once
// What a process knows of itself: its command line after the program's name
// and the folder and base name of its executable. The parsing is pure so that
// it can be checked on any path or command line.

#include <string>
#include <string_view>

namespace vintrel::windows_backend {

// The command line after the program's name, as the host passed it: the name
// (quoted or not) and the blanks after it are skipped, the rest is kept.
std::wstring CommandTail(std::wstring_view commandLine);

// The folder of a file path without a trailing separator; a root ("C:\",
// "\\server\share\") keeps its own.
std::wstring FolderOf(std::wstring_view path);

// The file name without folder and extension.
std::wstring BaseNameOf(std::wstring_view path);

// The running executable's full path.
std::wstring ExecutablePath();

}  // namespace vintrel::windows_backend

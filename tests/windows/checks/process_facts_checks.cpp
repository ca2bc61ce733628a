// The command line after the program's name, and the executable's folder and
// base name, as the screen-saver host and Windows hand them over.
#include "groups.h"
#include "platform/windows/process_facts.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_runtime.h"

#include <windows.h>

namespace vintrel::windows_checks {

void CheckProcessFacts(Findings& check, const Arguments& arguments) {
  using namespace windows_backend;

  struct TailCase {
    const wchar_t* CommandLine;
    const wchar_t* Tail;
  };
  const TailCase kTails[] = {
      {LR"("C:\Program Files\vintrel.scr" /s)", L"/s"},
      {LR"(C:\WINDOWS\vintrel.scr /c:1234)", L"/c:1234"},
      {LR"(C:\WINDOWS\VINTRE~1.SCR /p 4242)", L"/p 4242"},
      {LR"(vintrel.scr)", L""},
      {LR"("C:\a b\vintrel.scr")", L""},
      {LR"("C:\a b\vintrel.scr"/a)", L"/a"},                // no blank after the quote
      {L"vintrel.scr \t  /s  trailing  ", L"/s  trailing  "},  // inner and trailing blanks kept
      {L"vintrel.scr\t/S", L"/S"},
      {LR"("C:\unterminated quote /s)", L""},
      {L"", L""},
  };
  for (const TailCase& c : kTails) {
    check.Equal(CommandTail(c.CommandLine), std::wstring(c.Tail), "command tail of " + Utf8FromWide(c.CommandLine));
  }

  struct PathCase {
    const wchar_t* Path;
    const wchar_t* Folder;
    const wchar_t* BaseName;
  };
  const PathCase kPaths[] = {
      {LR"(C:\WINDOWS\system32\vintrel.scr)", LR"(C:\WINDOWS\system32)", L"vintrel"},
      {LR"(C:\vintrel.scr)", LR"(C:\)", L"vintrel"},  // a drive root keeps its separator
      {LR"(Z:\tmp\a.b\name)", LR"(Z:\tmp\a.b)", L"name"},
      {LR"(Z:\tmp\archive.tar.scr)", LR"(Z:\tmp)", L"archive.tar"},
      {LR"(\\server\share\vintrel.scr)", LR"(\\server\share)", L"vintrel"},
      {LR"(C:\Program Files\Snö\vintrel.scr)", LR"(C:\Program Files\Snö)", L"vintrel"},
  };
  for (const PathCase& c : kPaths) {
    check.Equal(FolderOf(c.Path), std::wstring(c.Folder), "folder of " + Utf8FromWide(c.Path));
    check.Equal(BaseNameOf(c.Path), std::wstring(c.BaseName), "base name of " + Utf8FromWide(c.Path));
  }

  // The running process: the folder as Windows names it, given by the test,
  // and the command line this program was started with (blank-free words).
  if (arguments.size() >= 2) {
    WindowsRuntime runtime(ProjectDescription{"checks"}, GetModuleHandleW(nullptr));
    check.Equal(runtime.AppPath(), arguments[0], "AppPath of the running executable");
    check.Equal(runtime.AppExeName(), std::string("vintrel_windows_checks"), "AppExeName of the running executable");
    check.Equal(runtime.Command(), "process_facts " + arguments[0] + " " + arguments[1],
                "Command of the running executable");
  } else {
    check.Expect(false, "needs the executable's Windows folder and the expected command tail as arguments");
  }
}

}  // namespace vintrel::windows_checks

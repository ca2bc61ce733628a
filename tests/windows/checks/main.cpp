// vintrel_windows_checks <group> [arguments...]: runs one group of checks of
// the Windows backend and exits non-zero when any of them failed.
#include <cstring>
#include <iostream>

#include "groups.h"

int main(int argc, char** argv) {
  using namespace vintrel::windows_checks;
  struct Group {
    const char* Name;
    void (*Run)(vintrel::Findings&, const Arguments&);
  };
  constexpr Group kGroups[] = {
#define VINTREL_CHECK_GROUP(name, function, display) {#name, function},
#include "groups.def"
#undef VINTREL_CHECK_GROUP
  };
  if (argc < 2) {
    std::cerr << "usage: vintrel_windows_checks <group> [arguments...]\n";
    return 2;
  }
  const Arguments arguments(argv + 2, argv + argc);
  for (const Group& group : kGroups) {
    if (std::strcmp(group.Name, argv[1]) == 0) {
      vintrel::Findings check(&std::cout);
      check.NoThrow([&] { group.Run(check, arguments); }, group.Name);
      std::cout << group.Name << ": " << (check.Failures().empty() ? "passed" : "FAILED") << "\n";
      return check.Failures().empty() ? 0 : 1;
    }
  }
  std::cerr << "no check group named " << argv[1] << "\n";
  return 2;
}

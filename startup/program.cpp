/*
 * Turns one program run into an exit code: start-up comes first, then the window loop, and the
 * three kinds of exception caught around both are mapped to a result.
 */
#include "startup/program.h"

#include "platform/conversions.h"
#include "platform/error.h"
#include "startup/module1.h"

namespace vintrel {

ProjectDescription VintrelProject() { return ProjectDescription{"SCRNSAVE:Vintrel"}; }

int RunVintrel(Runtime& runtime) {
  // The module lives on this frame, so both windows outlast the loop and are destroyed after the
  // result is known.
  Module1 program(runtime);
  return RunVintrel(runtime, program);
}

namespace {

// No procedure handled it: the layer's own message, then the end.
int EndOnUnhandledError(Runtime& runtime, const Error& error) {
  runtime.MsgBox("Run-time error '" + CStr(error.Number()) + "': " + error.Description());
  return 1;
}

}  // namespace

int RunVintrel(Runtime& runtime, Module1& program) {
  try {
    program.Main();
    runtime.RunWhileFormsLoaded();
    return 0;
  } catch (const ProcessEnd& end) {
    return end.exitCode;
  } catch (const Error& error) {
    return EndOnUnhandledError(runtime, error);
  } catch (const UnhandledError& unhandled) {
    return EndOnUnhandledError(runtime, unhandled.error);
  }
}

}  // namespace vintrel

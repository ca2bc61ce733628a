/*
 * Checks what a Runtime promises the program, as a list of named cases that run on whatever Host
 * they are given. A case takes the Runtime from its host, drives it with RecordingForm objects or
 * plain calls, and reports to Findings, so one failed check doesn't stop the checks after it. The
 * host does what must come from outside, such as a close request or a button press, and PumpUntil
 * then runs events until the effect shows. Forms are locals of their case, so they have to be
 * unloaded before the case returns.
 */
#include "runtime_contract.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/error.h"
#include "tests/support/test_forms.h"

namespace vintrel::contract {

// Asks done before the first pass, so a condition that already holds returns true without running
// any events. False means that the time ran out, which a case reports as a failed check.
bool Host::PumpUntil(const std::function<bool()>& done) {
  // A steady clock, so a change of the system time can't move the deadline. It is tested between
  // passes only: a DoEvents call that blocks is not cut short.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    TheRuntime().DoEvents();
    // Gives the window system time to deliver and keeps the wait from using a whole core. With 5
    // ms a pass, ten seconds allow at most about 2000 passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// A form that records the events the layer raised, and does what a case
// asks of it from inside them.
class RecordingForm : public Form {
 public:
  // The form keeps its own copy of the description, so the reference that Description returns
  // holds for as long as the form does.
  RecordingForm(Runtime& runtime, FormDescription description)
      : runtime_(runtime), description_(std::move(description)) {}

  [[nodiscard]] const FormDescription& Description() const override { return description_; }

  void Form_Load() override {
    events.push_back("Load");
    // Taken inside the event, because a look after Load has returned can't tell whether the form
    // already counted as loaded here.
    loadedDuringLoad = runtime_.IsLoaded(*this);
    handleDuringLoad = runtime_.hWnd(*this);
    // The hook runs last: what was seen is already recorded when onLoad throws or unloads the
    // form.
    if (onLoad) {
      onLoad();
    }
  }
  void Form_Unload(std::int16_t& Cancel) override {
    events.push_back("Unload");
    // Set before the hook, so the answer stands even when onUnload unloads the form again.
    Cancel = cancelUnload;
    if (onUnload) {
      onUnload();
    }
  }
  void Click(std::string_view control) override {
    // The control's name is part of the entry, as in "Click cmdOK", so a click on the wrong button
    // can't pass for the right one.
    events.push_back("Click " + std::string(control));
    if (onClick) {
      onClick(control);
    }
  }

  // Each entry ends in a semicolon: a load and an unload give "Load;Unload;", and no events give
  // the empty text. Comparing the whole text checks which events came, how often and in what
  // order.
  [[nodiscard]] std::string Events() const {
    std::string joined;
    for (const std::string& event : events) {
      joined += event + ";";
    }
    return joined;
  }
  // Compares whole entries, so "Click" alone does not match "Click cmdOK".
  [[nodiscard]] bool Saw(std::string_view event) const {
    for (const std::string& seen : events) {
      if (seen == event) {
        return true;
      }
    }
    return false;
  }

  std::vector<std::string> events;
  // This and the handle start with the values that fail the checks, so a Load event that never ran
  // is noticed.
  bool loadedDuringLoad = false;
  WindowHandle handleDuringLoad = 0;
  // Handed to Cancel at each Unload event: 0 lets the form go, any other value refuses.
  std::int16_t cancelUnload = 0;
  // The hooks may be empty, and setting one to nullptr switches it off. They often capture their
  // own form by reference, which holds because they are destroyed with it.
  std::function<void()> onLoad;
  std::function<void()> onUnload;
  std::function<void(std::string_view)> onClick;

 private:
  Runtime& runtime_;
  FormDescription description_;
};

// Must describe a form without controls: the case on missing controls expects every lookup on it
// to fail.
FormDescription SaverDescription() { return test_forms::FullScreenForm("frmContractSaver"); }

// The sizes and positions are those of the setup dialog, so the contract runs on a window of the
// kind the program opens.
FormDescription DialogDescription() {
  FormDescription d;
  d.Name = "frmContractDialog";
  d.Caption = "Contract Dialog";
  d.Border = BorderStyle::FixedDialog;
  d.ClientWidth = 5205;
  d.ClientHeight = 1110;
  d.Position = StartUpPosition::CenterScreen;
  d.ShowInTaskbar = false;
  // The text box's "200" is what the control text case expects after each load. The two button
  // captions must differ, since a host may find the native button by its caption.
  d.Controls = {
      {std::string(kLabel), ControlKind::Label, 180, 270, 2850, 285, std::string(kLabelText), false, false, 0},
      {std::string(kTextBox), ControlKind::TextBox, 3150, 225, 735, 285, "200", false, false, 1},
      {std::string(kOkButton), ControlKind::CommandButton, 4140, 180, 915, 330, std::string(kOkText), true, false, 2},
      {std::string(kCancelButton), ControlKind::CommandButton, 4140, 630, 915, 330, std::string(kCancelText), false,
       true, 3},
  };
  return d;
}

// Both kinds of window, for cases that hold for either.
struct FormKind {
  // Holds a function and not a finished description, so each form is built from a fresh one.
  const char* Name;
  FormDescription (*Describe)();
};
constexpr FormKind kKinds[] = {{"saver window", SaverDescription}, {"dialog", DialogDescription}};

// Puts the kind in front of a message, as in "dialog: shown and loaded", because the same check
// runs for both kinds and a failure must tell them apart.
std::string In(const FormKind& kind, std::string_view what) { return std::string(kind.Name) + ": " + std::string(what); }

// The number of the Error a call raised; nothing when it raised none.
std::optional<std::int32_t> ErrorOf(const std::function<void()>& call) {
  // The empty result differs from every number, so a call that wrongly succeeds fails the
  // comparison. Only Error is caught; an exception of an unrelated type leaves the case.
  try {
    call();
  } catch (const Error& error) {
    return error.Number();
  }
  return std::nullopt;
}

// --- Forms ---------------------------------------------------------------------

void LoadRaisesLoadOnceWhileTheFormCountsAsLoaded(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    // A handle of 0 means that there is no window.
    findings.Expect(!runtime.IsLoaded(form) && runtime.hWnd(form) == 0, In(kind, "not loaded before Load"));
    runtime.Load(form);
    findings.Equal(form.Events(), "Load;", In(kind, "Load raises the Load event"));
    findings.Expect(form.loadedDuringLoad, In(kind, "the form counts as loaded while its Load event runs"));
    findings.Expect(form.handleDuringLoad != 0, In(kind, "the window exists while the Load event runs"));
    // Taken before the second Load and the Show, so a window that either of them rebuilt shows up
    // as a changed handle.
    const WindowHandle handle = runtime.hWnd(form);
    runtime.Load(form);
    runtime.Show(form);
    findings.Equal(form.Events(), "Load;", In(kind, "loading or showing a loaded form raises nothing"));
    // The test against 0 is needed besides the comparison, since two missing windows would also
    // have equal handles.
    findings.Expect(runtime.IsLoaded(form) && handle != 0 && runtime.hWnd(form) == handle,
                    In(kind, "one window for the life of the load"));
    runtime.Unload(form);
  }
}

// Show is called without a Load before it and must do the loading itself, with exactly one Load
// event.
void ShowLoadsAFormThatIsNotLoaded(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    runtime.Show(form);
    findings.Equal(form.Events(), "Load;", In(kind, "Show loads first"));
    findings.Expect(runtime.IsLoaded(form) && runtime.hWnd(form) != 0, In(kind, "shown and loaded"));
    runtime.Unload(form);
  }
}

void UnloadRaisesUnloadAndTheWindowGoes(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    // The form has never been loaded here, so there is nothing to unload and no event may come.
    runtime.Unload(form);
    findings.Equal(form.Events(), "", In(kind, "unloading a form that is not loaded raises nothing"));
    runtime.Show(form);
    runtime.Unload(form);
    findings.Equal(form.Events(), "Load;Unload;", In(kind, "Unload raises the Unload event"));
    findings.Expect(!runtime.IsLoaded(form) && runtime.hWnd(form) == 0, In(kind, "no window once unloaded"));
    runtime.Unload(form);
    findings.Equal(form.Events(), "Load;Unload;", In(kind, "unloading it again raises nothing"));
    // The record runs on across loads. The third entry shows that unloading reset the form, since
    // loading a form that still counted as loaded would add nothing.
    runtime.Load(form);
    findings.Equal(form.Events(), "Load;Unload;Load;", In(kind, "an unloaded form loads afresh"));
    runtime.Unload(form);
  }
}

void ACancelledUnloadKeepsTheForm(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    runtime.Show(form);
    const WindowHandle handle = runtime.hWnd(form);
    // The case refuses once with -1 and once with 1, so a backend that takes just one of them for
    // a refusal fails.
    form.cancelUnload = -1;
    runtime.Unload(form);
    findings.Expect(runtime.IsLoaded(form) && runtime.hWnd(form) == handle,
                    In(kind, "Cancel keeps the form and its window"));
    form.cancelUnload = 1;
    runtime.Unload(form);
    findings.Expect(runtime.IsLoaded(form), In(kind, "any non-zero Cancel refuses"));
    form.cancelUnload = 0;
    runtime.Unload(form);
    // Three unloads, three events: two refused and one accepted. A refusal must not silence the
    // requests after it.
    findings.Equal(form.Events(), "Load;Unload;Unload;Unload;", In(kind, "each unload raised the event"));
    findings.Expect(!runtime.IsLoaded(form), In(kind, "an unload that is not refused unloads"));
  }
}

void AnUnloadEventThatUnloadsItsOwnFormRunsOnce(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    // The event asks for the unload that is already under way. The runtime has to notice this, or
    // the event would call itself without end.
    form.onUnload = [&] { runtime.Unload(form); };
    runtime.Show(form);
    runtime.Unload(form);
    findings.Equal(form.Events(), "Load;Unload;", In(kind, "the inner unload raises nothing"));
    findings.Expect(!runtime.IsLoaded(form), In(kind, "the form is unloaded once"));

    // Refused from outside, the inner unload still does nothing.
    RecordingForm refusing(runtime, kind.Describe());
    refusing.cancelUnload = -1;
    // Here the outer unload is going to be refused, so the inner call must not complete it behind
    // the event's back.
    refusing.onUnload = [&] { runtime.Unload(refusing); };
    runtime.Show(refusing);
    runtime.Unload(refusing);
    findings.Equal(refusing.Events(), "Load;Unload;", In(kind, "the inner unload of a refusing form raises nothing"));
    findings.Expect(runtime.IsLoaded(refusing), In(kind, "and the refusal holds"));
    // Both the refusal and the hook are taken away, so that this last unload removes the form
    // before it is destroyed.
    refusing.cancelUnload = 0;
    refusing.onUnload = nullptr;
    runtime.Unload(refusing);
  }
}

void ALoadEventMayUnloadItsForm(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    // Runs inside the load that Show started. When the event returns the form is gone, and Show
    // must not go on to bring up a window for it.
    form.onLoad = [&] { runtime.Unload(form); };
    runtime.Show(form);
    findings.Equal(form.Events(), "Load;Unload;", In(kind, "unloaded from its Load event"));
    findings.Expect(!runtime.IsLoaded(form) && runtime.hWnd(form) == 0, In(kind, "and nothing is shown"));
  }
}

void AFailingLoadEventLeavesTheFormLoaded(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    // Module1::Main passes over a failing Load and then calls Show. As the form stays loaded, that
    // Show does not raise the Load event a second time.
    form.onLoad = [] { throw RuntimeError(kErrInvalidProcedureCall); };
    findings.Equal(ErrorOf([&] { runtime.Load(form); }), std::optional<std::int32_t>(kErrInvalidProcedureCall),
                   In(kind, "the Load event's error comes out of Load"));
    findings.Expect(runtime.IsLoaded(form) && runtime.hWnd(form) != 0, In(kind, "the form stays loaded"));
    runtime.Unload(form);
    findings.Expect(!runtime.IsLoaded(form), In(kind, "and unloads as any other"));
  }
}

// --- Controls ------------------------------------------------------------------

void ControlTextsStartAsDescribedAndRoundTrip(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  RecordingForm dialog(runtime, DialogDescription());
  // Loaded but not shown: the texts must be there already, because a form such as frmConfigure
  // sets its text box from its Load event.
  runtime.Load(dialog);
  findings.Equal(runtime.ControlText(dialog, kTextBox), "200", "the text box starts with the described text");
  findings.Equal(runtime.ControlText(dialog, kLabel), kLabelText, "a label's caption");
  findings.Equal(runtime.ControlText(dialog, kOkButton), kOkText, "a button's caption");
  // Each text catches a different loss: a trimmed blank, a cut length, a character of several
  // bytes, one that needs two UTF-16 units, or punctuation taken for syntax. The empty text comes
  // first, over "200", so a backend that ignores an empty text fails at once.
  const std::string texts[] = {
      "",
      " ",
      "  12  ",
      "500",
      "Schnee \xE2\x9D\x84 \xC3\xA4\xC3\xB6\xC3\xBC \xE9\x9B\xAA",
      "\xF0\x9F\x98\x80 outside the basic plane",
      "back\\slash # ; = [x] \"quoted\"",
      std::string(3000, '7'),
  };
  for (const std::string& text : texts) {
    runtime.SetControlText(dialog, kTextBox, text);
    findings.Equal(runtime.ControlText(dialog, kTextBox), text, "the text box gives back what was set");
  }
  runtime.SetControlText(dialog, kLabel, "Schnee \xE2\x9D\x84");
  findings.Equal(runtime.ControlText(dialog, kLabel), "Schnee \xE2\x9D\x84", "a label's caption round trip");
  runtime.Show(dialog);
  // Read again after Show, since a backend that fills its controls when showing could bring back
  // the described caption.
  findings.Equal(runtime.ControlText(dialog, kLabel), "Schnee \xE2\x9D\x84", "showing keeps the texts");
  runtime.Unload(dialog);
  // The box last held 3000 sevens, so "200" can now come only from the description.
  runtime.Load(dialog);
  findings.Equal(runtime.ControlText(dialog, kTextBox), "200", "a new load starts from the description again");
  runtime.Unload(dialog);
}

void ControlsThatAreNotThereRaiseTheirErrors(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  RecordingForm dialog(runtime, DialogDescription());
  RecordingForm saver(runtime, SaverDescription());
  // Returns the error's number, or nothing when the read worked. The text itself is of no interest
  // here.
  const auto read = [&](Form& form, std::string_view control) {
    return ErrorOf([&] { static_cast<void>(runtime.ControlText(form, control)); });
  };
  const auto write = [&](Form& form, std::string_view control) {
    return ErrorOf([&] { runtime.SetControlText(form, control, "x"); });
  };
  const std::optional<std::int32_t> unloaded(kErrObjectWasUnloaded);
  const std::optional<std::int32_t> notFound(kErrControlNotFound);
  // The text box is in the description, yet the form is not loaded, and that error is the one to
  // be raised.
  findings.Equal(read(dialog, kTextBox), unloaded, "reading a control of a form that is not loaded");
  findings.Equal(write(dialog, kTextBox), unloaded, "writing a control of a form that is not loaded");
  runtime.Load(dialog);
  // The saver window has to be loaded too, or its lookups would give the error of an unloaded form
  // and not the one for a missing control.
  runtime.Load(saver);
  findings.Equal(read(dialog, "txtMissing"), notFound, "reading a control the dialog does not have");
  findings.Equal(write(dialog, "txtMissing"), notFound, "writing a control the dialog does not have");
  findings.Equal(read(saver, kTextBox), notFound, "the saver window has no controls");
  findings.Equal(write(saver, kTextBox), notFound, "the saver window has no controls to write");
  runtime.Unload(dialog);
  // The same control could be found a moment ago. After the unload the first error is back, so no
  // control may outlive its window.
  findings.Equal(read(dialog, kTextBox), unloaded, "reading a control once the form is unloaded");
  runtime.Unload(saver);
}

// --- Events from the windows -----------------------------------------------------

void ACloseRequestFromTheWindowUnloadsItsForm(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    runtime.Show(form);
    // The first request is refused, which leaves the window open for the second.
    form.cancelUnload = -1;
    host.RequestClose(form);
    // Waits for the event and not for the form to go, because a refused close leaves it loaded.
    findings.Expect(host.PumpUntil([&] { return form.Saw("Unload"); }), In(kind, "a close request unloads"));
    findings.Expect(runtime.IsLoaded(form), In(kind, "a refused close keeps the form"));
    form.cancelUnload = 0;
    // Cleared so that the check at the end sees only what the second request raised.
    form.events.clear();
    host.RequestClose(form);
    findings.Expect(host.PumpUntil([&] { return !runtime.IsLoaded(form); }), In(kind, "a close request unloads"));
    // The dialog has a Cancel button, and a toolkit might answer its close box by clicking it. A
    // "Click cmdCancel" entry would fail here.
    findings.Equal(form.Events(), "Unload;", In(kind, "closing raises Unload and clicks nothing"));
  }
}

void AButtonClickedInTheWindowRaisesItsClick(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  RecordingForm dialog(runtime, DialogDescription());
  runtime.Show(dialog);
  host.PressButton(dialog, kOkButton);
  // Waiting for the first click before pressing the next button makes the order of the entries
  // certain.
  findings.Expect(host.PumpUntil([&] { return dialog.Saw("Click cmdOK"); }), "the click reaches the form");
  host.PressButton(dialog, kCancelButton);
  findings.Expect(host.PumpUntil([&] { return dialog.Saw("Click cmdCancel"); }), "each button's own click");
  findings.Equal(dialog.Events(), "Load;Click cmdOK;Click cmdCancel;", "one event a click, in order");
  findings.Expect(runtime.IsLoaded(dialog), "a click does not unload by itself");
  runtime.Unload(dialog);
}

void TheLoopRunsUntilTheLastFormIsUnloaded(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  RecordingForm dialog(runtime, DialogDescription());
  // Unloads the form from inside its own click event, as both buttons of the setup dialog do.
  dialog.onClick = [&](std::string_view) { runtime.Unload(dialog); };
  runtime.Show(dialog);
  // Pressed before the loop starts: the loop returns only once the dialog is unloaded, and nothing
  // could press the button while it runs.
  host.PressButton(dialog, kCancelButton);
  runtime.RunWhileFormsLoaded();
  findings.Equal(dialog.Events(), "Load;Click cmdCancel;Unload;", "the loop ran the click, which unloaded");
  findings.Expect(!runtime.IsLoaded(dialog), "the loop returned once nothing was loaded");
  runtime.RunWhileFormsLoaded();  // nothing loaded: returns at once
}

// --- The end of the process --------------------------------------------------------

void EndUnwindsWithAnExitCodeOfZero(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  auto held = std::make_shared<int>(1);
  // Watches the value without owning it, so it can tell later whether the value was released.
  const std::weak_ptr<int> watcher = held;
  std::optional<int> exitCode;
  try {
    // The move makes this local the only owner. The value is therefore freed only if End leaves by
    // an exception that unwinds the block and runs the destructors.
    const auto owner = std::move(held);
    runtime.End();
  } catch (const ProcessEnd& end) {
    // Stays empty when End simply returns, which then fails the comparison with 0.
    exitCode = end.exitCode;
  }
  findings.Equal(exitCode, std::optional<int>(0), "End throws ProcessEnd with exit code 0");
  findings.Expect(watcher.expired(), "what was held on the way is released");
}

void EndingFromAWindowsEventLeavesThroughThePump(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  for (const FormKind& kind : kKinds) {
    RecordingForm form(runtime, kind.Describe());
    // Ends the process from the Unload event, as frmMain does through CleanUp.
    form.onUnload = [&] { runtime.End(); };
    runtime.Show(form);
    host.RequestClose(form);
    std::optional<int> exitCode;
    try {
      // The condition never holds, so the pump stops only through the exception or when the host
      // gives up. In the second case exitCode stays empty and the check fails.
      host.PumpUntil([] { return false; });
    } catch (const ProcessEnd& end) {
      exitCode = end.exitCode;
    }
    findings.Equal(exitCode, std::optional<int>(0), In(kind, "the end comes out of the pump"));
    findings.Equal(form.Events(), "Load;Unload;", In(kind, "the Unload event ran once"));
    // Without this, an unload of a form that is still loaded would call End again, this time
    // outside the try block.
    form.onUnload = nullptr;
    runtime.Unload(form);
  }
}

// --- Settings --------------------------------------------------------------------

void SettingsComeBackExactlyAndAbsentOnesGiveTheDefault(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  const std::string application = host.SettingsApplication();
  const std::string section = "Settings";
  const std::string key = "Number of Snowflakes";
  // Read before anything is saved, so the host's store must not hold this key when the case
  // starts.
  findings.Equal(runtime.GetSetting(application, section, key, "100"), "100", "nothing stored: the default");
  findings.Equal(runtime.GetSetting(application, section, key, ""), "", "an empty default");
  // The empty text must come back as empty and not as the default: stored and absent are different
  // things. The others would suffer in a store that trims blanks, splits at line breaks or takes
  // brackets, equals signs and backslashes for its own syntax.
  const std::string values[] = {
      "500",
      "",
      " ",
      "  12  ",
      "2.5",
      "abc",
      "-5",
      "Schnee \xE2\x9D\x84 \xC3\xA4\xC3\xB6\xC3\xBC",
      "\xF0\x9F\x98\x80",
      "a=b # ; [Settings]",
      "back\\slash\\",
      "line one\nline two",
      std::string(5000, '7'),
  };
  // Every value goes to the same key and must replace the one before it completely. None of them
  // is "100", so a default returned by mistake is noticed.
  for (const std::string& value : values) {
    runtime.SaveSetting(application, section, key, value);
    findings.Equal(runtime.GetSetting(application, section, key, "100"), value, "a stored text comes back");
  }
  runtime.SaveSetting(application, section, key, "42");
  findings.Equal(runtime.GetSetting(application, section, "Other key", "d"), "d", "another key is absent");
  findings.Equal(runtime.GetSetting(application, "Other section", key, "d"), "d", "another section is absent");
  findings.Equal(runtime.GetSetting(application + "-other", section, key, "d"), "d", "another application");
  // The same key under a second section. Reading 42 from the first afterwards shows that the
  // section is part of the address.
  runtime.SaveSetting(application, "Other section", key, "7");
  findings.Equal(runtime.GetSetting(application, section, key, "100"), "42", "sections are apart");
}

void SettingsNamesAndValuesNoStoreCanHoldRaiseError5(Host& host, Findings& findings) {
  Runtime& runtime = host.TheRuntime();
  const std::string application = host.SettingsApplication();
  const std::optional<std::int32_t> invalid(kErrInvalidProcedureCall);
  // The empty name, the two relative folder names and names with a path separator are refused, so
  // a store that keeps a folder for each application can't be led elsewhere. Reading under them
  // raises the error as well.
  for (const std::string_view badApplication : {std::string_view(""), std::string_view("."), std::string_view(".."),
                                                std::string_view("a/b"), std::string_view("a\\b")}) {
    const std::string what = "application \"" + std::string(badApplication) + "\"";
    findings.Equal(ErrorOf([&] { runtime.SaveSetting(badApplication, "Settings", "Key", "1"); }), invalid,
                   "saving under " + what);
    findings.Equal(ErrorOf([&] { static_cast<void>(runtime.GetSetting(badApplication, "Settings", "Key", "d")); }),
                   invalid, "reading under " + what);
  }
  // Each row has one bad part and two good ones, so the error can only come from that part. The
  // last value gives its length of 8, because a view made from the plain literal would end at the
  // zero after "cut".
  const struct {
    std::string_view section, key, value;
  } unstorable[] = {
      {"", "Key", "1"},       {"Sett]ings", "Key", "1"}, {"Two\nlines", "Key", "1"}, {"Settings", "", "1"},
      {"Settings", "a=b", "1"}, {"Settings", "#hidden", "1"}, {"Settings", " padded ", "1"},
      {"Settings", "Key", "\xff not UTF-8"}, {"Settings", "Key", std::string_view("cut\0here", 8)},
  };
  for (const auto& c : unstorable) {
    const std::string what = "[" + std::string(c.section) + "] \"" + std::string(c.key) + "\"";
    findings.Equal(ErrorOf([&] { runtime.SaveSetting(application, c.section, c.key, c.value); }), invalid,
                   "saving " + what);
    // Unlike a bad application name, a bad section or key raises nothing when read and gives the
    // default. For the rows with a bad value the names are good, so "d" shows that the failed save
    // left nothing behind.
    findings.Equal(runtime.GetSetting(application, c.section, c.key, "d"), "d", "nothing was stored at " + what);
  }
}

// --- The process -------------------------------------------------------------------

void TheProcessKnowsItsCommandLineFolderAndName(Host& host, Findings& findings) {
  // Held as const, so these three questions must be answerable without changing the runtime.
  const Runtime& runtime = host.TheRuntime();
  findings.Equal(runtime.Command(), host.ExpectedCommand(), "the command line after the program's name");
  findings.Equal(runtime.AppPath(), host.ExpectedAppPath(), "the executable's folder");
  findings.Equal(runtime.AppExeName(), host.ExpectedAppExeName(), "the executable's base name");
  const std::string folder = runtime.AppPath();
  // Up to three characters are let through, because a root such as "/" or "C:\" does end in a
  // separator. The length is tested first, so back() is not called on an empty text.
  findings.Expect(folder.size() <= 3 || (folder.back() != '/' && folder.back() != '\\'),
                  "no separator at the end of a folder that is no root");
  // A dot anywhere in the name fails, so a test program must not have one in its file name apart
  // from the extension.
  findings.Expect(runtime.AppExeName().find_first_of("/\\.") == std::string::npos,
                  "the base name has no folder and no extension");
}

}  // namespace

// Built at the first call and shared from then on, so it doesn't depend on the order in which
// files initialise their statics. A case runs only if it is listed here. CaseName passes the name
// on to GoogleTest, so it must be unique and made of letters, digits and underscores.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"LoadRaisesLoadOnceWhileTheFormCountsAsLoaded", LoadRaisesLoadOnceWhileTheFormCountsAsLoaded},
      {"ShowLoadsAFormThatIsNotLoaded", ShowLoadsAFormThatIsNotLoaded},
      {"UnloadRaisesUnloadAndTheWindowGoes", UnloadRaisesUnloadAndTheWindowGoes},
      {"ACancelledUnloadKeepsTheForm", ACancelledUnloadKeepsTheForm},
      {"AnUnloadEventThatUnloadsItsOwnFormRunsOnce", AnUnloadEventThatUnloadsItsOwnFormRunsOnce},
      {"ALoadEventMayUnloadItsForm", ALoadEventMayUnloadItsForm},
      {"AFailingLoadEventLeavesTheFormLoaded", AFailingLoadEventLeavesTheFormLoaded},
      {"ControlTextsStartAsDescribedAndRoundTrip", ControlTextsStartAsDescribedAndRoundTrip},
      {"ControlsThatAreNotThereRaiseTheirErrors", ControlsThatAreNotThereRaiseTheirErrors},
      {"ACloseRequestFromTheWindowUnloadsItsForm", ACloseRequestFromTheWindowUnloadsItsForm},
      {"AButtonClickedInTheWindowRaisesItsClick", AButtonClickedInTheWindowRaisesItsClick},
      {"TheLoopRunsUntilTheLastFormIsUnloaded", TheLoopRunsUntilTheLastFormIsUnloaded},
      {"EndUnwindsWithAnExitCodeOfZero", EndUnwindsWithAnExitCodeOfZero},
      {"EndingFromAWindowsEventLeavesThroughThePump", EndingFromAWindowsEventLeavesThroughThePump},
      {"SettingsComeBackExactlyAndAbsentOnesGiveTheDefault", SettingsComeBackExactlyAndAbsentOnesGiveTheDefault},
      {"SettingsNamesAndValuesNoStoreCanHoldRaiseError5", SettingsNamesAndValuesNoStoreCanHoldRaiseError5},
      {"TheProcessKnowsItsCommandLineFolderAndName", TheProcessKnowsItsCommandLineFolderAndName},
  };
  return cases;
}

}  // namespace vintrel::contract

#include "platform/linux/runtime/linux_runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <utility>

#include "platform/error.h"
#include "platform/linux/box/message_box.h"
#include "platform/linux/display/x11_row.h"
#include "platform/linux/signals/termination_signals.h"
#include "platform/software_device/software_d3dx8.h"

namespace vintrel::linux_backend {
namespace {

constexpr std::chrono::milliseconds kIdleWait{100};

std::string_view DisplayAsked() {
  const char* text = std::getenv(kDisplayVariable);
  return text != nullptr ? text : "";
}

}  // namespace

LinuxRuntime::LinuxRuntime(ProjectDescription project, ExecutableLocation location, std::string command,
                           std::optional<HostedRun> hosted, DialogToolkitSource dialogs,
                           std::optional<DisplayPathTable> paths)
    : project_(std::move(project)),
      location_(std::move(location)),
      command_(std::move(command)),
      dialogSource_(std::move(dialogs)),
      hosted_(std::move(hosted)),
      // A hosted run's path is the one that hosts, whatever is asked.
      paths_(paths ? std::move(*paths) : StandardDisplayPaths(X11ModuleIn(location_.Folder)),
             hosted_ ? std::string_view() : DisplayAsked()) {
  if (!dialogSource_) {
    dialogSource_ = DialogModuleIn(location_.Folder);
  }
}

LinuxRuntime::~LinuxRuntime() {
  // Windows go before the display they live on.
  DestroyNativeForms();
  display_.reset();
}

DisplayPathContext LinuxRuntime::PathContext() {
  return {hosted_ ? std::optional<HostWindow>(hosted_->window) : std::nullopt,
          [this]() -> const DialogToolkit* {
            try {
              return &Dialogs();
            } catch (const Error& error) {
              // The box's line on standard error is then all; why, once.
              std::string line = "vintrel: no message box can be shown: " + error.Description();
              if (line != lastWindowFailure_) {
                std::cerr << line << '\n';
                lastWindowFailure_ = std::move(line);
              }
              return nullptr;
            }
          }};
}

DisplayPath& LinuxRuntime::Display() {
  if (!display_) {
    display_ = paths_.Open(PathContext());
  }
  return *display_;
}

std::unique_ptr<NativeForm> LinuxRuntime::CreateNativeForm(const FormDescription& description,
                                                           NativeFormEvents events) {
  // Its display may never answer: ended meanwhile, no window was opened.
  SetStatusIfCutShort(outcome_.StatusIfCutShortWhileOpening(saverWindowOpened_));
  try {
    std::unique_ptr<NativeForm> form;
    if (NativeFormKindOf(description) == NativeFormKind::SaverWindow) {
      form = Display().OpenSaverWindow(std::move(events));
    } else {
      paths_.ReadyDialogs();
      form = Dialogs().CreateDialog(description, std::move(events), location_.Folder + "/vintrel-32.png");
    }
    outcome_.NoteWindowOpened();
    saverWindowOpened_ = saverWindowOpened_ || description.Border == BorderStyle::None;
    PublishStatusIfCutShort();
    return form;
  } catch (const Error& error) {
    outcome_.NoteWindowRefused();
    PublishStatusIfCutShort();
    // Start-up passes over a window that can't be opened (no display, say)
    // without a word, and tries once more to show it; standard error says
    // once why nothing appeared.
    std::string line = "vintrel: the window \"" + (description.Caption.empty() ? description.Name : description.Caption) +
                       "\" could not be opened: " + error.Description();
    if (line != lastWindowFailure_) {
      std::cerr << line << '\n';
      lastWindowFailure_ = std::move(line);
    }
    throw;
  }
}

void LinuxRuntime::PublishStatusIfCutShort() const noexcept {
  SetStatusIfCutShort(outcome_.StatusIfCutShort(saverWindowOpened_));
}

const DialogToolkit& LinuxRuntime::Dialogs() {
  if (dialogs_ == nullptr) {
    dialogs_ = &dialogSource_();
  }
  return *dialogs_;
}

std::vector<const SaverWindow*> LinuxRuntime::SaverWindows() const {
  std::vector<const SaverWindow*> windows;
  for (const Form* form : LoadedForms()) {
    if (const auto* window = dynamic_cast<const SaverWindow*>(NativeOf(*form))) {
      windows.push_back(window);
    }
  }
  return windows;
}

void LinuxRuntime::CloseSaverWindows() const {
  for (const SaverWindow* window : SaverWindows()) {
    window->RequestClose();
  }
}

bool LinuxRuntime::AnyDialogLoaded() const { return LoadedForms().size() > SaverWindows().size(); }

SaverWindow* LinuxRuntime::SaverWindowOf(WindowHandle handle) const {
  for (const SaverWindow* window : SaverWindows()) {
    if (window->Handle() == handle) {
      // The runtime owns its forms' native windows; the lookup is const only
      // because it walks them.
      return const_cast<SaverWindow*>(window);
    }
  }
  return nullptr;
}

void LinuxRuntime::RunWhileFormsLoaded() {
  RunReportedEvents();
  while (AnyFormLoaded()) {
    if (AnyDialogLoaded()) {
      Dialogs().RunIteration();
    } else {
      if (display_) {
        display_->Pump(SaverWindows(), true, kIdleWait);
      } else {
        std::this_thread::sleep_for(kIdleWait);
      }
      if (TerminationRequested()) {
        CloseSaverWindows();
      }
    }
    RunReportedEvents();
  }
}

void LinuxRuntime::DoEvents() {
  outcome_.NoteEventPumpPass();
  PublishStatusIfCutShort();
  if (display_) {
    display_->Pump(SaverWindows(), false, std::chrono::milliseconds{0});
  }
  // A termination signal came: the run ends through its tear-down.
  if (TerminationRequested()) {
    CloseSaverWindows();
  }
  // No dialog can be up before its toolkit was loaded: the saver's frame
  // loop passes here every frame and needn't look.
  if (dialogs_ != nullptr && AnyDialogLoaded()) {
    dialogs_->RunWaitingEvents();
  }
  RunReportedEvents();
}

void LinuxRuntime::MsgBox(std::string_view prompt) {
  // No window yet: the box goes where the saver would have.
  DisplayPath* display = display_.get();
  if (display == nullptr) {
    try {
      display = &Display();
    } catch (const Error&) {
      try {
        DisplayPathContext boxesAlone = PathContext();
        boxesAlone.hostWindow.reset();  // a box of its own, not in the host's window
        display_ = paths_.OpenForBoxes(boxesAlone);  // it writes the line on standard error at least
        display = display_.get();
      } catch (const Error&) {
        // No path's box can be had: the line on standard error is all.
        ShowMessageBoxThrough(project_.Title, prompt, 0,
                              [](const MessageBoxRequest&) { return MessageBoxAnswer::NoDisplay; });
        return;
      }
    }
  }
  display->ShowMessageBox(project_.Title, prompt, SaverWindows());
}

std::string LinuxRuntime::GetSetting(std::string_view application, std::string_view section, std::string_view key,
                                     std::string_view defaultValue) {
  if (hosted_ && application == location_.BaseName) {
    for (const SettingForThisRun& setting : hosted_->settings) {
      if (setting.section == section && setting.key == key) {
        return setting.text;
      }
    }
  }
  return settings_.Get(application, section, key, defaultValue);
}

void LinuxRuntime::SaveSetting(std::string_view application, std::string_view section, std::string_view key,
                               std::string_view value) {
  settings_.Save(application, section, key, value);
}

std::shared_ptr<DirectX8> LinuxRuntime::NewDirectX8() {
  // The DirectX objects live inside the program's forms, which go before
  // this runtime.
  return std::make_shared<LinuxDirectX8>([this](WindowHandle handle) { return SaverWindowOf(handle); },
                                         [this] { return Display().Input()(); });
}

std::shared_ptr<D3DX8> LinuxRuntime::NewD3DX8() {
  return std::make_shared<software_device::SoftwareD3DX8>(
      [](std::string_view path) { return ToNativePath(path); });
}

void LinuxRuntime::End() {
  outcome_.NoteEnd();
  throw ProcessEnd{0};
}

}  // namespace vintrel::linux_backend

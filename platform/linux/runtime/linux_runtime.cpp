#include "platform/linux/runtime/linux_runtime.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "platform/error.h"
#include "platform/linux/hosting/host_input_source.h"
#include "platform/linux/box/message_box.h"
#include "platform/linux/input/x11_input_source.h"
#include "platform/software_device/software_d3dx8.h"

namespace vintrel::linux_backend {
namespace {

constexpr Uint32 kIdleWaitMilliseconds = 100;

}  // namespace

LinuxRuntime::LinuxRuntime(ProjectDescription project, ExecutableLocation location, std::string command,
                           InputSourceFactory openInput, std::optional<HostedRun> hosted,
                           DialogToolkitSource dialogs)
    : project_(std::move(project)),
      location_(std::move(location)),
      command_(std::move(command)),
      openInput_(std::move(openInput)),
      dialogSource_(std::move(dialogs)),
      hosted_(std::move(hosted)) {
  if (!dialogSource_) {
    dialogSource_ = DialogModuleIn(location_.Folder);
  }
  if (hosted_) {
    hostWindow_ = std::make_unique<HostWindowGuard>(hosted_->window);
  }
  if (!openInput_ && hosted_) {
    openInput_ = [] { return std::make_shared<HostInputSource>(); };
  }
  if (!openInput_) {
    openInput_ = [] { return std::make_shared<X11InputSource>(); };
  }
}

LinuxRuntime::~LinuxRuntime() {
  // Windows go before the video subsystem they live in.
  DestroyNativeForms();
  if (hostWindow_) {
    hostWindow_->Settle();
  }
}

std::unique_ptr<NativeForm> LinuxRuntime::CreateNativeForm(const FormDescription& description,
                                                           NativeFormEvents events) {
  try {
    std::unique_ptr<NativeForm> form;
    if (description.Border == BorderStyle::None) {
      if (hostWindow_) {
        hostWindow_->Find();
      }
      if (!video_) {
        video_ = SdlVideo::Start();
      }
      form = std::make_unique<SdlSaverWindow>(
          hostWindow_ ? hostWindow_->Adopt(video_) : SdlWindow::CreateSaverWindow(video_), std::move(events));
    } else {
      form = Dialogs().CreateDialog(description, std::move(events), location_.Folder + "/vintrel-32.png");
    }
    outcome_.NoteWindowOpened();
    return form;
  } catch (const Error& error) {
    outcome_.NoteWindowRefused();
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

const DialogToolkit& LinuxRuntime::Dialogs() {
  if (dialogs_ == nullptr) {
    dialogs_ = &dialogSource_();
  }
  return *dialogs_;
}

std::vector<const SdlSaverWindow*> LinuxRuntime::SaverWindows() const {
  std::vector<const SdlSaverWindow*> windows;
  for (const Form* form : LoadedForms()) {
    if (const auto* window = dynamic_cast<const SdlSaverWindow*>(NativeOf(*form))) {
      windows.push_back(window);
    }
  }
  return windows;
}

void LinuxRuntime::CloseSaverWindows() const {
  for (const SdlSaverWindow* window : SaverWindows()) {
    window->RequestClose();
  }
}

bool LinuxRuntime::AnyDialogLoaded() const { return LoadedForms().size() > SaverWindows().size(); }

std::shared_ptr<SdlWindow> LinuxRuntime::SdlWindowOf(WindowHandle handle) const {
  for (const SdlSaverWindow* window : SaverWindows()) {
    if (window->Handle() == handle) {
      return window->Window();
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
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(kIdleWaitMilliseconds)) != 0) {
        Handle(event, true);
      }
    }
    RunReportedEvents();
  }
}

void LinuxRuntime::DoEvents() {
  outcome_.NoteEventPumpPass();
  if (video_) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      Handle(event, false);
    }
  }
  // The host's window went away: the host is done with the run.
  if (hostWindow_ && hostWindow_->WindowGone()) {
    CloseSaverWindows();
  }
  // No dialog can be up before its toolkit was loaded: the saver's frame
  // loop passes here every frame and needn't look.
  if (dialogs_ != nullptr && AnyDialogLoaded()) {
    dialogs_->RunWaitingEvents();
  }
  RunReportedEvents();
}

void LinuxRuntime::Handle(const SDL_Event& event, bool idle) {
  if (hostWindow_) {
    hostWindow_->Notice(event);
  }
  if (event.type == SDL_QUIT) {
    CloseSaverWindows();
    return;
  }
  std::uint32_t windowId = 0;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
    windowId = event.window.windowID;
  } else if (idle && event.type == SDL_KEYDOWN) {
    windowId = event.key.windowID;
  } else if (idle && event.type == SDL_MOUSEBUTTONDOWN) {
    windowId = event.button.windowID;
  } else {
    return;
  }
  for (const SdlSaverWindow* window : SaverWindows()) {
    if (window->Window()->Id() == windowId) {
      window->RequestClose();
    }
  }
}

void LinuxRuntime::MsgBox(std::string_view prompt) {
  SDL_Window* parent = nullptr;
  for (const SdlSaverWindow* window : SaverWindows()) {
    if (window->Window()->IsShown()) {
      parent = window->Window()->Get();
      break;
    }
  }
  ShowMessageBox(project_.Title, prompt, parent);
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
  return std::make_shared<LinuxDirectX8>([this](WindowHandle handle) { return SdlWindowOf(handle); }, openInput_);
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

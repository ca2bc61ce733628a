/*
 * Keeps a table of loaded forms, each backed by an SDL window when it has no border and by a GTK
 * dialog otherwise, and runs the event loops until that table is empty. Load adds the entry before
 * the form's load event runs; Unload removes it after the unload event, unless that event cancels.
 * These events may themselves load or unload forms, so an entry is looked up again by the form's
 * address afterwards. SDL events reach Unload through Handle, dialogs through their close
 * callback.
 */
#include "platform/linux/linux_runtime.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "platform/error.h"
#include "platform/linux/gtk/gtk_dialog.h"
#include "platform/linux/message_box.h"
#include "platform/linux/sdl_saver_window.h"
#include "platform/linux/x11_input_source.h"
#include "platform/software_device/software_d3dx8.h"

namespace vintrel::linux_backend {
namespace {

constexpr Uint32 kIdleWaitMilliseconds = 100;

}  // namespace

LinuxRuntime::LinuxRuntime(ProjectDescription project, ExecutableLocation location, std::string command,
                           InputSourceFactory openInput)
    : project_(std::move(project)),
      location_(std::move(location)),
      command_(std::move(command)),
      openInput_(std::move(openInput)) {
  // Calling an empty std::function throws, so the default goes in here and NewDirectX8 can pass
  // the factory on without a check.
  if (!openInput_) {
    openInput_ = [] { return std::make_shared<X11InputSource>(); };
  }
}

LinuxRuntime::~LinuxRuntime() {
  // Windows go before the video subsystem they live in.
  forms_.clear();
}

// Forms are matched by address, so a form must stay where it is while loaded. The result points
// into forms_, and adding or erasing an entry there can leave it dangling.
LinuxRuntime::LoadedForm* LinuxRuntime::Find(const Form& form) {
  const auto found = std::find_if(forms_.begin(), forms_.end(), [&](const LoadedForm& f) { return f.form == &form; });
  return found == forms_.end() ? nullptr : &*found;
}

const LinuxRuntime::LoadedForm* LinuxRuntime::Find(const Form& form) const {
  return const_cast<LinuxRuntime*>(this)->Find(form);
}

LinuxRuntime::LoadedForm LinuxRuntime::CreateNativeForm(Form& form) {
  LoadedForm loaded;
  loaded.form = &form;
  if (form.Description().Border == BorderStyle::None) {
    // The first borderless form starts the video subsystem and later ones share it. Until then
    // video_ is null, which DoEvents tests.
    if (!video_) {
      video_ = SdlVideo::Start();
    }
    loaded.sdlWindow = SdlWindow::CreateSaverWindow(video_);
    loaded.native = std::make_unique<SdlSaverWindow>(loaded.sdlWindow);
  } else {
    Form* target = &form;
    NativeFormEvents events;
    // The callbacks hold the form's address, not its LoadedForm: that entry moves when forms_
    // grows.
    events.Click = [target](std::string_view control) { target->Click(control); };
    events.CloseRequest = [this, target] { Unload(*target); };
    loaded.native = CreateGtkDialog(form.Description(), std::move(events), location_.Folder + "/vintrel-32.png");
  }
  return loaded;
}

void LinuxRuntime::Load(Form& form) {
  // A second Load does nothing and raises no second load event, so Show can call it every time.
  if (Find(form) != nullptr) {
    return;
  }
  try {
    forms_.push_back(CreateNativeForm(form));
  } catch (const Error& error) {
    // Start-up passes over a window that can't be opened (no display, say)
    // without a word; standard error at least says why nothing appeared.
    const FormDescription& description = form.Description();
    std::cerr << "vintrel: the window \"" << (description.Caption.empty() ? description.Name : description.Caption)
              << "\" could not be opened: " << error.Description() << '\n';
    throw;
  }
  // The form counts as loaded while its Load event runs, as it may show
  // itself from there.
  form.Form_Load();
}

void LinuxRuntime::Show(Form& form) {
  Load(form);
  // Looked up only after Load, because the form's load event may have unloaded it again; then
  // there is nothing to show.
  if (LoadedForm* loaded = Find(form)) {
    loaded->native->Show();
  }
}

void LinuxRuntime::Unload(Form& form) {
  LoadedForm* loaded = Find(form);
  if (loaded == nullptr || loaded->unloading) {
    return;  // not loaded, or its Unload event is running and unloading it again
  }
  // Both paths that keep the form loaded, an Error and a cancel, must clear this flag again, or
  // later calls would return at the check above.
  loaded->unloading = true;
  std::int16_t cancel = 0;
  try {
    form.Form_Unload(cancel);
  } catch (const Error&) {
    // The event may have changed forms_, so `loaded` can't be used any more.
    if (LoadedForm* still = Find(form)) {
      still->unloading = false;
    }
    throw;
  }
  // Look again: the event may have loaded or unloaded other forms.
  const auto found = std::find_if(forms_.begin(), forms_.end(), [&](const LoadedForm& f) { return f.form == &form; });
  if (found == forms_.end()) {
    return;
  }
  if (cancel != 0) {
    found->unloading = false;
    return;
  }
  // Erasing the entry destroys the native form and gives up its share of the SDL window. Once the
  // last entry is gone, RunWhileFormsLoaded returns.
  forms_.erase(found);
}

bool LinuxRuntime::IsLoaded(const Form& form) const { return Find(form) != nullptr; }

WindowHandle LinuxRuntime::hWnd(const Form& form) const {
  const LoadedForm* loaded = Find(form);
  return loaded != nullptr ? loaded->native->Handle() : 0;
}

std::string LinuxRuntime::ControlText(const Form& form, std::string_view control) const {
  const LoadedForm* loaded = Find(form);
  if (loaded == nullptr) {
    throw Error(kErrControlNotFound, "Control '" + std::string(control) + "' not found: the form is not loaded");
  }
  return loaded->native->ControlText(control);
}

void LinuxRuntime::SetControlText(Form& form, std::string_view control, std::string_view text) {
  LoadedForm* loaded = Find(form);
  if (loaded == nullptr) {
    throw Error(kErrControlNotFound, "Control '" + std::string(control) + "' not found: the form is not loaded");
  }
  loaded->native->SetControlText(control, text);
}

// A null sdlWindow marks a dialog: CreateNativeForm fills it in for borderless forms only.
bool LinuxRuntime::AnyDialogLoaded() const {
  return std::any_of(forms_.begin(), forms_.end(), [](const LoadedForm& f) { return !f.sdlWindow; });
}

std::vector<Form*> LinuxRuntime::SdlForms() const {
  std::vector<Form*> forms;
  for (const LoadedForm& loaded : forms_) {
    if (loaded.sdlWindow) {
      forms.push_back(loaded.form);
    }
  }
  return forms;
}

// Dialogs are skipped, and a handle that no loaded SDL window has gives null. The shared pointer
// lets a caller keep the window beyond its form's entry.
std::shared_ptr<SdlWindow> LinuxRuntime::SdlWindowOf(WindowHandle handle) const {
  for (const LoadedForm& loaded : forms_) {
    if (loaded.sdlWindow && static_cast<WindowHandle>(loaded.sdlWindow->Id()) == handle) {
      return loaded.sdlWindow;
    }
  }
  return nullptr;
}

void LinuxRuntime::RunWhileFormsLoaded() {
  while (!forms_.empty()) {
    if (AnyDialogLoaded()) {
      // While a dialog is loaded GTK's loop runs instead, and this loop takes no SDL events.
      // Afterwards forms_ is tested again before any wait, as the dialog may have been the last
      // form.
      RunGtkLoop([this] { return AnyDialogLoaded(); });
      continue;
    }
    SDL_Event event;
    // The wait is bounded so that the loop's conditions are tested again after 100 ms without an
    // event. On a timeout the result is 0 and there is no event to handle.
    if (SDL_WaitEventTimeout(&event, static_cast<int>(kIdleWaitMilliseconds)) != 0) {
      Handle(event, true);
    }
  }
}

void LinuxRuntime::DoEvents() {
  if (!video_) {
    return;
  }
  SDL_Event event;
  // Empties the queue. Keys and mouse buttons are taken off it too but have no effect here, since
  // idle is false; closing and quitting still unload.
  while (SDL_PollEvent(&event) != 0) {
    Handle(event, false);
  }
}

void LinuxRuntime::Handle(const SDL_Event& event, bool idle) {
  // Copies of what to unload: an Unload event may end the process from here.
  if (event.type == SDL_QUIT) {
    for (Form* form : SdlForms()) {
      Unload(*form);
    }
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
  for (const LoadedForm& loaded : forms_) {
    if (loaded.sdlWindow && loaded.sdlWindow->Id() == windowId) {
      Form* form = loaded.form;
      Unload(*form);
      // Leave at once: Unload may have erased an entry, which makes this loop's iterator invalid.
      return;
    }
  }
}

void LinuxRuntime::MsgBox(std::string_view prompt) {
  // The first shown saver window in load order becomes the box's parent; with none shown it stays
  // null and the box has no parent.
  SDL_Window* parent = nullptr;
  for (const LoadedForm& loaded : forms_) {
    if (loaded.sdlWindow && loaded.sdlWindow->IsShown()) {
      parent = loaded.sdlWindow->Get();
      break;
    }
  }
  ShowMessageBox(project_.Title, prompt, parent);
}

std::string LinuxRuntime::GetSetting(std::string_view application, std::string_view section, std::string_view key,
                                     std::string_view defaultValue) {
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

// Leaves by an exception rather than std::exit, so objects on the stack are destroyed on the way
// to the handler.
void LinuxRuntime::End() { throw ProcessEnd{0}; }

}  // namespace vintrel::linux_backend

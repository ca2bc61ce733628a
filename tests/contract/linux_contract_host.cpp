/*
 * Clicks real GTK dialog buttons for the contract's cases and works out what the runtime should
 * report about its own process. A press goes from the control's name to its caption in the form's
 * description, then to the GTK window and down its widget tree to the first button with that
 * caption, so button captions within a dialog must differ.
 */
#include "linux_contract_host.h"

#include <gtest/gtest.h>

#include "platform/linux/dialog/gtk_toolkit.h"

namespace vintrel::contract {
namespace {

std::filesystem::path ThisProgram() { return std::filesystem::canonical("/proc/self/exe"); }

// The GTK button of that caption inside a container, at any depth.
GtkWidget* ButtonShowing(GtkWidget* widget, const std::string& caption) {
  if (GTK_IS_BUTTON(widget)) {
    const char* label = gtk_button_get_label(GTK_BUTTON(widget));
    return label != nullptr && caption == label ? widget : nullptr;
  }
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
      found = ButtonShowing(static_cast<GtkWidget*>(child->data), caption);
    }
    // Only the list is the caller's to free; the widgets in it still belong to the container.
    g_list_free(children);
  }
  return found;
}

}  // namespace

LinuxContractHost::LinuxContractHost(linux_backend::DisplayPathTable paths)
    : runtime_(ProjectDescription{"contract"}, linux_backend::LocationOfThisProgram(nullptr), "contract /c:1234",
               std::nullopt, linux_backend::LinkedGtkDialogs(), std::move(paths)) {}

void LinuxContractHost::PressButton(Form& form, std::string_view control) {
  std::string caption;
  for (const ControlDescription& described : form.Description().Controls) {
    if (described.Name == control) {
      caption = described.Text;
    }
  }
  GtkWidget* window = DialogWindow(runtime_.hWnd(form));
  GtkWidget* button = window != nullptr ? ButtonShowing(window, caption) : nullptr;
  // A fatal assertion returns from this function at once, so a null button never reaches the
  // click.
  ASSERT_NE(button, nullptr) << "no button " << control;
  gtk_button_clicked(GTK_BUTTON(button));
}

std::string LinuxContractHost::ExpectedAppPath() const { return ThisProgram().parent_path().string(); }
std::string LinuxContractHost::ExpectedAppExeName() const { return ThisProgram().stem().string(); }

}  // namespace vintrel::contract

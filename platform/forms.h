#pragma once
// Forms as the program describes them. A window class of the program derives
// from Form, describes its window and controls as data, and handles the
// events the forms layer raises. Each backend turns the description into a
// native window or dialog.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

enum class ControlKind { Label, TextBox, CommandButton };

// Geometry is in twips: 1440 to the logical inch, 15 to a pixel at 96 dpi.
struct ControlDescription {
  std::string Name;
  ControlKind Kind = ControlKind::Label;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::string Text;            // caption, or the text box's text when the window is created
  bool Default = false;        // Enter clicks it
  bool Cancel = false;         // Escape clicks it
  std::int32_t TabIndex = 0;
};

enum class BorderStyle {
  None,         // no frame, no caption: the full-screen saver window
  FixedDialog,  // fixed frame, caption and close box, not resizable
};

enum class WindowState { Normal, Maximized };

enum class StartUpPosition { Manual, CenterScreen };

struct FormDescription {
  std::string Name;
  std::string Caption;
  BorderStyle Border = BorderStyle::FixedDialog;
  WindowState State = WindowState::Normal;
  bool ControlBox = true;
  bool MinButton = false;
  bool MaxButton = false;
  std::int32_t ClientWidth = 0;   // twips
  std::int32_t ClientHeight = 0;  // twips
  StartUpPosition Position = StartUpPosition::Manual;
  bool ShowInTaskbar = true;
  bool UsesApplicationIcon = true;
  std::vector<ControlDescription> Controls;
};

class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form() = default;

  [[nodiscard]] virtual const FormDescription& Description() const = 0;

  // Events raised by the forms layer. Load runs when the window is loaded,
  // before it is shown; Unload runs before the window is destroyed and may
  // refuse by setting Cancel non-zero; Click runs for a command button.
  virtual void Form_Load() {}
  virtual void Form_Unload(std::int16_t& Cancel) { static_cast<void>(Cancel); }
  virtual void Click(std::string_view controlName) { static_cast<void>(controlName); }
};

}  // namespace vintrel

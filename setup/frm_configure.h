#pragma once
// The setup dialog: one text box holding the stored flake count, OK to save
// it as typed, Cancel to leave it. The window and its controls are data; each
// backend builds its native dialog from them.

#include <string_view>

#include "platform/forms.h"
#include "platform/runtime.h"

namespace vintrel {

class frmConfigure final : public Form {
 public:
  explicit frmConfigure(Runtime& runtime);

  [[nodiscard]] const FormDescription& Description() const override;
  void Form_Load() override;
  void Click(std::string_view controlName) override;

  void cmdOK_Click();
  void cmdCancel_Click();

 private:
  Runtime& runtime_;
};

}  // namespace vintrel

#pragma once
// A tiny in-process runtime for the frame benchmarks: forms without windows,
// the flake count as the only setting, input that never ends the run, and a
// display device of the benchmark's choice. Loading the saver window runs its
// set-up and first frame; the first pass of the event pump then hands control
// back to the benchmark, which drives the frames itself.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/runtime.h"

namespace vintrel::bench {

// Makes the display device from the saver's present parameters.
using DeviceFactory = std::function<std::shared_ptr<Direct3DDevice8>(const D3DPRESENT_PARAMETERS&)>;

class BenchRuntime final : public Runtime {
 public:
  BenchRuntime(std::int32_t flakeCount, std::string pictureFolder, DeviceFactory makeDevice,
               std::function<std::shared_ptr<D3DX8>()> makeTextureLoader);

  // Loads the saver window up to the end of its first frame. False when set-up
  // failed; the messages say why.
  bool StartSaver(Form& saverWindow);
  const std::vector<std::string>& Messages() const { return messages_; }

  void Load(Form& form) override;
  void Show(Form& form) override;
  void Unload(Form& form) override;
  [[nodiscard]] bool IsLoaded(const Form& form) const override { return loaded_.contains(&form); }
  [[nodiscard]] WindowHandle hWnd(const Form& form) const override;
  [[nodiscard]] std::string ControlText(const Form&, std::string_view) const override { return {}; }
  void SetControlText(Form&, std::string_view, std::string_view) override {}
  void RunWhileFormsLoaded() override {}
  void MsgBox(std::string_view prompt) override { messages_.emplace_back(prompt); }
  [[nodiscard]] std::string GetSetting(std::string_view application, std::string_view section, std::string_view key,
                                       std::string_view defaultValue) override;
  void SaveSetting(std::string_view, std::string_view, std::string_view, std::string_view) override {}
  [[nodiscard]] std::string Command() const override { return "/s"; }
  [[nodiscard]] std::string AppPath() const override { return pictureFolder_; }
  [[nodiscard]] std::string AppExeName() const override { return "vintrel"; }
  void DoEvents() override;
  RandomSequence& Random() override { return random_; }
  std::shared_ptr<DirectX8> NewDirectX8() override;
  std::shared_ptr<D3DX8> NewD3DX8() override { return makeTextureLoader_(); }
  [[noreturn]] void End() override { throw ProcessEnd{}; }

 private:
  std::int32_t flakeCount_;
  std::string pictureFolder_;
  DeviceFactory makeDevice_;
  std::function<std::shared_ptr<D3DX8>()> makeTextureLoader_;
  RandomSequence random_;
  std::set<const Form*> loaded_;
  std::vector<std::string> messages_;
  bool handBack_ = false;
};

// The program's "\" separators as this file system's.
std::string NativePath(std::string_view path);

}  // namespace vintrel::bench

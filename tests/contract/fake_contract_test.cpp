// The contract on the test backend, which most program tests run on.

#include "contract_gtest.h"
#include "platform/fake/fake_runtime.h"

namespace vintrel::contract {
namespace {

// Puts the test runtime behind the Host interface, so that the contract's cases can drive it
// without real windows.
class FakeHost final : public Host {
 public:
  // Must stay the same text as ExpectedCommand returns.
  FakeHost() { runtime_.commandLine = "contract /c:1234"; }

  Runtime& TheRuntime() override { return runtime_; }
  void RequestClose(Form& form) override { runtime_.CloseWindow(form); }
  void PressButton(Form& form, std::string_view control) override { runtime_.PressButton(form, control); }
  // Nothing here comes later than the next pass.
  bool PumpUntil(const std::function<bool()>& done) override {
    // done is asked before each pass, so a condition that already holds runs none, and one that
    // never holds costs three passes.
    for (int pass = 0; pass < 3 && !done(); ++pass) {
      runtime_.DoEvents();
    }
    // Asked once more, since the third pass may have met the condition.
    return done();
  }

  [[nodiscard]] std::string SettingsApplication() const override { return "vintrel-contract"; }
  [[nodiscard]] std::string ExpectedCommand() const override { return "contract /c:1234"; }
  // The constructor sets no folder or name, so this and the next are what FakeRuntime reports by
  // itself.
  [[nodiscard]] std::string ExpectedAppPath() const override { return "C:\\Saver"; }
  [[nodiscard]] std::string ExpectedAppExeName() const override { return "vintrel"; }

 private:
  fake::FakeRuntime runtime_;
};

TEST_P(ContractTest, HoldsOnTheTestBackend) { RunOnHost<FakeHost>(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Fake, ContractTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace vintrel::contract

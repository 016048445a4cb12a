// One application object for the whole test program, as a program has.
#include <gtest/gtest.h>

#include <memory>

#include "ui/forms.h"

namespace {

class QtApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    FApplication = std::make_unique<ui::TApplication>(FArgc, FArgv);
    FApplication->Initialize();
  }
  void TearDown() override { FApplication.reset(); }

 private:
  int FArgc = 1;
  char FName[8] = "test_ui";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<ui::TApplication> FApplication;
};

[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

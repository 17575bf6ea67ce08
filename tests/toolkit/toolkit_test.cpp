#include <gtest/gtest.h>

#include "toolkit/form.h"
#include "toolkit/headless.h"

TEST(Toolkit, Builds) {
  tk::HeadlessApp app;
  tk::Form f(app, "f", tk::FormKind::kDialog);
  tk::CheckBox c(f, "c");
  c.SetValue(1);
  EXPECT_EQ(c.value(), 1);
}

// The model table: the built-in rows, and the rows a test registers at run time.

#include "core/models.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registered_model.h"
#include "core/startup.h"

namespace {

// Names are copied out in table order, so a list taken before a registration still shows the old
// table when it is compared afterwards.
std::vector<std::string> Names() {
  std::vector<std::string> v;
  for (const Model& m : Models()) v.push_back(m.name);
  return v;
}

TEST(ModelTable, BuiltInRowsInMenuOrder) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"QV2410", "QV2450", "QV7720", "QV7730", "QV7790"}));
  // The text passed in joins just the last two names; commas separate the ones before. With the
  // filter QV7720 drops out, and the joining text still lands before the last name that is left.
  EXPECT_EQ(ModelNames(" or "), "QV2410, QV2450, QV7720, QV7730 or QV7790");
  EXPECT_EQ(ModelNames(" or ", CommandLineSelects), "QV2410, QV2450, QV7730 or QV7790");
  EXPECT_EQ(FindModel("None"), nullptr);
  EXPECT_EQ(FindModel("qv2410"), nullptr) << "model texts are compared exactly";
}

TEST(ModelTable, RegisteredRowComesLastAndGoesAgain) {
  {
    test::RegisteredModel own(test::OwnGyro());
    ASSERT_TRUE(own.registered());
    const Model* m = FindModel("QV7799");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, ModelKind::kGyro);
    EXPECT_DOUBLE_EQ(m->rows[0].scale, 1.0 / 2.0475);
    EXPECT_EQ(Names().back(), "QV7799");
    EXPECT_TRUE(HasNegativeSelfTest("QV7799"));
    EXPECT_FALSE(IsAccelerometer("QV7799"));
    EXPECT_EQ(ModelNames(" and "), "QV2410, QV2450, QV7720, QV7730, QV7790 and QV7799");

    // Another row leaves the first where it was.
    test::RegisteredModel second(test::OwnGyro("QV7798", 3.0));
    ASSERT_TRUE(second.registered());
    // The same address must come back, because code may hold a Model pointer while rows are added.
    // Storage that moves its elements as it grows would leave m dangling.
    EXPECT_EQ(FindModel("QV7799"), m);
  }
  // The end of the block destroyed `second` and then `own`, and each took its row out by name, so
  // the five built-in rows are left.
  EXPECT_EQ(FindModel("QV7799"), nullptr);
  EXPECT_EQ(Models().size(), 5u);
  EXPECT_FALSE(UnregisterModel("QV7790")) << "the built-in rows stay";
  EXPECT_NE(FindModel("QV7790"), nullptr);
}

struct RefusalCase {
  const char* what;
  Model model;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

// Starts from a row that registers as it stands, so the one change is what gets it refused. The
// parameter is a plain function pointer, which a lambda converts to only if it captures nothing.
Model With(void (*change)(Model&)) {
  Model m = test::OwnGyro();
  change(m);
  return m;
}

class RefusedRowTest : public testing::TestWithParam<RefusalCase> {};

// Each refusal is of a row that would break something downstream: a name the settings file or
// the command line cannot carry back, an entry past the channel table, a model the silent-board
// watch would not count.
TEST_P(RefusedRowTest, AddsNothing) {
  const std::vector<std::string> before = Names();
  EXPECT_FALSE(RegisterModel(GetParam().model));
  EXPECT_EQ(Names(), before);
}

// OwnGyro uses entries 0, 2 and 3, so setting rows[2].entry to 0 repeats the entry of rows[0].
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedRowTest,
    testing::Values(RefusalCase{"TakenName", test::OwnGyro("QV7730")},
                    RefusalCase{"None", test::OwnGyro("None")},
                    RefusalCase{"EmptyName", test::OwnGyro("")},
                    RefusalCase{"Blank", test::OwnGyro("QV 7799")},
                    RefusalCase{"LineBreak", test::OwnGyro("QV7799\r\n")},
                    RefusalCase{"Ampersand", test::OwnGyro("QV&7799")},
                    RefusalCase{"NoRows", With([](Model& m) { m.rows.clear(); })},
                    RefusalCase{"EntryPastTable",
                                With([](Model& m) { m.rows[1].entry = kChannelCount; })},
                    RefusalCase{"NegativeEntry", With([](Model& m) { m.rows[1].entry = -1; })},
                    RefusalCase{"EntryTwice", With([](Model& m) { m.rows[2].entry = 0; })},
                    RefusalCase{"NoFullCode", With([](Model& m) { m.full_code = 0; })}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CommandLine, SelectsARegisteredModelOfAKnownKind) {
  test::RegisteredModel own(test::OwnGyro());
  test::RegisteredModel mux(With([](Model& m) {
    m.name = "QV7721";
    m.kind = ModelKind::kQv7720;
  }));
  ProgramState s;
  SetStartValues(s);
  ApplyCommandLine(s, "QV7799");
  EXPECT_EQ(s.DeviceModel, "QV7799");
  // QV7721 is in the table and differs from QV7799 in name and kind alone, so its kind is what
  // rules it out. The refused call leaves the model chosen by the call before.
  ApplyCommandLine(s, "QV7721");
  EXPECT_EQ(s.DeviceModel, "QV7799") << "no multiplexer board from the command line";
  EXPECT_EQ(ModelNames(" or ", CommandLineSelects), "QV2410, QV2450, QV7730, QV7790 or QV7799");
}

}  // namespace

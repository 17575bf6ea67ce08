// The links' rows: each link's number, name, texts and reads, found by what the program keeps
// (LinkKind, the batch name), and the main window showing the link chosen.

#include "devices/link_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devices/device_fixture.h"
#include "toolkit/menu.h"

namespace {

using devtest::DeviceBench;

struct LinkCase {
  Link kind;
  const char* name;            // batch mode's --interface NAME
  const char* interface_text;  // the Interface field
  const char* port_text;       // the Port field on the bench
  const char* menu_item;       // the Interface menu's item
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.name; }

class LinkRowTest : public testing::TestWithParam<LinkCase> {};

// The settings file keeps the number; the row must be found by it and by its batch name.
TEST_P(LinkRowTest, IsFoundByItsNumberAndName) {
  const LinkCase& c = GetParam();
  const LinkType* link = FindLinkType(c.kind);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->kind, c.kind);
  EXPECT_STREQ(link->name, c.name);
  EXPECT_EQ(FindLinkTypeNamed(c.name), link);
  ProgramState s;
  s.LinkKind = c.kind;
  EXPECT_EQ(LinkTypeOf(s), link);
  for (size_t kind = 0; kind < kModelKinds; ++kind) {
    EXPECT_NE(link->sample_reads[kind], nullptr) << "model kind " << kind;
  }
}

// Choosing the link shows its texts and checks its menu item alone.
TEST_P(LinkRowTest, ShowsItselfAsTheLinkChosen) {
  const LinkCase& c = GetParam();
  DeviceBench b;
  b.UseLink(c.kind == Link::kParallel ? 1 : 2);
  for (const LinkType* other : LinkTypes()) other->menu_item(b.w()).SetChecked(true);
  ShowLink(b.p, *FindLinkType(c.kind));
  EXPECT_EQ(b.w().txtInterface.text(), c.interface_text);
  EXPECT_EQ(b.w().txtPort.text(), c.port_text);
  for (const LinkType* other : LinkTypes()) {
    tk::Menu& item = other->menu_item(b.w());
    EXPECT_EQ(item.checked(), item.name() == c.menu_item) << item.name();
  }
  UncheckLinks(b.p);
  for (const LinkType* other : LinkTypes()) EXPECT_FALSE(other->menu_item(b.w()).checked());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkRowTest,
    testing::Values(LinkCase{Link::kParallel, "parallel", "Parallel", "378", "mnuPort"},
                    LinkCase{Link::kUsb, "usb", "USB", "Ezusb-0", "mnuUSB"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(LinkTypes, EachNumberNameAndMenuItemOnce) {
  std::set<int> kinds;
  std::set<std::string> names;
  DeviceBench b;
  std::set<const tk::Menu*> items;
  for (const LinkType* link : LinkTypes()) {
    EXPECT_NE(link->kind, Link::kNone) << link->name;
    EXPECT_TRUE(kinds.insert(static_cast<int>(link->kind)).second) << link->name;
    EXPECT_TRUE(names.insert(link->name).second) << link->name;
    EXPECT_TRUE(items.insert(&link->menu_item(b.w())).second) << link->name;
  }
}

// No link, a number no link has (a settings file may hold one), a name no link has.
TEST(LinkTypes, NoneAndUnknownHaveNoRow) {
  EXPECT_EQ(FindLinkType(Link::kNone), nullptr);
  EXPECT_EQ(FindLinkType(static_cast<Link>(7)), nullptr);
  EXPECT_EQ(FindLinkType(static_cast<Link>(-1)), nullptr);
  EXPECT_EQ(FindLinkTypeNamed("serial"), nullptr);
  EXPECT_EQ(FindLinkTypeNamed(""), nullptr);
  EXPECT_EQ(FindLinkTypeNamed("Parallel"), nullptr);  // the field's text is not the name
}

// A model kind beyond the row's reads reads nothing rather than past the table.
TEST(LinkTypes, AKindTheRowDoesNotHoldReadsZero) {
  DeviceBench b;
  b.UseParallel();
  const int64_t accesses = b.bench.accesses();
  EXPECT_EQ(ReadOnLink(*FindLinkType(Link::kParallel), static_cast<ModelKind>(kModelKinds), b.p),
            0);
  EXPECT_EQ(b.bench.accesses(), accesses);
}

struct WhereCase {
  Link link;
  const char* text;  // WHERE of --interface NAME:WHERE
  bool ok;
  int32_t where;
};

std::ostream& operator<<(std::ostream& os, const WhereCase& c) {
  return os << "link " << static_cast<int>(c.link) << " '" << c.text << "'";
}

class BatchWhereTest : public testing::TestWithParam<WhereCase> {};

// A port address as the port dialog takes it (hex, not 0, 16 bits); a card slot 0 to 3.
TEST_P(BatchWhereTest, IsReadAsTheLinkTakesIt) {
  const WhereCase& c = GetParam();
  int32_t where = -99;
  EXPECT_EQ(FindLinkType(c.link)->parse_batch_where(c.text, where), c.ok);
  EXPECT_EQ(where, c.ok ? c.where : -99) << "nothing is written for a refused text";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BatchWhereTest,
    testing::Values(
        WhereCase{Link::kParallel, "378", true, 0x378},
        WhereCase{Link::kParallel, "0x3BC", true, 0x3BC},
        WhereCase{Link::kParallel, "0X278", true, 0x278},
        WhereCase{Link::kParallel, "ffff", true, -1},  // the 16-bit pattern
        WhereCase{Link::kParallel, "0", false, 0}, WhereCase{Link::kParallel, "0x", false, 0},
        WhereCase{Link::kParallel, "", false, 0}, WhereCase{Link::kParallel, "10000", false, 0},
        WhereCase{Link::kParallel, "37g", false, 0}, WhereCase{Link::kParallel, "-378", false, 0},
        WhereCase{Link::kUsb, "0", true, 0}, WhereCase{Link::kUsb, "3", true, 3},
        WhereCase{Link::kUsb, "03", true, 3}, WhereCase{Link::kUsb, "4", false, 0},
        WhereCase{Link::kUsb, "-1", false, 0}, WhereCase{Link::kUsb, "", false, 0},
        WhereCase{Link::kUsb, "1x", false, 0}, WhereCase{Link::kUsb, "99999999999", false, 0}));

// The EzUsb items' slot is checked: a slot no table has changes nothing.
TEST(LinkTypes, AUsbSlotOutsideTheTableIsNotChosen) {
  DeviceBench b;
  b.UseUsb();
  const std::string card = b.p.state.CurrentUsbAdapter.DeviceName;
  for (int32_t slot : {-1, kUsbSlots, 1000}) {
    FindLinkType(Link::kUsb)->choose(b.p, slot);
    EXPECT_EQ(b.p.state.CurrentUsbAdapter.DeviceName, card) << slot;
    EXPECT_EQ(b.w().txtPort.text(), card) << slot;
  }
}

struct TrailCase {
  const char* model;
  Link link;
  bool trails;
};

std::ostream& operator<<(std::ostream& os, const TrailCase& c) {
  return os << c.model << " link " << static_cast<int>(c.link);
}

class TrailTest : public testing::TestWithParam<TrailCase> {};

// The SPI chips on the parallel port return, in each frame, what the frame before selected; the
// QV7720's read and every adapter transfer return the input they name.
TEST_P(TrailTest, ReadsTrailByOneOnlyForTheSpiChipsOnThePort) {
  ProgramState s;
  s.DeviceModel = GetParam().model;
  s.LinkKind = GetParam().link;
  EXPECT_EQ(ReadsTrailByOne(s), GetParam().trails);
}

INSTANTIATE_TEST_SUITE_P(ModelsAndLinks, TrailTest,
                         testing::Values(TrailCase{"QV2410", Link::kParallel, true},
                                         TrailCase{"QV7790", Link::kParallel, true},
                                         TrailCase{"QV7720", Link::kParallel, false},
                                         TrailCase{"QV2450", Link::kUsb, false},
                                         TrailCase{"QV7730", Link::kUsb, false},
                                         TrailCase{"QV7720", Link::kUsb, false},
                                         TrailCase{"None", Link::kParallel, false},
                                         TrailCase{"QV7730", Link::kNone, false}));

}  // namespace

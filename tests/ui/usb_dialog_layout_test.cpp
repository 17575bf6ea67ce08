// The two adapter dialogs' layout in twips: every control lies inside its frame or the dialog's
// client area, and no two controls of one container overlap.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "forms/windows.h"
#include "ui/usb_window_fixture.h"

namespace uiusb {
namespace {

// Measures a dialog as the headless toolkit lays it out and fails on controls that stick out or
// collide. BoxOf reduces a control to its four edges, Overlap compares two such boxes, and
// ExpectTidy applies both to a container's children, then calls itself for the frames it finds.
// The test starts the program, fetches the form through the case's function and shows it before
// the walk.
struct Box {
  float left, top, right, bottom;
};

// A line is kept as two end points in either order, hence min and max: x1 = 300 and x2 = 100 give
// left 100, right 300.
Box BoxOf(const tk::Control& c) {
  if (c.kind() == tk::Kind::kLine) {
    const auto& l = static_cast<const tk::Line&>(c);
    return {std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2()), std::max(l.x1(), l.x2()),
            std::max(l.y1(), l.y2())};
  }
  return {c.left(), c.top(), c.left() + c.width(), c.top() + c.height()};
}

// The comparisons are strict, so controls that merely share an edge pass: one ending at 100 and
// one starting at 100 do not overlap.
bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Checks the children of `container`, whose inner size is `width` x `height`, and the frames
// among them in turn.
void ExpectTidy(const tk::Container& container, const std::string& where, float width,
                float height) {
  const std::vector<tk::Control*>& children = container.children();
  for (size_t i = 0; i < children.size(); ++i) {
    const tk::Control& c = *children[i];
    const Box b = BoxOf(c);
    EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height)
        << c.FullName() << " reaches outside " << where;
    // Starting at i + 1 takes each pair once and never compares a control with itself.
    for (size_t j = i + 1; j < children.size(); ++j) {
      const tk::Control& other = *children[j];
      EXPECT_FALSE(Overlap(b, BoxOf(other))) << c.FullName() << " overlaps " << other.FullName();
    }
    // Children of a frame are measured from the frame's own corner, so its width and height become
    // the new limits.
    if (c.kind() == tk::Kind::kFrame) {
      ExpectTidy(static_cast<const tk::Frame&>(c), c.FullName(), c.width(), c.height());
    }
  }
}

struct DialogCase {
  const char* name;
  // Takes the program because the form can be fetched only after Start has run in the test.
  std::function<tk::Form&(Program&)> form;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class DialogLayoutTest : public UsbWindowTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(DialogLayoutTest, ControlsStayInsideTheirContainersAndApart) {
  Program& p = Start(Settings("QV2410", 0), CardsAt({0}));
  tk::Form& f = GetParam().form(p);
  f.Show();  // the headless backend lays out the client area
  ExpectTidy(f, f.name(), f.client_width(), f.client_height());
  f.Hide();
}

INSTANTIATE_TEST_SUITE_P(Table, DialogLayoutTest,
                         testing::Values(DialogCase{"Selection",
                                                    [](Program& p) -> tk::Form& {
                                                      return forms::WindowsOf(p).frmUSBselect();
                                                    }},
                                         DialogCase{"Console",
                                                    [](Program& p) -> tk::Form& {
                                                      return forms::WindowsOf(p).frmUSBdebug();
                                                    }}),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace uiusb

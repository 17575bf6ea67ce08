/*
 * Runs the adapter search against scripted cards and checks which one becomes current, and that a
 * search without a usable card resets an earlier choice.
 */
#include "links/usb_select.h"

#include <gtest/gtest.h>

#include "links/usb_fixture.h"

namespace {

using usbtest::UsbLinkTest;

TEST_F(UsbLinkTest, SelectTakesTheFirstPresentCardAndSendsNothing) {
  // The two reply bytes are the parts of the firmware revision: 1 and 3 give 1.3.
  AddCard("Ezusb-1").reads = {{true, {1, 3}}};
  AddCard("Ezusb-3", kProductMcp).reads = {{true, {2, 0}}};
  UsbSelectAdapter(p_);
  const ProgramState& s = p_.state;
  EXPECT_TRUE(s.UsbReady);
  EXPECT_EQ(s.UsbAdapterIndex, 1);
  EXPECT_EQ(s.CurrentUsbAdapter.DeviceName, "Ezusb-1");
  EXPECT_FLOAT_EQ(s.CurrentUsbAdapter.FirmwareRev, 1.3f);
  // The search goes on after its choice, so the later card is in the table too.
  EXPECT_TRUE(s.UsbAdapterTable[3].Present);
  // Only the two firmware-revision commands went to the cards.
  EXPECT_EQ(usb_.Ioctls(platform::ezusb::kBulkWrite).size(), 2u);
}

TEST_F(UsbLinkTest, SelectWithoutAUsableCardLeavesUsbReadyFalse) {
  // Stale values from an earlier choice, so the reset is visible.
  p_.state.UsbReady = true;
  p_.state.UsbAdapterIndex = 2;
  UsbSelectAdapter(p_);
  EXPECT_FALSE(p_.state.UsbReady);
  EXPECT_EQ(p_.state.UsbAdapterIndex, -1);
  EXPECT_TRUE(app_.messages.empty());

  // Identified but its board information fails: counted, yet none is present.
  AddCard("Ezusb-0");
  p_.state.UsbReady = true;
  UsbSelectAdapter(p_);
  EXPECT_EQ(p_.state.UsbAdapterCount, 1);
  EXPECT_FALSE(p_.state.UsbReady);
  EXPECT_EQ(p_.state.UsbAdapterIndex, -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error getting Board Info"});
}

}  // namespace

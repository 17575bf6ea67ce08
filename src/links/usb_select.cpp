/*
 * Rescans the adapter slots and selects the lowest-numbered one holding a card.
 */
#include "links/usb_select.h"

#include "core/program.h"
#include "links/ezusb.h"

void UsbSelectAdapter(Program& p) {
  ProgramState& s = p.state;
  // Reset before the scan, so finding no card leaves none selected.
  s.UsbReady = false;
  s.UsbAdapterIndex = -1;
  ScanUsbAdapters(p);
  if (s.UsbAdapterCount == 0) return;
  for (int slot = 0; slot < kUsbSlots; ++slot) {
    const UsbAdapterInfo& info = s.UsbAdapterTable[static_cast<size_t>(slot)];
    if (info.Present) {
      s.CurrentUsbAdapter = info;
      s.UsbAdapterIndex = static_cast<int16_t>(slot);
      s.UsbReady = true;
      return;
    }
  }
}

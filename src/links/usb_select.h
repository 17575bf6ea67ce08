#pragma once

struct Program;

// Scans the card slots and makes the first present card CurrentUsbAdapter (UsbAdapterIndex,
// UsbReady); with none, UsbReady is false and UsbAdapterIndex -1. Sends nothing to the card.
void UsbSelectAdapter(Program& p);

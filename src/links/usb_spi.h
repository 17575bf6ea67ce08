#pragma once

#include <cstdint>

struct Program;

// The adapter card's command set, sent on pipe 0 with replies on pipe 1.
inline constexpr uint8_t kUsbCmdFirmwareRev = 0;
inline constexpr uint8_t kUsbCmdReadSetup = 1;
inline constexpr uint8_t kUsbCmdSetWordDelay = 11;
inline constexpr uint8_t kUsbCmdSetStaticBits = 12;
inline constexpr uint8_t kUsbCmdTransferPos = 13;
inline constexpr uint8_t kUsbCmdTransferNeg = 14;
inline constexpr int kUsbMaxWords = 16;
inline constexpr int kUsbPacketSize = 41;  // bytes 0..40

// The four operations on CurrentUsbAdapter. Each does nothing while UsbReady is false; each
// opens the card, sends, reads and closes it; a failure shows its message and clears UsbReady.

// Sends UsbSpiOut(1..n) on UsbSpiChipSelect and fills UsbSpiIn(1..n). n above 16 is limited to
// 16 (in the caller's variable too); a transfer of 0 words sends nothing.
void UsbSpiTransfer(Program& p, uint8_t& n);
// Command 12; records the bits in UsbStaticBits.
void UsbSpiSetStaticBits(Program& p, uint8_t& bits);
// Command 11; a delay of 0 becomes 1 (in the caller's variable too); records it in UsbWordDelay.
void UsbSpiSetWordDelay(Program& p, uint8_t& delay);
// Command 1; the reply goes to UsbWordDelay and UsbStaticBits (bits 3..6 only).
void UsbSpiReadSetup(Program& p);

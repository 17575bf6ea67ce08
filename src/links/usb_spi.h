#pragma once

#include <cstdint>
#include <span>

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

// Sends the words of `out` on UsbSpiChipSelect (at most 16; bits above 15 are not sent) and
// puts the words read back into `in`, as many as it holds. The state keeps the last transfer's
// words for the debug console: UsbSpiOut(1..n) the words given, UsbSpiIn(1..n) the reply,
// UsbSpiWordCount n. When no transfer is made (not ready, a failure) `in` gets the words the
// last one read, as UsbSpiIn still holds them. Returns the number of words transferred: 0 when
// none was, also for no words.
int UsbSpiTransfer(Program& p, std::span<const int32_t> out, std::span<int32_t> in);
// Command 12; records the bits in UsbStaticBits.
void UsbSpiSetStaticBits(Program& p, uint8_t& bits);
// Command 11; a delay of 0 becomes 1 (in the caller's variable too); records it in UsbWordDelay.
void UsbSpiSetWordDelay(Program& p, uint8_t& delay);
// Command 1; the reply goes to UsbWordDelay and UsbStaticBits (bits 3..6 only).
void UsbSpiReadSetup(Program& p);

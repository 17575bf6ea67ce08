#pragma once

#include <cstdint>

struct Program;

// The chips' control lines and temperature. ReadTemperature is declared in devices/devices.h.
//
// How each control reaches the chip:
//  - positive self-test: SelfTestPosBits 16, on the parallel port data line 4 of every gyro and
//    accelerometer frame, on the adapter static output bit 4 (written at once);
//  - negative self-test: SelfTestNegBits 32 on the parallel port (data line 5 of the gyro
//    frames), 8 on the adapter (static bit 3);
//  - power-down (accelerometers): PowerDownBits 4, sent with the next control word;
//  - the QV7720's self-test lines: the multiplexer word (setMux).
// The adapter's static byte is always SelfTestNegBits + SelfTestPosBits + 32 + 64.

// `on` > 0 turns the drive on. On the adapter the static byte is written at once.
void SetSelfTestPos(Program& p, int16_t on);
// `on` > 0 turns the drive on, with the line of the link in use now.
void SetSelfTestNeg(Program& p, int16_t on);

// The Part Setup boxes' handlers (ckSelfTestPos_Click, ckSelfTestNeg_Click,
// ChkPowerdown_Click). The two self-test boxes exclude each other: checking one clears the
// other, whose handler then runs for the cleared state.
void SelfTestPosClick(Program& p);
void SelfTestNegClick(Program& p);
void PowerdownClick(Program& p);

// The "Read Temp" menu command (mnuReadTemp_Click): refuses without a link or a device.
void ReadTempClick(Program& p);

// Drives both self-test lines again as the boxes show them, with the lines of the link in use
// now. The link-change commands call it: a drive set up for one link would otherwise sit on the
// other link's line (8 where the parallel port needs 32, or the reverse).
void ReapplySelfTestBoxes(Program& p);

#pragma once

#include <cstdint>

struct Program;
struct ProgramState;

// The per-device sample reads that ReadSample (devices/devices.h) dispatches to through the
// link's row (devices/link_types.h), and the accelerometer boards' temperature reads. Each is
// defined with its link: devices/links/parallel/ and devices/links/usb/. The input is InputSelect;
// the parallel control words take the address from AddrBit0 and AddrBit1, which ReadSample sets.
//
// The SPI sensors pipeline their conversions: the word sent in one frame selects what the next
// frame returns. On the parallel port each call is one frame, so it returns the input the
// previous call selected. On the adapter one call sends the whole word sequence and takes each
// input's result from the word after the one that selected it.

// Accelerometer boards: one frame with 0x8484, the axis in bit 11, power-down in bit 8.
int32_t ReadAccelParallel(Program& p);
// Gyro boards: one frame with 0x8315, the input address in bits 11 and 10.
int32_t ReadGyroParallel(Program& p);
// Accelerometers on the adapter, chip select 1: words 4, 12, 4 (bit 3 the axis, bit 0
// power-down); X from the second reply word, Y from the third.
int32_t ReadAccelUsb(Program& p);
// Gyros on the adapter: rate, temperature, aux 1, aux 2, rate; refreshes Temperature from the
// temperature reply when the transfer was made.
int32_t ReadGyroUsb(Program& p);
// QV7720 on the adapter: the multiplexer words for rate, temperature, aux 1, aux 2, rate. The
// card answers twice the 14-bit code; the result is halved back. Refreshes Temperature from the
// temperature reply when the transfer was made.
int32_t ReadQV7720Usb(Program& p);

// The accelerometer board's temperature sensor on the parallel port: 0.25 degrees C per count.
// Nothing is read, and Temperature stays, without a link.
void ReadAccelTempParallel(Program& p);
// The same sensor through the adapter, chip select 2 (left selected until the next
// accelerometer read). Temperature stays as it was when no transfer was made.
void ReadAccelTempUsb(Program& p);

// 1 when PowerDownBits asks the accelerometer to power down, else 0: the bit each link's control
// word carries.
int32_t PowerDownBit(const ProgramState& s);

// The QV7720 board's temperature channel converted to degrees C (its ADC reads kelvin at
// 0.033908420138 per code, referred to 25 degrees).
float QV7720Temperature(int32_t adc_code);
// The gyro boards' temperature channel: 6.88 codes per degree around 25 degrees at code 2048.
float GyroTemperature(int32_t code);

#pragma once

#include <cstdint>
#include <optional>

struct Program;

// The five SPI frames of the parallel-port link, clocked out bit by bit: every clock edge is one
// write to the data register (base), every received bit one read of the status register
// (base + 1). The received bit is the inverse of status bit 6 on all three boards.
//
// Port I/O goes through p.os.port. With no port (null) or base address 0 nothing is attached:
// the frame writes nothing, every status read is 0xff and every received bit 0, so the gyro,
// accelerometer and ADC frames return 0 and the temperature frame 0. The waits and the yield of
// a frame still happen. Frames allocate nothing.

// The gyro boards at PortAddress. 12-bit value; 0 without I/O when LinkKind is 0.
// Yields to the window system once, after the frame.
int32_t GyroFrame(Program& p, int16_t word);
// The accelerometer boards at PortAddress. 12-bit value; 0 without I/O when LinkKind is 0.
int32_t AccelFrame(Program& p, int16_t word);
// The accelerometer board's temperature sensor: signed 10-bit value (-512..511, 0.25 degrees C
// per count). Nothing (and no I/O) when LinkKind is 0: the caller's temperature stays as it was.
std::optional<int16_t> AccelTempFrame(Program& p);
// QV7720 board at `base`: sends the multiplexer word `m`. No waits.
void MuxFrame(Program& p, uint16_t base, uint8_t m);
// QV7720 board at `base`: one 14-bit ADC conversion (0..16383). No waits.
int32_t AdcFrame(Program& p, uint16_t base);

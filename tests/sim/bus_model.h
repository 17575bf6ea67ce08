#pragma once

// What the simulated bench models each step of a sample read to take on its virtual clock, in
// seconds: the figures the bench's own tests and the program's runs on that clock are held to.

namespace simtest {

inline constexpr double kPortAccessS = 1e-6;           // one read or write of a port register
inline constexpr double kPassS = 1e-9;                 // one pass of the program's empty loop
inline constexpr double kShortestWaitS = 40 * kPassS;  // WaitMs at or below MinDelayMs
inline constexpr double kHighSpeedRequestS = 125e-6;   // a card's bulk OUT or IN
inline constexpr double kFullSpeedRequestS = 1e-3;

// A gyro read on the parallel port: select, 16 bits of two clock edges and a status read each,
// deselect; the shortest wait after every one of them but the deselect, then 0.1 ms.
inline constexpr int kGyroFrameAccesses = 2 + 16 * 3 + 1;
inline constexpr int kGyroFrameShortWaits = 2 + 16 * 3;
inline constexpr double kGyroFrameS =
    kGyroFrameAccesses * kPortAccessS + kGyroFrameShortWaits * kShortestWaitS + 0.1e-3;

// An SPI transfer through a card: the command written, the reply read.
inline constexpr int kUsbTransferRequests = 2;

}  // namespace simtest

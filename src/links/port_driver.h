#pragma once

#include <cstdint>
#include <string>

#include "platform/port_access.h"

struct Program;

// Registry key of the giveio driver service (under HKEY_LOCAL_MACHINE) and its start value.
inline constexpr char kGiveioKey[] = "SYSTEM\\CurrentControlSet\\Services\\giveio";
inline constexpr char kGiveioStart[] = "Start";
inline constexpr char kDriversNotInstalled[] = "The required I/O drivers could not be installed.";

// The value as text: a text value without its terminating zero, a 32-bit number in decimal;
// empty when it cannot be read or has another type.
std::string RegistryReadValue(Program& p, const std::string& key, const std::string& name);
// Type 1 writes `value` as zero-terminated text; type 4 writes the decimal number `value` holds
// as a 32-bit number. Failures are not reported.
void RegistryWriteValue(Program& p, const std::string& key, const std::string& name, int32_t type,
                        const std::string& value);
// Runs the command line and waits for it; its exit code, negative when it could not start.
int32_t RunAndWait(Program& p, const std::string& command_line);
// The giveio driver open that follows the preparation.
void giveio(Program& p);

// NT family: installs the giveio driver through "temp.bat" in the program folder unless its
// service already starts automatically, and sets the start type to automatic after the
// installation. Shows "The required I/O drivers could not be installed." when it failed.
void PreparePortAccess(Program& p);

// The second line of the message box when the parallel port could not be opened on Linux.
std::string PortAccessAdvice(const platform::PortAccessStatus& status);

// What the parallel link (its row, devices/links/parallel/) calls when it is restored at
// start-up and when it is chosen (the port dialog's OK, the address pop-up). NT family ("WinXP",
// "WinNT"): PreparePortAccess and giveio, once per process (PortAccessPrepared). Linux: opens and
// claims the port at PortAddress and puts it in p.os.port; a failure shows the driver message with
// advice. Claiming again is asked for each time (the address may have changed), and holding the
// port already makes it a no-op. The 9x family needs nothing.
void PrepareLinkAccess(Program& p);

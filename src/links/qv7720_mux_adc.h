#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct Program;

// The QV7720 board's input multiplexer and ADC on the parallel port. The board's base address
// is the text of the main window's port field, read as hexadecimal; the device layer passes
// txtPort's text.

// The base address a port field names: one to eight hex digits (the last four count, as in
// every hex entry field) giving a non-zero address. "NONE", "None", an empty field or one that
// reads as 0 names none, and no frame is sent to it.
std::optional<uint16_t> PortFieldAddress(const std::string& port_field);

// Writes the multiplexer word for channel `ChanName` ("ADC1", "ADC2", "RATE" or "TEMPER", any
// case; upper-cased in place) with self-test `SelfTest` (-1 negative, 0 off, 1 positive). A wrong
// name or value shows a message and writes nothing. Does nothing on the USB link.
void setMux(Program& p, const std::string& port_field, std::string& ChanName, int16_t& SelfTest);

// One conversion of the channel the multiplexer holds (0..16383); 0 on the USB link or when the
// port field names no address.
int32_t ReadMuxAdc(Program& p, const std::string& port_field);

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/models.h"
#include "core/state.h"

struct Program;

// The sensor models of the table in core/models.h: their channel table rows, the menu checks,
// the Part Setup panel and the input selection. SetupForAccel and SetupForGyro are declared in
// devices/devices.h.

// Writes the rows `model` owns (accelerometers 0 and 1, gyros 0, 2 and 3) and leaves every
// other row as it was. False, changing nothing, for a text that names no model.
bool WriteChannelRows(std::array<ChannelInfo, kChannelCount>& table, const std::string& model);

// The plot title of input `index` of `model`; `previous` where that input has no title of its
// own (a gyro's input 1, an accelerometer's 2 and 3, any input of an unknown model).
std::string ChannelTitleFor(const std::string& model, int16_t index, const std::string& previous);

// The Device menu's handler, for the item of `model`: makes `model` the selected one, checks
// its menu item (and unchecks the others), fills its rows, shows it in txtDevice and sets up the
// panel for its kind. The QV7720 is refused on the USB link with a message, and nothing
// changes. False when refused or when `model` names no model of the table.
bool DeviceMenuClick(Program& p, const std::string& model);

// optAdcIn_Click: selects input `index` for reads, plots and statistics, and titles the plot
// windows after it. The input left behind is marked for logging.
void AdcInputClick(Program& p, int16_t index);

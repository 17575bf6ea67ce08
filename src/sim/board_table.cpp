/*
 * Lists the built-in boards; Bench's fallback lookups need at least one row of each kind, and each
 * model text once.
 */
#include "sim/board_table.h"

namespace sim {

namespace {

constexpr BoardRow kBoardRows[] = {
    {"QV2410", BoardKind::kAccelerometer, 820.0}, {"QV2450", BoardKind::kAccelerometer, 256.0},
    {"QV7720", BoardKind::kQv7720, 81.92},        {"QV7730", BoardKind::kGyro, 10.2375},
    {"QV7790", BoardKind::kGyro, 4.095},
};

}  // namespace

std::span<const BoardRow> BoardRows() { return kBoardRows; }

}  // namespace sim

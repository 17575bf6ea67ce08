#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/models.h"
#include "core/state.h"

struct Program;

namespace tk {
class Menu;
}  // namespace tk

namespace forms {
class mdiAnalyzerDesign;
}  // namespace forms

// The kinds of model a link reads, in ModelKind order (a row holds one read of each).
inline constexpr size_t kModelKinds = 3;
static_assert(static_cast<size_t>(ModelKind::kQv7720) + 1 == kModelKinds,
              "every link's row holds one sample read per kind of model");

// What a link to the board is and does. Each link is one row, defined in its own folder under
// devices/links/ and listed once in link_types.cpp; everything that differs between the links
// asks the row of the link in use (LinkTypeOf) instead of comparing LinkKind. ProgramState keeps
// the row's `kind`, the number the settings file writes.
struct LinkType {
  Link kind;
  // Its word in batch mode's --interface NAME[:WHERE] and in the batch report.
  const char* name;

  // What the main window shows while the link is in use: the Interface field, the Port field
  // (where on the link: the port address, the card) and the Interface menu's item it checks.
  const char* interface_text;
  std::string (*port_text)(const ProgramState& s);
  tk::Menu& (*menu_item)(forms::mdiAnalyzerDesign& w);

  // One raw code of InputSelect for each kind of model (ReadSample's routine), and the board's
  // temperature read for each kind (nullptr: this kind's temperature comes another way).
  std::array<int32_t (*)(Program& p), kModelKinds> sample_reads;
  std::array<void (*)(Program& p), kModelKinds> temperature_reads;
  // The QV7720 board's temperature channel, read when the device field shows that model.
  void (*mux_board_temperature)(Program& p);
  // For each kind: every read is one frame of an SPI chip, which returns what the frame before
  // it selected (so a read selects the input the next one returns).
  std::array<bool, kModelKinds> reads_trail_by_one;
  // The QV7720 board's multiplexer and ADC cannot be reached over this link: the Device menu's
  // and the Interface menu's refusals (nullptr for both where the board is reached), "{model}"
  // standing for the model's name (MuxBoardRefusal).
  const char* mux_board_refused_by_device_menu;
  const char* mux_board_refused_by_interface_menu;

  // The self-test lines: SelfTestNegBits for a negative drive that is on; the write that puts
  // both drives on the lines at once (nullptr: every frame carries them); what ST Pos does
  // after its drive changed (nullptr: nothing).
  int16_t neg_self_test_bits;
  void (*drive_self_test)(Program& p);
  void (*after_self_test_pos)(Program& p);

  // Whether the link still carries reads (false for an adapter that failed).
  bool (*ready)(const ProgramState& s);
  // The silent-board notice: which board on which port or card did not answer, and what to
  // check. `code` is the one code every sample read.
  std::string (*silent_notice)(const std::string& model, const std::string& where,
                               const std::string& code);

  // The main window's choices. `choose` is what the Interface menu's commands set up for a
  // place on the link (a port address, a card slot); `restore` takes up the saved link at
  // load and shows it, or shows no link when it cannot be used.
  void (*choose)(Program& p, int32_t where);
  void (*restore)(Program& p);
  // The Port label's pop-up (a right click): the places on the link to choose from.
  void (*port_popup)(Program& p);

  // Batch mode: the lines of --help, what --interface NAME:WHERE takes (for the error), the
  // reading of WHERE, the options laid over the settings before the load step, the check after
  // it (empty text when the link is open as asked, else why not) and WHERE in the report.
  const char* batch_usage;
  const char* batch_expected;
  bool (*parse_batch_where)(std::string_view text, int32_t& where);
  void (*batch_preset)(ProgramState& s, std::optional<int32_t> where);
  std::string (*batch_check)(Program& p, std::optional<int32_t> where);
  std::string (*batch_where)(const ProgramState& s);
};

// Every link, in the order of their numbers.
std::span<const LinkType* const> LinkTypes();
// The row of that number; nullptr for none (0) and for a number no link has.
const LinkType* FindLinkType(Link kind);
// The row of LinkKind; nullptr while no link is chosen.
const LinkType* LinkTypeOf(const ProgramState& s);
// The row of a batch name ("parallel", "usb"); nullptr for any other text.
const LinkType* FindLinkTypeNamed(std::string_view name);

// The link's sample read for a model of `kind`; 0 for a kind the row does not hold.
int32_t ReadOnLink(const LinkType& link, ModelKind kind, Program& p);

// Whether the reads of the chosen model on the chosen link each return what the read before
// selected; false without a link or a model.
bool ReadsTrailByOne(const ProgramState& s);
// Whether the link reaches the QV7720 board's multiplexer and ADC.
bool ReachesMuxBoard(const LinkType& link);

// With the QV7720 chosen and a link that cannot reach its board: shows the Interface menu's
// refusal and returns true; the link is not to be chosen.
// A refusal text of the row with the model's name in place of "{model}".
std::string MuxBoardRefusal(const char* text, const std::string& model);
bool RefuseMuxBoardLink(Program& p, const LinkType& link);

// Shows `link` in the main window as chosen: its fields, its Interface menu item checked and
// every other link's unchecked.
void ShowLink(Program& p, const LinkType& link);
// Unchecks every link's Interface menu item.
void UncheckLinks(Program& p);

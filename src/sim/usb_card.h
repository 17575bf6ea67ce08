#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// What hangs on the adapter card's SPI side: one 16-bit word exchanged on a chip-select channel
// (1..5). `static_bits` are the card's static output lines as they stand (bit 3 the negative,
// bit 4 the positive self-test line); `positive` is the data input polarity of the transfer
// (command 13: the card samples its data input after each falling clock; 14: before it).
class UsbSpiTarget {
 public:
  virtual ~UsbSpiTarget() = default;
  virtual uint16_t Transfer(int channel, uint16_t word, uint8_t static_bits, bool positive) = 0;
};

enum class UsbCardKind { kFifo4, kMcp };

inline constexpr uint16_t kUsbCardProductFifo4 = 0xED03;
inline constexpr uint16_t kUsbCardProductMcp = 0xEF00;

// What a card may report that the bench's cards do not by default, to try the program's handling
// of each: another product id, another packet size on every pipe (0 included), other firmware
// revision bytes, and string descriptors that are empty (length byte 2) or hold characters above
// 0xFF.
struct UsbCardQuirks {
  enum class Strings { kNormal, kEmpty, kWide };
  std::optional<uint16_t> product;
  std::optional<uint16_t> max_packet;
  uint8_t firmware_major = 1;
  uint8_t firmware_minor = 3;
  Strings strings = Strings::kNormal;
};

// One USB SPI adapter card as the bus sees it: its descriptors, four bulk endpoints and the
// firmware's command set. Commands arrive on the command endpoint (pipe 0); replies wait on the
// reply endpoint (pipe 1) until read. Pipes 2 and 3 exist only for their descriptors; pipe 3's
// packet size tells the bus speed (512 high speed, 64 full speed).
class UsbCard {
 public:
  struct Endpoint {
    uint8_t address;
    uint16_t max_packet;
  };
  static constexpr uint8_t kCommandEndpoint = 0x01;
  static constexpr uint8_t kReplyEndpoint = 0x81;
  static constexpr uint16_t kLanguage = 0x0409;

  // `target` (not owned) may be null: nothing on the SPI side, every word reads 0.
  UsbCard(UsbCardKind kind, uint16_t vendor_id, bool high_speed, UsbSpiTarget* target);

  void SetQuirks(const UsbCardQuirks& quirks) { quirks_ = quirks; }

  UsbCardKind kind() const { return kind_; }
  uint16_t vendor_id() const { return vendor_id_; }
  uint16_t product_id() const;
  bool high_speed() const { return high_speed_; }
  // How long one bulk OUT or IN takes on the bus: a high-speed card answers within a 125 us
  // microframe, a full-speed one within a 1 ms frame.
  double RequestSeconds() const { return high_speed_ ? 125e-6 : 1e-3; }

  std::array<uint8_t, 18> DeviceDescriptor() const;
  // The configuration descriptor with its one interface and the endpoints in pipe order.
  std::vector<uint8_t> ConfigDescriptor() const;
  // Raw string descriptor `index` (0: the language list); none for an index the card lacks.
  std::optional<std::vector<uint8_t>> StringDescriptor(uint8_t index) const;
  static constexpr size_t kPipes = 4;
  std::array<Endpoint, kPipes> Endpoints() const;

  // A bulk packet from the host on `endpoint`. False: the card did not take it (unplugged, a
  // write fault, or no such OUT endpoint).
  bool BulkOut(uint8_t endpoint, const uint8_t* data, size_t length);
  // At most `max` reply bytes from `endpoint`. None: nothing to send (the host's read would time
  // out), a read fault, unplugged, or no such IN endpoint.
  std::optional<std::vector<uint8_t>> BulkIn(uint8_t endpoint, size_t max);
  // The same into `out` (room for `max` bytes), without a buffer of its own: the byte count.
  std::optional<size_t> BulkIn(uint8_t endpoint, uint8_t* out, size_t max);

  // Faults. The n-th bulk write or read from now (1 = the next) fails once; UnplugAfter(n) takes
  // the card off the bus after n more bulk transfers (0: at once), and it stays off.
  void FailWriteAfter(int n) { fail_write_in_ = n; }
  void FailReadAfter(int n) { fail_read_in_ = n; }
  void UnplugAfter(int n);
  bool plugged() const { return plugged_; }

  // What the firmware holds, for tests.
  uint8_t word_delay() const { return word_delay_; }
  uint8_t static_bits() const { return static_bits_; }
  size_t pending_reply() const { return reply_.size(); }
  int64_t transfers() const { return transfers_; }  // bulk transfers taken or given
  // SPI words clocked out so far. Only the last kWordHistory are kept, in a fixed ring, so a card
  // that runs for hours holds the same memory as one that ran for a second.
  static constexpr size_t kWordHistory = 4096;
  int64_t words_sent() const { return words_sent_; }
  // The words sent since `mark` (an earlier words_sent()), oldest first; of more than
  // kWordHistory words, the last kWordHistory.
  std::vector<uint16_t> WordsSince(int64_t mark) const;

 private:
  void Command(const uint8_t* data, size_t length);
  bool Transferred();  // counts one bulk transfer; false once the card is unplugged

  UsbCardKind kind_;
  uint16_t vendor_id_;
  bool high_speed_;
  UsbSpiTarget* target_;
  UsbCardQuirks quirks_;
  uint8_t word_delay_ = 10;
  uint8_t static_bits_ = 0x60;
  // Sized once for the longest reply (16 words), so a transfer allocates nothing.
  std::vector<uint8_t> reply_;
  bool plugged_ = true;
  int fail_write_in_ = 0;
  int fail_read_in_ = 0;
  int unplug_in_ = -1;
  int64_t transfers_ = 0;
  int64_t words_sent_ = 0;
  std::array<uint16_t, kWordHistory> recent_words_{};  // word k at k % kWordHistory
};

// Which cards the simulated bench has, from text such as "cards=0:FIFO4,2:MCP:full": slot,
// kind and, optionally, "full" or "high" speed (high by default). More keys:
// usb_fail_write=N, usb_fail_read=N (the N-th bulk write or read of the first card fails),
// usb_unplug=N (the first card goes after N bulk transfers), usb_speed=full|high (every card
// that names no speed), and the first card's quirks: usb_product=HEX, usb_max_packet=N,
// usb_firmware=MAJOR.MINOR, usb_strings=empty|wide. The default is one high-speed FIFO4 card at
// slot 0.
struct UsbCardConfig {
  struct Slot {
    bool present = false;
    UsbCardKind kind = UsbCardKind::kFifo4;
    bool high_speed = true;
    bool speed_named = false;  // ":full" or ":high" given
  };
  std::array<Slot, 4> slots{{{true, UsbCardKind::kFifo4, true}, {}, {}, {}}};
  int fail_write = 0;
  int fail_read = 0;
  int unplug = -1;
  UsbCardQuirks quirks;  // of the first card
};

// Reads the card items out of a --simulate text (comma-separated KEY=VALUE items; "N:KIND" items
// right after "cards=" continue its list) over `config`, and leaves every other item, in order,
// in `rest` for the bench's own parser. False with `error` naming the item on a bad card item.
bool ParseUsbCardConfig(std::string_view text, UsbCardConfig& config, std::string& rest,
                        std::string& error);

}  // namespace sim

/*
 * Simulates a USB SPI adapter card from the host's side and parses the text that says which cards
 * exist. A bulk write on the command endpoint runs the command at once, passing SPI words to the
 * target and leaving the answer in a reply buffer that later bulk reads drain. Successful
 * transfers and injected faults advance one shared count, which can also take the card off the
 * bus. The parser fills a card configuration and hands the items it does not know back to the
 * caller.
 */
#include "sim/usb_card.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>

namespace sim {

namespace {

constexpr uint8_t kCmdFirmwareRev = 0;
constexpr uint8_t kCmdReadSetup = 1;
constexpr uint8_t kCmdSetWordDelay = 11;
constexpr uint8_t kCmdSetStaticBits = 12;
constexpr uint8_t kCmdTransferPos = 13;
constexpr uint8_t kCmdTransferNeg = 14;
constexpr int kMaxWords = 16;

// A USB string descriptor: total length, type 3, then each character as two bytes, low byte first.
// "MCP SPI" has 7 characters and gives 16 bytes. The length is a single byte, so the text must
// stay within 126 characters.
std::vector<uint8_t> AsciiDescriptor(std::string_view text) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
  for (char c : text) {
    d.push_back(static_cast<uint8_t>(c));
    d.push_back(0);
  }
  return d;
}

}  // namespace

UsbCard::UsbCard(UsbCardKind kind, uint16_t vendor_id, bool high_speed, UsbSpiTarget* target)
    : kind_(kind), vendor_id_(vendor_id), high_speed_(high_speed), target_(target) {
  reply_.reserve(2 * kMaxWords);
}

// A product id set as a quirk wins over the one that follows from the kind.
uint16_t UsbCard::product_id() const {
  if (quirks_.product) return *quirks_.product;
  return kind_ == UsbCardKind::kFifo4 ? kUsbCardProductFifo4 : kUsbCardProductMcp;
}

std::array<uint8_t, 18> UsbCard::DeviceDescriptor() const {
  const uint16_t product = product_id();
  // Major in the high byte: firmware 1.3 becomes 0x0103 and goes out as 03 01, since descriptor
  // fields are sent low byte first.
  const uint16_t release =
      static_cast<uint16_t>(quirks_.firmware_major << 8 | quirks_.firmware_minor);
  return {18,
          1,
          0x00,
          0x02,  // USB 2.0
          0xFF,
          0x00,
          0x00,
          64,  // vendor-specific class, 64-byte control endpoint
          static_cast<uint8_t>(vendor_id_),
          static_cast<uint8_t>(vendor_id_ >> 8),
          static_cast<uint8_t>(product),
          static_cast<uint8_t>(product >> 8),
          static_cast<uint8_t>(release),
          static_cast<uint8_t>(release >> 8),
          1,
          2,
          0,
          1};  // strings 1 and 2, no serial number, one configuration
}

std::array<UsbCard::Endpoint, UsbCard::kPipes> UsbCard::Endpoints() const {
  // A quirk of 0 is still a set value, so it is reported as 0 and does not fall back to the
  // speed's default.
  const uint16_t packet = quirks_.max_packet.value_or(high_speed_ ? 512 : 64);
  return {{{kCommandEndpoint, packet}, {kReplyEndpoint, packet}, {0x02, packet}, {0x82, packet}}};
}

std::vector<uint8_t> UsbCard::ConfigDescriptor() const {
  const auto endpoints = Endpoints();
  // Configuration header, interface and 7 bytes per endpoint: with four endpoints 9 + 9 + 28 = 46.
  // It must match the bytes built below, because a host uses this field to size its read.
  const uint16_t total = static_cast<uint16_t>(9 + 9 + 7 * endpoints.size());
  std::vector<uint8_t> d = {9,
                            2,
                            static_cast<uint8_t>(total),
                            static_cast<uint8_t>(total >> 8),
                            1,
                            1,
                            0,
                            0x80,
                            50,  // one interface, bus powered, 100 mA
                            9,
                            4,
                            0,
                            0,
                            static_cast<uint8_t>(endpoints.size()),
                            0xFF,
                            0,
                            0,
                            0};
  for (const Endpoint& e : endpoints) {
    // Type 5 is an endpoint, attribute 2 marks it as bulk, and the last byte is the polling
    // interval.
    d.insert(d.end(), {7, 5, e.address, 2, static_cast<uint8_t>(e.max_packet),
                       static_cast<uint8_t>(e.max_packet >> 8), 0});
  }
  return d;
}

std::optional<std::vector<uint8_t>> UsbCard::StringDescriptor(uint8_t index) const {
  switch (index) {
    case 0:
      return std::vector<uint8_t>{4, 3, static_cast<uint8_t>(kLanguage),
                                  static_cast<uint8_t>(kLanguage >> 8)};
    case 1:
    case 2:
      // Just the two header bytes: a valid descriptor with no characters, unlike the missing
      // descriptor returned for an unknown index.
      if (quirks_.strings == UsbCardQuirks::Strings::kEmpty) return std::vector<uint8_t>{2, 3};
      if (quirks_.strings == UsbCardQuirks::Strings::kWide) {
        // U+2126 OHM SIGN and U+2013 EN DASH among plain letters.
        const std::u16string text = index == 1 ? u"Zephrin \u2126 Adapter" : u"SPI \u2013 4";
        std::vector<uint8_t> d = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
        for (char16_t ch : text) {
          d.push_back(static_cast<uint8_t>(ch));
          d.push_back(static_cast<uint8_t>(ch >> 8));
        }
        return d;
      }
      if (index == 1) return AsciiDescriptor("Zephrin USB SPI Adapter");
      return AsciiDescriptor(kind_ == UsbCardKind::kFifo4 ? "FIFO4 SPI" : "MCP SPI");
    default:
      return std::nullopt;
  }
}

void UsbCard::UnplugAfter(int n) {
  // Transferred counts down positive values only, so zero or less leaves the countdown idle; zero
  // or less also unplugs right here.
  unplug_in_ = n;
  if (n <= 0) plugged_ = false;
}

bool UsbCard::Transferred() {
  if (!plugged_) return false;
  ++transfers_;
  // The transfer that brings the countdown to zero still succeeds and the next one fails. After
  // UnplugAfter(2), two transfers go through and the third finds the card gone.
  if (unplug_in_ > 0 && --unplug_in_ == 0) plugged_ = false;
  return true;
}

bool UsbCard::BulkOut(uint8_t endpoint, const uint8_t* data, size_t length) {
  // Pipe 2's address is accepted and its packets count as transfers, but their contents are
  // ignored.
  if (endpoint != kCommandEndpoint && endpoint != 0x02) return false;
  if (!plugged_) return false;
  // The countdown fails one write when it reaches zero, then stays idle. The failed packet's
  // command is not run, yet the packet still counts towards an unplug.
  if (fail_write_in_ > 0 && --fail_write_in_ == 0) {
    Transferred();
    return false;
  }
  // The card takes the packet before it may vanish: a packet counted as the last transfer
  // before an unplug is still executed.
  if (endpoint == kCommandEndpoint && data != nullptr) Command(data, length);
  return Transferred();
}

std::optional<std::vector<uint8_t>> UsbCard::BulkIn(uint8_t endpoint, size_t max) {
  // Sized to what is pending, so a large `max` does not allocate a large buffer.
  std::vector<uint8_t> out(std::min(max, reply_.size()));
  const std::optional<size_t> n = BulkIn(endpoint, out.data(), out.size());
  if (!n) return std::nullopt;
  out.resize(*n);
  return out;
}

std::optional<size_t> UsbCard::BulkIn(uint8_t endpoint, uint8_t* out, size_t max) {
  if (endpoint != kReplyEndpoint && endpoint != 0x82) return std::nullopt;
  if (!plugged_) return std::nullopt;
  // Counted before the check for a pending reply, so a read that finds nothing to send also uses
  // up one step of the fault countdown. Such an empty read is not counted as a transfer.
  if (fail_read_in_ > 0 && --fail_read_in_ == 0) {
    Transferred();
    return std::nullopt;
  }
  if (endpoint != kReplyEndpoint || reply_.empty()) return std::nullopt;
  const size_t n = std::min(max, reply_.size());
  if (n > 0 && out != nullptr) {
    std::copy(reply_.begin(), reply_.begin() + static_cast<std::ptrdiff_t>(n), out);
  }
  // Only the bytes handed over are removed. An 8-byte reply read with `max` 6 leaves 2 bytes for
  // the next read.
  reply_.erase(reply_.begin(), reply_.begin() + static_cast<std::ptrdiff_t>(n));
  if (!Transferred()) return std::nullopt;
  return n;
}

std::vector<uint16_t> UsbCard::WordsSince(int64_t mark) const {
  const int64_t kept = static_cast<int64_t>(kWordHistory);
  // Holds the start between the oldest word still in the ring and the current end. With 5000 words
  // sent and mark 0 it starts at 5000 - 4096 = 904; a mark beyond the end gives an empty list.
  const int64_t from =
      std::clamp<int64_t>(mark, std::max<int64_t>(words_sent_ - kept, 0), words_sent_);
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(words_sent_ - from));
  for (int64_t k = from; k < words_sent_; ++k)
    out.push_back(recent_words_[static_cast<size_t>(k % kept)]);
  return out;
}

// One command packet. An answering command replaces whatever reply was still unread, so a
// reply the host gave up on never shows up as the answer to a later command. Packets too short
// for their command are ignored.
void UsbCard::Command(const uint8_t* data, size_t length) {
  if (length == 0) return;
  switch (data[0]) {
    case kCmdFirmwareRev:
      reply_.assign({quirks_.firmware_major, quirks_.firmware_minor});
      break;
    case kCmdReadSetup:
      reply_.assign({word_delay_, static_bits_});
      break;
    case kCmdSetWordDelay:
      // A delay of 0 is stored as 1, and reading the setup back shows the 1.
      if (length >= 2) word_delay_ = std::max<uint8_t>(data[1], 1);
      break;
    case kCmdSetStaticBits:
      if (length >= 2) static_bits_ = data[1];
      break;
    case kCmdTransferPos:
    case kCmdTransferNeg: {
      if (length < 3) break;
      const int channel = data[1];
      // The smallest of the count asked for, the card's limit and the whole words present. A
      // 9-byte packet asking for 4 words carries (9 - 3) / 2 = 3, so 3 are sent; this bound also
      // keeps the loop inside the packet.
      const int n = std::min<int>({data[2], kMaxWords, static_cast<int>((length - 3) / 2)});
      reply_.clear();
      for (int k = 0; k < n; ++k) {
        // Words travel high byte first in both directions: 0x84 0x0C is 0x840C.
        const uint16_t word = static_cast<uint16_t>(data[3 + 2 * k] << 8 | data[4 + 2 * k]);
        recent_words_[static_cast<size_t>(words_sent_ % kWordHistory)] = word;
        ++words_sent_;
        const uint16_t in = target_ != nullptr ? target_->Transfer(channel, word, static_bits_,
                                                                   data[0] == kCmdTransferPos)
                                               : 0;
        reply_.push_back(static_cast<uint8_t>(in >> 8));
        reply_.push_back(static_cast<uint8_t>(in));
      }
      break;
    }
    default:
      break;
  }
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Accepts the text only if all of it is a number within lo..hi; empty text, trailing characters
// and overflow fail, and `out` then keeps its value. In base 16 a "0x" prefix is refused, because
// from_chars stops at the x.
bool ParseInt(std::string_view v, int lo, int hi, int& out, int base = 10) {
  int x = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), x, base);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || x < lo || x > hi) return false;
  out = x;
  return true;
}

// "2:MCP" or "2:MCP:full".
bool ParseCard(std::string_view item, UsbCardConfig& config) {
  const size_t colon = item.find(':');
  if (colon == std::string_view::npos) return false;
  int slot = 0;
  if (!ParseInt(Trim(item.substr(0, colon)), 0, 3, slot)) return false;
  std::string_view kind = Trim(item.substr(colon + 1));
  bool high = true;
  bool named = false;
  if (const size_t c2 = kind.find(':'); c2 != std::string_view::npos) {
    named = true;
    const std::string_view speed = Trim(kind.substr(c2 + 1));
    kind = Trim(kind.substr(0, c2));
    if (speed == "full") {
      high = false;
    } else if (speed != "high") {
      return false;
    }
  }
  // Reached with slot and speed already checked; the present flag is set only once the kind is
  // known too, so a bad item does not add a card.
  UsbCardConfig::Slot& s = config.slots[static_cast<size_t>(slot)];
  if (kind == "FIFO4") {
    s.kind = UsbCardKind::kFifo4;
  } else if (kind == "MCP") {
    s.kind = UsbCardKind::kMcp;
  } else {
    return false;
  }
  s.present = true;
  s.high_speed = high;
  s.speed_named = named;
  return true;
}

}  // namespace

// Walks the comma-separated items once, with `in_cards` deciding how an item without "=" is read.
// On a bad item it stops at once, so `config` and `rest` may already hold what came before it.
bool ParseUsbCardConfig(std::string_view text, UsbCardConfig& config, std::string& rest,
                        std::string& error) {
  rest.clear();
  bool in_cards = false;           // "N:KIND" items continue the cards list
  std::optional<bool> speed_high;  // usb_speed=, for the cards that name no speed
  size_t start = 0;
  // Text ending in a comma gives one last empty item, which is skipped; after the final item
  // `start` is size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    bool ok = true;
    // Outside a cards list, an item without "=" is taken as a key with an empty value.
    if (eq == std::string_view::npos && in_cards) {
      ok = ParseCard(item, config);
    } else {
      in_cards = false;
      const std::string_view key = Trim(item.substr(0, eq));
      const std::string_view value =
          eq == std::string_view::npos ? std::string_view() : Trim(item.substr(eq + 1));
      if (key == "cards") {
        // A new list replaces the previous one, including the default card in slot 0. The list
        // stays open after "none", so "cards=none,1:MCP" yields a card in slot 1.
        for (auto& s : config.slots) s = {};
        in_cards = true;
        ok = value.empty() || value == "none" || ParseCard(value, config);
      } else if (key == "usb_fail_write") {
        ok = ParseInt(value, 0, 1 << 30, config.fail_write);
      } else if (key == "usb_fail_read") {
        ok = ParseInt(value, 0, 1 << 30, config.fail_read);
      } else if (key == "usb_unplug") {
        ok = ParseInt(value, 0, 1 << 30, config.unplug);
      } else if (key == "usb_speed") {
        ok = value == "full" || value == "high";
        // Only remembered here, as cards may still follow; the last usb_speed given wins.
        if (ok) speed_high = value == "high";
      } else if (key == "usb_product") {
        int id = 0;
        ok = ParseInt(value, 0, 0xFFFF, id, 16);
        if (ok) config.quirks.product = static_cast<uint16_t>(id);
      } else if (key == "usb_max_packet") {
        int size = 0;
        ok = ParseInt(value, 0, 1024, size);
        if (ok) config.quirks.max_packet = static_cast<uint16_t>(size);
      } else if (key == "usb_firmware") {
        // Split at the first dot, so "1.2.3" fails: "2.3" is not a whole number.
        const size_t dot = value.find('.');
        int major = 0;
        int minor = 0;
        ok = dot != std::string_view::npos && ParseInt(value.substr(0, dot), 0, 255, major) &&
             ParseInt(value.substr(dot + 1), 0, 255, minor);
        if (ok) {
          config.quirks.firmware_major = static_cast<uint8_t>(major);
          config.quirks.firmware_minor = static_cast<uint8_t>(minor);
        }
      } else if (key == "usb_strings") {
        ok = value == "empty" || value == "wide" || value == "normal";
        if (value == "empty") config.quirks.strings = UsbCardQuirks::Strings::kEmpty;
        if (value == "wide") config.quirks.strings = UsbCardQuirks::Strings::kWide;
        if (value == "normal") config.quirks.strings = UsbCardQuirks::Strings::kNormal;
      } else {
        if (!rest.empty()) rest += ',';
        // Added trimmed, with single commas between items.
        rest += item;
      }
    }
    if (!ok) {
      error = std::string(item);
      return false;
    }
  }
  // Applied after the whole text is read, so its place among the items does not matter.
  // "usb_speed=full,cards=0:MCP,1:MCP:high" makes slot 0 full speed and leaves slot 1 high.
  if (speed_high) {
    for (UsbCardConfig::Slot& s : config.slots) {
      if (s.present && !s.speed_named) s.high_speed = *speed_high;
    }
  }
  return true;
}

}  // namespace sim

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The sensor models, once: one row per model (models.cpp), from which the Device menu's items
// and their handler, the channel table rows, the sample reads, the plot titles and the model
// names of the command line, the batch mode and their help texts are all derived. Everything
// that depends on the model looks it up here by its DeviceModel text, which the settings file,
// the command line and the Device menu carry. The simulated bench keeps its own row per board
// (sim/board_table.h), as it sits below this layer.

// What a board's chip is: how it is read and which self-test lines it has.
enum class ModelKind {
  kAccelerometer,  // two axes, positive self-test, power-down
  kGyro,           // rate and two auxiliary inputs, both self-test lines
  kQv7720,         // the multiplexer board: self-test in its multiplexer word, parallel port only
};

// One row of a model's channel table: the ChannelTable entry and its conversion.
struct ChannelRow {
  int entry;  // 0 .. kChannelCount - 1
  std::string name;
  std::string units;
  double scale;  // the quotient in double; the table keeps it as a float
  int32_t offset;
};

struct Model {
  std::string name;  // the DeviceModel text, as the Device menu shows it
  ModelKind kind;
  std::vector<ChannelRow> rows;  // conversion rules: 1/codes-per-unit of the chip or the ADC
  int32_t full_code;             // the largest code a sample read returns (12 or 14 data bits)
  bool negative_self_test;       // the ST Neg line drives the chip
  // The rate channel's title word, with its leading blank: some models' titles have always
  // been spelt " Gryo".
  std::string rate_title;
};

// The models the program knows, in Device menu order: the built-in rows, then those registered
// at run time. A row's address stays the same while it is in the table.
class ModelTable {
 public:
  ModelTable();  // the built-in rows
  ModelTable(const ModelTable&) = delete;
  ModelTable& operator=(const ModelTable&) = delete;

  // The model of that DeviceModel text; nullptr for "None" and every other text.
  const Model* Find(std::string_view name) const;
  // Adds `model` after the others. Refused (false, nothing added) when its name is empty,
  // "None", taken, or has a character other than a letter, a digit, '-' or '_' (the settings
  // file, the command line and the menu carry it as it is); when it has no row, a row names an
  // entry outside the ChannelTable or two rows the same entry; or when its full code is not
  // positive.
  bool Register(Model model);
  // Takes out a row Register added; the built-in rows stay. False when there is none.
  bool Unregister(std::string_view name);

  // Every row, in order: for (const Model& m : Models()).
  class Iterator {
   public:
    explicit Iterator(const std::unique_ptr<const Model>* at) : at_(at) {}
    const Model& operator*() const { return **at_; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const std::unique_ptr<const Model>* at_;
  };
  Iterator begin() const { return Iterator(models_.data()); }
  Iterator end() const { return Iterator(models_.data() + models_.size()); }
  size_t size() const { return models_.size(); }

 private:
  std::vector<std::unique_ptr<const Model>> models_;
  size_t built_in_ = 0;
  // The row Find found last: every sample read looks the selected model up, and it is almost
  // always the same one. Cleared when a row goes.
  mutable const Model* last_found_ = nullptr;
};

// The program's one table. It is the process's, not a Program's: the settings file, the command
// line and the sample reads look models up by their text alone.
const ModelTable& Models();
// Models().Register / Unregister: a model of a known kind added at run time (a test's own).
// Windows made afterwards show it in their Device menu.
bool RegisterModel(Model model);
bool UnregisterModel(std::string_view name);

// The model of that DeviceModel text; nullptr for "None" and every other text.
const Model* FindModel(std::string_view name);
// Whether the text names a model of that kind.
bool IsModelKind(std::string_view name, ModelKind kind);
// The accelerometers.
bool IsAccelerometer(std::string_view name);
// The multiplexer board.
bool IsQv7720(std::string_view name);
// The models whose ST Neg line drives the chip (the gyros; not the QV7720's board).
bool HasNegativeSelfTest(std::string_view name);

// The names of the models `pick` accepts (all without one), in table order, for a sentence:
// "A, B, C" with `last_joint` (" or ", " and ") before the last.
std::string ModelNames(std::string_view last_joint, bool (*pick)(const Model&) = nullptr);

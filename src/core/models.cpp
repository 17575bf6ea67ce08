/*
 * Keeps the process's one table of sensor models and answers questions about a model by its name
 * text. The constructor fills the table from the built-in rows, and Register and Unregister then
 * change only what follows them. The free functions forward to that single table, and the yes/no
 * questions go through FindModel, so an unknown name answers false. ModelNames walks the rows in
 * table order instead.
 */
#include "core/models.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/state.h"

namespace {

// The built-in models, one row each, in Device menu order. A model of a known kind is one more
// row here (and one board row of the simulated bench, sim/board_table.cpp).
std::vector<Model> BuiltInModels() {
  // In the gyro rows the Ain divisor equals the row's full code (0x3FFF is 16383, 0xFFF is 4095),
  // so change the two together. Their entries skip 1: a row's place in the list is not its
  // ChannelTable entry.
  return {
      {"QV2410",
       ModelKind::kAccelerometer,
       {{0, "X accel", "G", 1.0 / 820.0, 2048}, {1, "Y accel", "G", 1.0 / 820.0, 2048}},
       0xFFF,
       false,
       ""},
      {"QV2450",
       ModelKind::kAccelerometer,
       {{0, "X accel", "G", 1.0 / 256.0, 2048}, {1, "Y accel", "G", 1.0 / 256.0, 2048}},
       0xFFF,
       false,
       ""},
      {"QV7720",
       ModelKind::kQv7720,
       {{0, "Gyro", "Dgr/S", 1.0 / 81.92, 8191},
        {2, "Ain1", "Volts", 5.0 / 16383.0, 0},
        {3, "Ain2", "Volts", 5.0 / 16383.0, 0}},
       0x3FFF,
       false,
       " Gryo"},
      {"QV7730",
       ModelKind::kGyro,
       {{0, "Gyro", "Dgr/S", 1.0 / 10.2375, 2048},
        {2, "Ain1", "Volts", 5.0 / 4095.0, 0},
        {3, "Ain2", "Volts", 5.0 / 4095.0, 0}},
       0xFFF,
       true,
       " Gryo"},
      {"QV7790",
       ModelKind::kGyro,
       {{0, "Gyro", "Dgr/S", 1.0 / 4.095, 2048},
        {2, "Ain1", "Volts", 5.0 / 4095.0, 0},
        {3, "Ain2", "Volts", 5.0 / 4095.0, 0}},
       0xFFF,
       true,
       " Gyro"},
  };
}

// A comma must stay out: ParseSettings ends a record there, so "Device = A,B" would read back as
// model "A".
bool NameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The rows WriteChannelRows can store: each entry inside the ChannelTable, none twice.
bool RowsFit(const std::vector<ChannelRow>& rows) {
  if (rows.empty() || rows.size() > static_cast<size_t>(kChannelCount)) return false;
  std::array<bool, kChannelCount> seen{};
  for (const ChannelRow& r : rows) {
    // Checked before the cast below, where a negative entry would become a huge index into `seen`.
    if (r.entry < 0 || r.entry >= kChannelCount) return false;
    if (seen[static_cast<size_t>(r.entry)]) return false;
    seen[static_cast<size_t>(r.entry)] = true;
  }
  return true;
}

ModelTable& Table() {
  // Built on the first call, so a lookup made during static initialisation also finds the built-in
  // rows.
  static ModelTable table;
  return table;
}

}  // namespace

ModelTable::ModelTable() {
  for (Model& m : BuiltInModels()) models_.push_back(std::make_unique<const Model>(std::move(m)));
  // Marks the end of the built-in rows; Unregister starts its search here, so their names give
  // false.
  built_in_ = models_.size();
}

const Model* ModelTable::Find(std::string_view name) const {
  if (last_found_ != nullptr && name == last_found_->name) return last_found_;
  for (const std::unique_ptr<const Model>& m : models_) {
    if (name == m->name) return last_found_ = m.get();
  }
  return nullptr;
}

bool ModelTable::Register(Model model) {
  if (model.name.empty() || model.name == "None" || Find(model.name) != nullptr) return false;
  if (!std::all_of(model.name.begin(), model.name.end(), NameCharacter)) return false;
  if (!RowsFit(model.rows) || model.full_code <= 0) return false;
  // Growing the vector moves only the owning pointers: Model addresses stay valid, but a
  // ModelTable::Iterator held across this call may not.
  models_.push_back(std::make_unique<const Model>(std::move(model)));
  return true;
}

bool ModelTable::Unregister(std::string_view name) {
  for (size_t i = built_in_; i < models_.size(); ++i) {
    if (models_[i]->name == name) {
      // Must come before the erase, which destroys the model; otherwise the next Find would
      // compare against a freed name.
      if (last_found_ == models_[i].get()) last_found_ = nullptr;
      models_.erase(models_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

const ModelTable& Models() { return Table(); }

bool RegisterModel(Model model) { return Table().Register(std::move(model)); }

bool UnregisterModel(std::string_view name) { return Table().Unregister(name); }

const Model* FindModel(std::string_view name) { return Table().Find(name); }

bool IsModelKind(std::string_view name, ModelKind kind) {
  const Model* m = FindModel(name);
  return m != nullptr && m->kind == kind;
}

bool IsAccelerometer(std::string_view name) { return IsModelKind(name, ModelKind::kAccelerometer); }

bool IsQv7720(std::string_view name) { return IsModelKind(name, ModelKind::kQv7720); }

bool HasNegativeSelfTest(std::string_view name) {
  const Model* m = FindModel(name);
  return m != nullptr && m->negative_self_test;
}

std::string ModelNames(std::string_view last_joint, bool (*pick)(const Model&)) {
  // Collected first because the last joint can be placed only once the number of accepted names is
  // known.
  std::vector<const std::string*> names;
  for (const Model& m : Models()) {
    if (pick == nullptr || pick(m)) names.push_back(&m.name);
  }
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // With " or ", three names give "A, B or C", two give "A or B", and a single name gets no
    // joint; none gives an empty text.
    if (i > 0) out += i + 1 == names.size() ? last_joint : std::string_view(", ");
    out += *names[i];
  }
  return out;
}

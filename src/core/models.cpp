/*
 * Answers model questions by an exact, case-sensitive name search of kModels; the predicates rest
 * on FindModel, so unknown text gives false.
 */
#include "core/models.h"

const Model* FindModel(std::string_view name) {
  for (const Model& m : kModels) {
    // Points into the constexpr table, so it stays valid for the whole program.
    if (name == m.name) return &m;
  }
  return nullptr;
}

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

#pragma once

#include <string_view>
#include <vector>

namespace tk {
class Form;
}

// What the program needs to know of its windows below the windows' own layer: whether one
// exists, and which do. The table with an accessor per window lives with the windows' designs.
class WindowList {
 public:
  virtual ~WindowList() = default;
  // Whether the named window ("frmFFT") exists now, without creating it.
  virtual bool IsLoaded(std::string_view name) const = 0;
  // The windows that exist, in the order they were loaded.
  virtual std::vector<tk::Form*> LoadedForms() = 0;
};

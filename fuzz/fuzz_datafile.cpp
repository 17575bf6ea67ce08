// The data file reader on any bytes: it never crashes, and what it gives is whole: every column
// as long as the rows, the axis as long too when the file has one, a Log Data file's blocks in
// order inside the rows, a positive period, and an error that names a line within the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "datafiles/data_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  datafiles::ReadOptions o;
  o.max_line_bytes = 4096;
  o.max_values = 1 << 16;
  o.max_columns = 64;
  datafiles::DataFile f;
  datafiles::ReadError e;
  if (!datafiles::ReadDataText(text, o, f, e)) {
    size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    Check(e.line <= lines);
    Check(!e.Text().empty());
    return 0;
  }
  const size_t rows = f.rows();
  Check(f.columns.size() <= o.max_columns);
  for (const datafiles::DataColumn& c : f.columns) Check(c.values.size() == rows);
  Check(f.axis_values.empty() || f.axis_values.size() == rows);
  for (size_t i = 0; i < f.block_starts.size(); ++i) {
    Check(f.block_starts[i] < rows);
    Check(i == 0 || f.block_starts[i] > f.block_starts[i - 1]);
  }
  Check(f.sample_period > 0 && std::isfinite(f.sample_period));
  Check(f.columns.empty() || f.preferred_column < f.columns.size());
  return 0;
}

// The suite's one table in Markdown: a row per measurement, a column per
// library with ours first, and in each peer's cell the ratio of ours to it.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct TableRow {
  std::string label;
  std::string unit;
  std::vector<std::optional<double>> values;  // by column; empty when not measured
  std::vector<std::string> notes;             // by column; shown in place of a missing value
};

// Cells: the figure, and for a peer when ours was measured too, "(×r)" with
// r = ours ÷ peer of that row's figure.
void PrintTable(std::FILE* out, const std::vector<std::string>& titles, const std::vector<TableRow>& rows);

}  // namespace bench

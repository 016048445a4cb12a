/*
 * Lays out measurements as a Markdown table that also lines up as plain text. PrintTable turns the
 * rows into strings through Cell, which formats numbers with Figure. It prints only afterwards,
 * since a column's width depends on all its cells.
 */
#include "bench/results_table.h"

#include <algorithm>
#include <cmath>

namespace bench {

namespace {

// Three significant digits at least, no exponent.
std::string Figure(double v) {
  char text[32];
  std::snprintf(text, sizeof text, std::fabs(v) >= 100 ? "%.0f" : std::fabs(v) >= 10 ? "%.1f" : "%.2f", v);
  return text;
}

// A row needs a value slot, possibly empty, for each title, because the index is unchecked; notes
// may be shorter.
std::string Cell(const TableRow& row, size_t column) {
  if (!row.values[column]) return column < row.notes.size() ? row.notes[column] : "";
  std::string cell = Figure(*row.values[column]);
  const std::optional<double>& ours = row.values[0];
  // Requiring a positive peer value avoids dividing by zero. Ours 50 against a peer's 200 gives
  // "200 (×0.25)".
  if (column > 0 && ours && *row.values[column] > 0) {
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, " (×%.2f)", *ours / *row.values[column]);
    cell += ratio;
  }
  return cell;
}

}  // namespace

void PrintTable(std::FILE* out, const std::vector<std::string>& titles, const std::vector<TableRow>& rows) {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> header = {"measure", "unit"};
  header.insert(header.end(), titles.begin(), titles.end());
  cells.push_back(header);
  for (const TableRow& row : rows) {
    std::vector<std::string> line = {row.label, row.unit};
    for (size_t c = 0; c < titles.size(); ++c) line.push_back(Cell(row, c));
    cells.push_back(line);
  }
  // Pad to the widest cell of each column (counting UTF-8 code points) so the
  // text reads well in a terminal too.
  auto width = [](const std::string& s) {
    // Skips continuation bytes (10xxxxxx), so the two-byte × counts once.
    return std::count_if(s.begin(), s.end(), [](char ch) { return (ch & 0xC0) != 0x80; });
  };
  std::vector<long> widths(header.size(), 3);
  for (const auto& line : cells)
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max<long>(widths[c], width(line[c]));
  auto print = [&](const std::vector<std::string>& line) {
    for (size_t c = 0; c < line.size(); ++c)
      std::fprintf(out, "| %s%*s ", line[c].c_str(), static_cast<int>(widths[c] - width(line[c])), "");
    std::fprintf(out, "|\n");
  };
  print(cells[0]);
  // Width + 1 dashes and the final character match a padded cell's width + 2; the colon
  // right-aligns figure columns.
  for (size_t c = 0; c < widths.size(); ++c)
    std::fprintf(out, "|%s%s", std::string(static_cast<size_t>(widths[c]) + 1, '-').c_str(), c < 2 ? "-" : ":");
  std::fprintf(out, "|\n");
  for (size_t r = 1; r < cells.size(); ++r) print(cells[r]);
}

}  // namespace bench

#pragma once
// The writer of a tidy table: a header row of column names, then one row per value,
// as R's read.delim and pandas' read_csv read it. Every table the programs write in the
// long layout goes through it, so all share one form:
//
// TSV: fields separated by tabs, LF line ends; a backslash, tab, CR or LF inside a name
//      is written \\, \t, \r or \n (as the grid layout writes cells).
// CSV: RFC 4180, CRLF line ends; a field holding a comma, a quote, CR or LF is quoted and
//      its quotes doubled; the one field of a one-column row is quoted when empty.
// Names are Windows-1252 in the workspace and UTF-8 in the table. Counts are integers;
// other numbers are written by AppendMachineNumber: the shortest form that reads back to
// the same double, or a fixed number of decimals rounded as the grids round. A value the
// grids show as the no-data marker -1 is NA.
//
// With a heading the table starts with the line "## NAME C R" (R counts every line after
// it, the header row included), as the grid layout heads its grids on standard output.
//
// A writer into a TextTable instead fills one cell per field (heading row, then the rows),
// names as they are, numbers and NA as in the text forms: the tables beyond the point
// estimates, which the window shows and the tool writes in any of its layouts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class TextTable;
class NumberText;

enum class TidyFormat { Tsv, Csv };

// "tsv" or "csv".
const char* TidyExtension(TidyFormat f);

class TidyWriter {
public:
    // Appends to out; spill, when given, is called whenever out has grown past about a
    // megabyte and may write it away and empty it. decimals < 0: shortest round-trip form.
    TidyWriter(std::string& out, TidyFormat format, int decimals = -1, std::function<void()> spill = {});
    // Fills table, cell by cell, in the shortest round-trip form of the numbers.
    explicit TidyWriter(TextTable& table);
    ~TidyWriter();
    TidyWriter(const TidyWriter&) = delete;
    TidyWriter& operator=(const TidyWriter&) = delete;

    // Starts a table of these columns and writes its header row. rows: the number of rows
    // that follow the header, or -1 when the caller does not know it yet; a table with a
    // heading and an unknown count is held back until end() has counted its rows.
    void begin(std::string_view name, const std::vector<std::string>& columns, std::int64_t rows, bool heading);

    TidyWriter& text(std::string_view cp1252);  // a name, Windows-1252
    // A name written on many rows is escaped once: escape() gives the field as text()
    // would write it, field() writes such a field.
    std::string escape(std::string_view cp1252) const;
    TidyWriter& field(std::string_view escaped);
    TidyWriter& count(std::int64_t n);          // an integer
    TidyWriter& value(double x);                // a result value; the no-data marker -1 is NA
    TidyWriter& number(double x);               // any number, -1 included
    // A value that is never negative where it is known (a share, a p-value): every
    // negative value, the no-data marker among them, is NA.
    TidyWriter& nonNegative(double x);
    TidyWriter& na();                           // a missing value
    // Ends the current row (throws std::logic_error when it does not have one field per column).
    void endRow();
    // Ends the table (throws std::logic_error when the rows differ from the count given).
    void end();

    TidyFormat format() const { return format_; }
    int decimals() const { return decimals_; }

private:
    void separate();
    void appendEscaped(std::string& out, std::string_view cp1252) const;
    void maybeSpill();
    void putCell();  // into the table: the field just written

    std::string scratch_;  // the output of a writer into a table: one field at a time
    TextTable* table_ = nullptr;
    std::string& out_;
    std::string* dst_;   // out_, or held_ while an uncounted table with a heading is written
    std::string held_;
    TidyFormat format_;
    int decimals_;
    std::function<void()> spill_;
    std::unique_ptr<NumberText> rounded_;  // the texts with decimals, cached as the grids cache them
    std::string name_;
    int columns_ = 0;
    int fieldInRow_ = 0;
    std::int64_t rowsExpected_ = -1;
    std::int64_t rowsWritten_ = 0;
    bool heading_ = false;
};

}  // namespace dv

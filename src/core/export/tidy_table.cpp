/*
 * Writes a table field by field, either as TSV or CSV text appended to a string or as cells of a
 * TextTable. A caller runs begin(), then one field call per column and endRow() for each row, and
 * last end(). Each field goes through separate(), is added at dst_ and is moved by putCell() into
 * the table if there is one. fieldInRow_ and rowsWritten_ keep the position, and a mismatch with
 * the announced columns or rows throws.
 */
#include "export/tidy_table.h"

#include <charconv>
#include <stdexcept>

#include "analyses/result_grid.h"
#include "export/text_encoding.h"
#include "genotype_data/workspace.h"
#include "number_format/number_format.h"

namespace dv {

namespace {
constexpr size_t kSpillAt = 1 << 20;

void AppendHeading(std::string& out, std::string_view name, int columns, std::int64_t lines, TidyFormat f) {
    out.append("## ").append(name).append(" ").append(std::to_string(columns)).append(" ");
    out.append(std::to_string(lines));
    out += f == TidyFormat::Csv ? "\r\n" : "\n";
}
}  // namespace

const char* TidyExtension(TidyFormat f) { return f == TidyFormat::Csv ? "csv" : "tsv"; }

TidyWriter::TidyWriter(std::string& out, TidyFormat format, int decimals, std::function<void()> spill)
    : out_(out), dst_(&out), format_(format), decimals_(decimals), spill_(std::move(spill)) {
    if (decimals_ >= 0) rounded_ = std::make_unique<NumberText>(FormatPatternFor(decimals_));
}

// out_ and dst_ both refer to scratch_, which holds one field until putCell() has stored and
// cleared it.
TidyWriter::TidyWriter(TextTable& table)
    : table_(&table), out_(scratch_), dst_(&scratch_), format_(TidyFormat::Tsv), decimals_(-1) {}

TidyWriter::~TidyWriter() = default;

void TidyWriter::putCell() {
    if (!table_) return;
    // separate() has already counted this field, hence the - 1. Row 0 is the heading, so the first
    // data row, with rowsWritten_ still 0, goes to row 1.
    table_->setCell(fieldInRow_ - 1, static_cast<int>(rowsWritten_) + (heading_ ? 0 : 1), scratch_);
    scratch_.clear();
}

void TidyWriter::begin(std::string_view name, const std::vector<std::string>& columns, std::int64_t rows,
                       bool heading) {
    name_.assign(name);
    columns_ = static_cast<int>(columns.size());
    rowsExpected_ = rows;
    rowsWritten_ = 0;
    fieldInRow_ = 0;
    heading_ = heading;
    dst_ = &out_;
    if (table_) {
        table_->setColCount(columns_);
        table_->setRowCount(1);
        heading_ = true;  // the heading row is being written
        for (const std::string& c : columns) text(c);
        heading_ = false;
        fieldInRow_ = 0;
        rowsWritten_ = 0;
        return;
    }
    if (heading && rows < 0) {
        held_.clear();
        dst_ = &held_;
    } else if (heading) {
        // The header row counts as a line: 10 rows are announced as 11.
        AppendHeading(out_, name, columns_, rows + 1, format_);
    }
    for (const std::string& c : columns) text(c);
    endRow();
    // endRow() has counted the header row, but rowsWritten_ is to count data rows only.
    rowsWritten_ = 0;
}

void TidyWriter::separate() {
    // The table grows at the first field of a row: with rowsWritten_ at 0 it gets 2 rows, the
    // heading and the new one.
    if (fieldInRow_ == 0 && table_ && !heading_) table_->setRowCount(static_cast<int>(rowsWritten_) + 2);
    if (fieldInRow_ > 0 && !table_) *dst_ += format_ == TidyFormat::Csv ? ',' : '\t';
    ++fieldInRow_;
}

void TidyWriter::appendEscaped(std::string& o, std::string_view cp1252) const {
    if (table_) {
        o.append(cp1252);
    } else if (format_ == TidyFormat::Tsv) {
        AppendEscapedCell(o, cp1252, CellEscape::Tsv);
    } else if (CsvNeedsQuotes(cp1252) || (columns_ == 1 && cp1252.empty())) {
        // Without quotes, a row of one empty field would be a blank line, which readers may skip.
        o += '"';
        AppendEscapedCell(o, cp1252, CellEscape::Csv);
        o += '"';
    } else {
        AppendEscapedCell(o, cp1252, CellEscape::Csv);
    }
}

TidyWriter& TidyWriter::text(std::string_view cp1252) {
    separate();
    appendEscaped(*dst_, cp1252);
    putCell();
    return *this;
}

// In CSV the result depends on columns_, so call this after begin(): an empty name becomes two
// quotes only in a one-column table.
std::string TidyWriter::escape(std::string_view cp1252) const {
    std::string out;
    appendEscaped(out, cp1252);
    return out;
}

TidyWriter& TidyWriter::field(std::string_view escaped) {
    separate();
    dst_->append(escaped);
    putCell();
    return *this;
}

TidyWriter& TidyWriter::count(std::int64_t n) {
    separate();
    // The longest value, the lowest 64-bit integer, takes 20 characters, so to_chars has room
    // enough.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    dst_->append(buf, r.ptr);
    putCell();
    return *this;
}

TidyWriter& TidyWriter::value(double x) {
    if (x == kNoData) return na();
    return number(x);
}

TidyWriter& TidyWriter::number(double x) {
    separate();
    if (rounded_)
        dst_->append((*rounded_)(x));
    else
        AppendMachineNumber(*dst_, x);
    putCell();
    return *this;
}

TidyWriter& TidyWriter::nonNegative(double x) {
    // NaN fails this comparison and goes on to number().
    if (x < 0.0) return na();
    return number(x);
}

TidyWriter& TidyWriter::na() {
    separate();
    dst_->append("NA");
    putCell();
    return *this;
}

void TidyWriter::endRow() {
    if (fieldInRow_ != columns_)
        throw std::logic_error("tidy table " + name_ + ": a row of " + std::to_string(fieldInRow_) +
                               " fields in a table of " + std::to_string(columns_) + " columns");
    if (!table_) *dst_ += format_ == TidyFormat::Csv ? "\r\n" : "\n";
    fieldInRow_ = 0;
    ++rowsWritten_;
    maybeSpill();
}

void TidyWriter::end() {
    if (fieldInRow_ != 0) throw std::logic_error("tidy table " + name_ + ": the last row is not ended");
    // A held table had no count announced, so its heading takes the rows counted here.
    if (dst_ == &held_) {
        AppendHeading(out_, name_, columns_, rowsWritten_ + 1, format_);
        out_ += held_;
        held_.clear();
        held_.shrink_to_fit();
        dst_ = &out_;
    } else if (rowsExpected_ >= 0 && rowsWritten_ != rowsExpected_) {
        throw std::logic_error("tidy table " + name_ + ": " + std::to_string(rowsWritten_) + " rows written, " +
                               std::to_string(rowsExpected_) + " announced");
    }
    maybeSpill();
}

void TidyWriter::maybeSpill() {
    // A held table does not spill, since its heading must reach out_ first.
    if (spill_ && dst_ == &out_ && out_.size() >= kSpillAt) spill_();
}

}  // namespace dv

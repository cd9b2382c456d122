/*
 * Turns the text of list options into choices: ticks in the locus checklist, flags for analyses,
 * and column numbers. The three public functions work alike: they split the list at commas, mark a
 * slot for what each item names, and throw UsageError at the first item they cannot use. Because
 * marks are collected by position, neither order nor repeats in the list matter. TickLoci needs a
 * workspace whose checklist is already filled, while ParseAnalyses needs no input file, so
 * RunAnalyse calls it before reading.
 */
#include "cli/arguments.h"

#include <charconv>
#include <optional>

#include "cli/table_output.h"
#include "export/result_registry.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/locus_selection.h"
#include "genotype_data/workspace.h"

namespace dv::cli {

namespace {

// Gives at least one item: "" yields one empty item and "a," yields "a" and "". The items are
// views into list, which must outlive them.
std::vector<std::string_view> SplitCommas(std::string_view list) {
    std::vector<std::string_view> items;
    size_t from = 0;
    while (true) {
        const size_t comma = list.find(',', from);
        items.push_back(list.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return items;
}

// Empty text is not a number, which keeps "-5" and "2-" from passing as ranges in AsRange.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A number of digits; values too large for an int become INT_MAX (out of every range).
int ToNumber(std::string_view s) {
    long long v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // The error code must be tested too: from_chars leaves v at 0 when the digits overflow long
    // long.
    if (res.ec != std::errc() || v > 0x7fffffff) return 0x7fffffff;
    return static_cast<int>(v);
}

// Both ends are included. AsRange does not order them, so callers must reject from > to
// themselves.
struct Range {
    int from, to;
};

// "7" or "2-5" as a range of numbers; nullopt for anything else.
std::optional<Range> AsRange(std::string_view item) {
    if (AllDigits(item)) {
        const int n = ToNumber(item);
        return Range{n, n};
    }
    const size_t dash = item.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view a = item.substr(0, dash), b = item.substr(dash + 1);
    // The split is at the first dash, so "1-2-3" leaves "2-3" on the right and is no range;
    // neither is "2 - 5", with its inner blanks.
    if (!AllDigits(a) || !AllDigits(b)) return std::nullopt;
    return Range{ToNumber(a), ToNumber(b)};
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

void TickLoci(Workspace& ws, std::string_view list) {
    CheckList& box = ws.CheckListBox1;
    const int n = box.count() - 1;  // locus entries; the last entry is "Alle"
    if (n < 0) throw UsageError("the file gave no locus list");
    std::vector<std::string> names;  // UTF-8 forms of the locus names, for matching
    names.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) names.push_back(ToUtf8(box.items[i]));

    // Slots 0 to n-1 are the loci, slot n is the entry "Alle".
    std::vector<char> tick(static_cast<size_t>(n) + 1, 0);
    for (std::string_view item : SplitCommas(list)) {
        if (item.empty()) throw UsageError("--loci: empty item in " + Quoted(list));
        if (item == "all") {
            tick[n] = 1;
            continue;
        }
        if (auto range = AsRange(TrimBlanks(item))) {
            if (range->from > range->to)
                throw UsageError("--loci: range " + Quoted(item) + " runs backwards");
            if (range->from < 1 || range->to > n)
                throw UsageError("--loci: locus " + Quoted(item) + " is not in 1.." + std::to_string(n) +
                                 " (the file has " + std::to_string(n) + " loci)");
            // Loci are counted from 1 but slots from 0: "2-5" marks slots 1 to 4.
            for (int k = range->from; k <= range->to; ++k) tick[k - 1] = 1;
            continue;
        }
        bool found = false;
        for (int i = 0; i < n; ++i)
            if (names[i] == item) tick[i] = 1, found = true;
        // Blanks are ignored only when no exact match exists, so names differing just in outer
        // blanks can still be told apart.
        if (!found) {
            const std::string_view wanted = TrimBlanks(item);
            for (int i = 0; i < n; ++i)
                if (TrimBlanks(names[i]) == wanted) tick[i] = 1, found = true;
        }
        if (!found) throw UsageError("--loci: the file has no locus named " + Quoted(item));
    }
    // The checklist is touched only once the whole list has proved good; a bad item throws before
    // any box changes. Boxes already ticked stay ticked.
    for (int i = 0; i <= n; ++i)
        if (tick[i]) box.checked[i] = 1;
    // Runs once, after the last tick, so the handler sees the complete selection.
    CheckListBox1Click(ws);
}

AnalysisFlags ParseAnalyses(std::string_view list) {
    const auto entries = AnalysisEntries();
    AnalysisFlags wanted(entries.size(), false);
    for (std::string_view item : SplitCommas(list)) {
        item = TrimBlanks(item);
        if (item == "all") {  // the analyses of the menu "Analyse"
            // Entries without a submenu must be named themselves; the "or" keeps those named
            // earlier in the list.
            for (size_t a = 0; a < entries.size(); ++a) wanted[a] = wanted[a] || entries[a].submenu != nullptr;
            continue;
        }
        bool known = false;
        for (size_t a = 0; a < entries.size(); ++a)
            if (item == entries[a].cliName) wanted[a] = known = true;
        if (!known) {
            std::string names;
            for (const AnalysisEntry& e : entries) names += std::string(names.empty() ? "" : ", ") + e.cliName;
            throw UsageError("--only: unknown analysis " + Quoted(item) + " (choose from " + names + ")");
        }
    }
    return wanted;
}

std::vector<int> ParseColumns(std::string_view list, int count, std::string_view option) {
    std::vector<char> chosen(static_cast<size_t>(count > 0 ? count : 0), 0);
    const std::string opt(option);
    for (std::string_view item : SplitCommas(list)) {
        item = TrimBlanks(item);
        if (item == "all") {
            std::fill(chosen.begin(), chosen.end(), 1);
            continue;
        }
        auto range = AsRange(TrimBlanks(item));
        if (!range) throw UsageError(opt + ": " + Quoted(item) + " is not a column number, a range or all");
        if (range->from > range->to) throw UsageError(opt + ": range " + Quoted(item) + " runs backwards");
        // Testing the upper end is enough: from is not above it, and digits alone cannot give a
        // negative number.
        if (range->to >= count)
            throw UsageError(opt + ": column " + Quoted(item) + " is beyond the grid, which has the columns 0.." +
                             std::to_string(count - 1));
        // Columns count from 0, so numbers are slots without a shift, unlike loci.
        for (int c = range->from; c <= range->to; ++c) chosen[c] = 1;
    }
    std::vector<int> columns;
    // Reading the slots upwards sorts and removes repeats: "5,2-3,3" gives 2, 3, 5.
    for (int c = 0; c < count; ++c)
        if (chosen[c]) columns.push_back(c);
    return columns;
}

}  // namespace dv::cli

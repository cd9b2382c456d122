#include "export/tidy_tables.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "analyses/distance_matrix.h"
#include "analyses/result_grid.h"
#include "analyses/structure_table.h"
#include "genotype_data/genotype_code.h"
#include "genotype_data/workspace.h"

namespace dv {

namespace {

// The value columns a structure grid fills at one population and locus: each distinct
// rounded value once, ascending, with the entry the grid shows there (of two entries
// with one value the later one, as the grid shows it).
class StructureRows {
public:
    void read(const StructureTable& tab, int p, int l) {
        values_.clear();
        const int n = AlleleCount(tab, p, l);
        for (int a = 1; a <= n; ++a) values_.emplace_back(WholeValue(tab.entry(p, l, a)[0]), a);
        // A few entries each: sorted by insertion, which is stable, so that of equal values
        // the later entry stays last and is the one kept.
        for (size_t i = 1; i < values_.size(); ++i) {
            const auto x = values_[i];
            size_t j = i;
            for (; j > 0 && values_[j - 1].first > x.first; --j) values_[j] = values_[j - 1];
            values_[j] = x;
        }
        size_t k = 0;
        for (size_t i = 0; i < values_.size(); ++i) {
            if (k > 0 && values_[k - 1].first == values_[i].first)
                values_[k - 1] = values_[i];
            else
                values_[k++] = values_[i];
        }
        values_.resize(k);
    }
    const std::vector<std::pair<std::int64_t, int>>& values() const { return values_; }

private:
    std::vector<std::pair<std::int64_t, int>> values_;  // (rounded value, entry)
};

void WriteStructure(TidyWriter& w, const Workspace& ws, const StructureTable& tab, const char* name,
                    const char* valueColumn, bool heading) {
    const int P = std::min(tab.P(), std::max(ws.populationCount(), 0));
    const int L = tab.L();
    StructureRows structureRows;
    // The "##" line needs the count of rows before them; a file of its own does not.
    std::int64_t rows = heading ? 0 : -1;
    for (int p = 1; heading && p <= P; ++p)
        for (int l = 1; l <= L; ++l) {
            structureRows.read(tab, p, l);
            rows += static_cast<std::int64_t>(structureRows.values().size());
        }
    w.begin(name, {"population", "locus", valueColumn, "count", "frequency"}, rows, heading);
    std::vector<std::string> loci(static_cast<size_t>(L) + 1);
    for (int l = 1; l <= L; ++l) loci[l] = w.escape(tab.locusName(l));
    char buf[24];
    for (int p = 1; p <= P; ++p) {
        const std::string pop = w.escape(ws.StringGrid2.cell(0, p));
        for (int l = 1; l <= L; ++l) {
            structureRows.read(tab, p, l);
            for (const auto& [v, a] : structureRows.values()) {
                const Entry& e = tab.entry(p, l, a);
                const auto r = std::to_chars(buf, buf + sizeof buf, v);
                w.field(pop).field(loci[l]).text(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
                w.count(Round(e[1])).value(e[2]);
                w.endRow();
            }
        }
    }
    w.end();
}

// A grid of one row per population and one column per locus: rows population by
// population, loci in grid order. The locus names are the grid's headings, which name
// the loci of the run that filled the table even after the selection has changed;
// the locus columns start at column `firstColumn`.
void WritePopulationTable(TidyWriter& w, const Workspace& ws, const Matrix& values, const TextTable& grid,
                          int firstColumn, const char* name, const char* valueColumn, bool heading) {
    const int P = values.rows() > 0 ? values.rows() - 1 : 0;
    const int L = values.cols() > 0 ? values.cols() - 1 : 0;
    w.begin(name, {"population", "locus", valueColumn}, static_cast<std::int64_t>(P) * L, heading);
    std::vector<std::string> loci(static_cast<size_t>(L) + 1);
    for (int l = 1; l <= L; ++l) loci[l] = w.escape(grid.cell(firstColumn + l - 1, 0));
    for (int p = 1; p <= P; ++p) {
        const std::string pop = w.escape(ws.StringGrid2.cell(0, p));
        for (int l = 1; l <= L; ++l) {
            w.field(pop).field(loci[l]).value(values.at(p, l));
            w.endRow();
        }
    }
    w.end();
}

// Pairs in the grid's order, loci (named by the grid's headings) within each.
void WriteDistance(TidyWriter& w, const Workspace& ws, const char* name, bool heading) {
    const DistanceTable& t = ws.AbstandDo;
    const int L = t.d.cols() > 0 ? t.d.cols() - 1 : 0;
    const DistanceMatrix m = MeanDistanceMatrix(ws);
    const int Q = t.d.rows() > 0 ? t.d.rows() - 1 : 0;
    w.begin(name, {"population_i", "population_j", "locus", "do"}, static_cast<std::int64_t>(Q) * L, heading);
    std::vector<std::string> loci(static_cast<size_t>(L) + 1), pops;
    for (int l = 1; l <= L; ++l) loci[l] = w.escape(ws.StringGrid8.cell(l + 3, 0));
    for (const std::string& name : m.names) pops.push_back(w.escape(name));
    int q = 0;
    for (int i = 0; i < m.size() && q < Q; ++i)
        for (int j = i + 1; j < m.size() && q < Q; ++j) {
            ++q;
            for (int l = 1; l <= L; ++l) {
                w.field(pops[i]).field(pops[j]).field(loci[l]).value(t.d.at(q, l));
                w.endRow();
            }
        }
    w.end();
}

}  // namespace

const char* TidyTableName(int k) { return ResultGridOf(k).tidyName; }

void WriteTidyResult(TidyWriter& w, const Workspace& ws, int k, bool heading) {
    const ResultGrid& r = ResultGridOf(k);
    r.writeTidy(w, ws, r, heading);
}

void WriteStructureTidy(TidyWriter& w, const Workspace& ws, const ResultGrid& self, bool heading) {
    WriteStructure(w, ws, ws.*self.structure, self.tidyName, self.valueColumn, heading);
}

void WritePopulationTableTidy(TidyWriter& w, const Workspace& ws, const ResultGrid& self, bool heading) {
    WritePopulationTable(w, ws, ws.*self.values, ws.*self.grid, self.firstLocusColumn, self.tidyName, self.valueColumn,
                         heading);
}

void WriteDistanceTidy(TidyWriter& w, const Workspace& ws, const ResultGrid& self, bool heading) {
    WriteDistance(w, ws, self.tidyName, heading);
}

void WritePopulationSummary(TidyWriter& w, const Workspace& ws, SummaryColumns columns, bool heading) {
    const int P = std::max(ws.populationCount(), 0);
    std::vector<std::string> names = {"population", "samples"};
    if (columns.diversity) names.emplace_back("mean_diversity");
    if (columns.ha) names.emplace_back("mean_ha");
    if (columns.he) names.emplace_back("mean_he");
    // The mean of population p, or NA where its table has no row p.
    auto mean = [](const Matrix& m, int p) { return p < m.rows() && m.cols() > 0 ? m.at(p, 0) : kNoData; };
    w.begin(kPopulationSummary, names, P, heading);
    for (int p = 1; p <= P; ++p) {
        const std::int64_t r1 = StrToInt(ws.StringGrid2.cell(1, p));
        const std::int64_t r2 = StrToInt(ws.StringGrid2.cell(2, p));
        w.text(ws.StringGrid2.cell(0, p)).count(std::max<std::int64_t>(r2 - r1 + 1, 0));
        if (columns.diversity) w.value(mean(ws.DiversitaetWerte, p));
        if (columns.ha) w.value(mean(ws.HaWerte, p));
        if (columns.he) w.value(mean(ws.HeWerte, p));
        w.endRow();
    }
    w.end();
}

void WritePairSummary(TidyWriter& w, const Workspace& ws, bool heading) {
    const int Q = ws.AbstandDo.d.rows() > 0 ? ws.AbstandDo.d.rows() - 1 : 0;
    WritePairSummary(w, MeanDistanceMatrix(ws), Q, heading);
}

void WritePairSummary(TidyWriter& w, const DistanceMatrix& m, int Q, bool heading) {
    const int n = m.size();
    w.begin(kPairSummary, {"population_i", "population_j", "mean_do", "loci"},
            std::min<std::int64_t>(Q, static_cast<std::int64_t>(n) * (n - 1) / 2), heading);
    int q = 0;
    for (int i = 0; i < n && q < Q; ++i)
        for (int j = i + 1; j < n && q < Q; ++j, ++q) {
            w.text(m.names[i]).text(m.names[j]).value(m.at(i, j)).count(m.lociOf(i, j));
            w.endRow();
        }
    w.end();
}

}  // namespace dv

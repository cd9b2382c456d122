/*
 * Computes the differentiation, gametic and tree results of a workspace and lays them out as named
 * tables and Newick text. ComputeStats gathers the tables, with optional bootstrap and permutation
 * columns; ComputeTree gives only the tree. For distances, both run GenAbstanddo1Click before the
 * mean distance matrix is read. A cancelled resampling ends either function early with the
 * cancelled flag set.
 */
#include "export/extended_results.h"

#include "analyses/distance.h"
#include "export/result_registry.h"
#include "export/tidy_table.h"
#include "analyses/distance_matrix.h"
#include "analyses/gametic_heterozygosity.h"
#include "analyses/trees.h"
#include "genotype_data/errors.h"
#include "number_format/number_format.h"

namespace dv {

namespace {

// A table of the results beyond the point estimates, written through the tidy writer into
// its cells. Their values are never negative where known: NA for every negative value.
class TableBuilder {
public:
    // w_ is built from t_.table, so t_ must stay declared before w_.
    TableBuilder(const char* name, const std::vector<std::string>& columns) : w_(t_.table) {
        t_.name = name;
        w_.begin(name, columns, -1, false);
    }
    // Closes the previous row, not the one it starts; take() closes the last. With two rows,
    // endRow runs once here and once in take(), and a table without rows gets none.
    TableBuilder& row() {
        if (started_) w_.endRow();
        started_ = true;
        return *this;
    }
    TableBuilder& text(std::string_view s) {
        w_.text(s);
        return *this;
    }
    TableBuilder& number(double x) {
        w_.nonNegative(x);
        return *this;
    }
    TableBuilder& count(long long n) {
        w_.count(n);
        return *this;
    }
    // Writes three cells, matching the three columns that With adds for a bootstrap.
    TableBuilder& interval(const Interval& i) { return number(i.low).number(i.high).count(i.replicates); }
    // Moves the table out, so it is the last call on a builder.
    NamedTable take() {
        if (started_) w_.endRow();
        w_.end();
        return std::move(t_);
    }

private:
    NamedTable t_;
    TidyWriter w_;
    bool started_ = false;
};

// Fixes the column order that the row code must follow: {"delta"} with both flags becomes delta,
// ci_low, ci_high, replicates, p_value. The interval is therefore written before the p-value.
std::vector<std::string> With(std::vector<std::string> columns, bool bootstrap, bool permutations) {
    if (bootstrap) columns.insert(columns.end(), {"ci_low", "ci_high", "replicates"});
    if (permutations) columns.push_back("p_value");
    return columns;
}

// The bootstrap over loci asked for, with the tree of the point estimates and its support
// when a tree is asked for and the matrix allows one; false when cancelled.
bool RunBootstrap(const Workspace& ws, const TotalDifferentiation& td, const StatsRequest& r, BootstrapResult& b,
                  StatsResult& out) {
    BootstrapOptions o;
    o.replicates = r.bootstrap;
    o.seed = r.seed;
    o.progress = r.progress;
    Tree point;
    if (r.tree != TreeMethod::None) {
        try {
            // A refused tree does not stop the bootstrap. o.tree is set only once BuildTree has
            // succeeded, so after an Error the message is kept and the replicates run without a
            // tree.
            point = BuildTree(MeanDistanceMatrix(ws), r.tree);
            o.tree = r.tree;
        } catch (const Error& e) {
            out.treeRefusal = e.what();
        }
    }
    b = BootstrapLoci(ws, td, o, o.tree != TreeMethod::None ? &point : nullptr);
    if (b.cancelled) return false;
    out.withoutTree = b.withoutTree;
    // Written after the bootstrap because the support of the inner edges comes from its
    // replicates.
    if (o.tree != TreeMethod::None) out.newick = Newick(point);
    return true;
}

// The permutation test asked for; false when cancelled.
bool RunPermutations(const Workspace& ws, const TotalDifferentiation& td, const StatsRequest& r,
                     PermutationResult& pr) {
    PermutationOptions o;
    o.permutations = r.permutations;
    o.seed = r.seed;
    o.progress = r.progress;
    pr = PermutationTest(ws, td, o);
    return !pr.cancelled;
}

// The point estimates and what the resampling gave of them.
struct Resampled {
    // References only: the referenced results must outlive this struct. The flags tell whether
    // bootstrap and permutations hold results to read.
    const TotalDifferentiation& td;
    const BootstrapResult& bootstrap;
    const PermutationResult& permutations;
    bool boot = false, perm = false;
};

std::string_view PopulationName(const Workspace& ws, int p) { return ws.StringGrid2.cell(0, p); }

// Dj per population and locus, δ per locus, and their means with intervals and p-values.
void AddDifferentiationTables(const Workspace& ws, const Resampled& x, int P, int L, StatsResult& out) {
    const TotalDifferentiation& td = x.td;
    TableBuilder dj(table_name::kDifferentiation, {"population", "locus", "dj"});
    // Populations and loci count from 1, with the locus running fastest: 2 populations and 3 loci
    // give 6 rows, the first 3 for population 1.
    for (int p = 1; p <= P; ++p)
        for (int l = 1; l <= L; ++l) dj.row().text(PopulationName(ws, p)).text(ws.locusName(l)).number(td.dj.at(p, l));
    out.tables.push_back(dj.take());

    TableBuilder delta(table_name::kDelta, {"locus", "delta"});
    for (int l = 1; l <= L; ++l) delta.row().text(ws.locusName(l)).number(td.delta[l]);
    out.tables.push_back(delta.take());

    TableBuilder djSum(table_name::kDifferentiationSummary, With({"population", "mean_dj"}, x.boot, x.perm));
    for (int p = 1; p <= P; ++p) {
        djSum.row().text(PopulationName(ws, p)).number(td.meanDj[p]);
        if (x.boot) djSum.interval(x.bootstrap.meanDj[p]);
        if (x.perm) djSum.number(x.permutations.meanDj[p]);
    }
    out.tables.push_back(djSum.take());

    TableBuilder deltaSum(table_name::kDeltaSummary, With({"delta"}, x.boot, x.perm));
    deltaSum.row().number(td.meanDelta);
    if (x.boot) deltaSum.interval(x.bootstrap.delta);
    if (x.perm) deltaSum.number(x.permutations.delta);
    out.tables.push_back(deltaSum.take());
}

// The mean do of every pair with its number of loci and, bootstrapped, its interval.
void AddPairSummary(const Workspace& ws, const Resampled& x, StatsResult& out) {
    const DistanceMatrix m = MeanDistanceMatrix(ws);
    TableBuilder pairs(table_name::kPairSummary, With({"population_i", "population_j", "mean_do", "loci"}, x.boot, false));
    // q numbers the pairs in the order of the two loops and must match the order of
    // bootstrap.pairs. With 4 populations, (0,1), (0,2), (0,3), (1,2), (1,3), (2,3) are 0 to 5.
    // Indices here start at 0, unlike the population numbers of the other tables.
    int q = 0;
    for (int i = 0; i < m.size(); ++i)
        for (int j = i + 1; j < m.size(); ++j, ++q) {
            pairs.row().text(m.names[i]).text(m.names[j]).number(m.at(i, j)).count(m.lociOf(i, j));
            if (x.boot) pairs.interval(x.bootstrap.pairs[q]);
        }
    out.tables.push_back(pairs.take());
}

// The differentiation tables with the resampling asked for; false when cancelled.
bool AddDifferentiationResults(Workspace& ws, const StatsRequest& r, int P, int L, StatsResult& out) {
    GenAbstanddo1Click(ws);
    const TotalDifferentiation td = ComputeTotalDifferentiation(ws, r.weights);
    BootstrapResult b;
    PermutationResult pr;
    // x refers to b and pr while they are still empty; the two runs below fill them before the
    // tables are written. A cancelled run returns before any table is added.
    const Resampled x{td, b, pr, r.bootstrap > 0, r.permutations > 0};
    if (x.boot && !RunBootstrap(ws, td, r, b, out)) return false;
    if (x.perm && !RunPermutations(ws, td, r, pr)) return false;
    AddDifferentiationTables(ws, x, P, L, out);
    AddPairSummary(ws, x, out);
    return true;
}

// Hg observed and expected per population and locus, and their means.
void AddGameticTables(Workspace& ws, int P, int L, StatsResult& out) {
    const GameticHeterozygosity g = ComputeGameticHeterozygosity(ws);
    TableBuilder per(table_name::kGameticHeterozygosity, {"population", "locus", "hg_observed", "hg_expected"});
    TableBuilder sum(table_name::kGameticSummary, {"population", "mean_hg_observed", "mean_hg_expected"});
    for (int p = 1; p <= P; ++p) {
        for (int l = 1; l <= L; ++l)
            per.row().text(PopulationName(ws, p)).text(ws.locusName(l)).number(g.observed.at(p, l)).number(g.expected.at(p, l));
        // Locus index 0 holds the population's mean over the loci, which is why the inner loop
        // starts at 1.
        sum.row().text(PopulationName(ws, p)).number(g.observed.at(p, 0)).number(g.expected.at(p, 0));
    }
    out.tables.push_back(per.take());
    out.tables.push_back(sum.take());
}

}  // namespace

StatsResult ComputeStats(Workspace& ws, const StatsRequest& r) {
    StatsResult out;
    // A negative count is taken as 0, so the loops over it add no rows.
    const int P = ws.populationCount() > 0 ? ws.populationCount() : 0;
    const int L = ws.AuswahlAnzahl > 0 ? ws.AuswahlAnzahl : 0;
    // Cancelling here also skips the gametic tables, even when they were asked for.
    if (r.differentiation && !AddDifferentiationResults(ws, r, P, L, out)) {
        out.cancelled = true;
        return out;
    }
    if (r.gametic) AddGameticTables(ws, P, L, out);
    return out;
}

TreeResult ComputeTree(Workspace& ws, const TreeRequest& r) {
    TreeResult out;
    GenAbstanddo1Click(ws);
    // Unlike in RunBootstrap, an Error from BuildTree is not caught: without a tree there is no
    // result, so it goes to the caller.
    out.tree = BuildTree(MeanDistanceMatrix(ws), r.method);
    if (r.bootstrap > 0) {
        // The request carries no weights, so equal ones are used for the differentiation that
        // BootstrapLoci takes.
        const TotalDifferentiation td = ComputeTotalDifferentiation(ws, DjWeights::Equal);
        BootstrapOptions o;
        o.replicates = r.bootstrap;
        o.seed = r.seed;
        o.tree = r.method;
        o.progress = r.progress;
        const BootstrapResult b = BootstrapLoci(ws, td, o, &out.tree);
        // On cancellation the tree stays in the result, but newick is empty and replicates is 0.
        if (b.cancelled) {
            out.cancelled = true;
            return out;
        }
        out.replicates = r.bootstrap;
        out.withoutTree = b.withoutTree;
    }
    // Comes last so that the text includes the support that the bootstrap put on out.tree; without
    // a bootstrap it is the plain tree.
    out.newick = Newick(out.tree);
    return out;
}

}  // namespace dv

#include "genotype_data/memory_budget.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "genotype_data/errors.h"
#include "genotype_data/workspace.h"

namespace dv {
namespace {

std::atomic<std::uint64_t> gGrenze{0};

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// a * b, held at the largest value instead of wrapping.
std::uint64_t Mal(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > kMax / a) return kMax;
    return a * b;
}
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t Seitengroesse() {
    const long s = ::sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::uint64_t>(s) : 4096;
}

std::uint64_t PhysischerSpeicher() {
    const long seiten = ::sysconf(_SC_PHYS_PAGES);
    return seiten > 0 ? Mal(static_cast<std::uint64_t>(seiten), Seitengroesse()) : kMax;
}


// The table of rows and a column count: its number cells and its grid cells, 8 bytes
// each, with the rows and columns of headings.
std::uint64_t Tabelle(std::uint64_t zeilen, std::uint64_t zahlSpalten, std::uint64_t gitterSpalten) {
    return Mal(Mal(zeilen, 8), Plus(zahlSpalten, gitterSpalten));
}

// The allelic (or genotypic) structure: per population and locus a run, its header entry,
// the index of its grid rows and room reserved ahead, about 100 bytes as measured on
// files of a million small populations; the entries of the alleles come on top.
std::uint64_t Struktur(std::uint64_t P, std::uint64_t L) { return Mal(Mal(P + 1, L + 1), 100); }

const Anzahl kLoci{0, "Locus", "Loci"};

Anzahl Mit(Anzahl a, std::uint64_t n) {
    a.n = n;
    return a;
}

std::string AnzahlText(const Anzahl& a) {
    return TausenderText(a.n) + " " + (a.n == 1 ? a.einzahl : a.mehrzahl);
}

}  // namespace

void SetzeSpeicherGrenze(std::uint64_t bytes) { gGrenze.store(bytes); }

std::optional<std::uint64_t> SpeicherGroesseAus(std::string_view t) {
    size_t i = 0;
    std::uint64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        const std::uint64_t z = static_cast<std::uint64_t>(t[i] - '0');
        if (v > (kMax - z) / 10) return std::nullopt;
        v = v * 10 + z;
    }
    if (i == 0) return std::nullopt;
    std::string_view rest = t.substr(i);
    int stufe = 0;
    if (!rest.empty()) {
        static constexpr std::string_view kStufen = "KMGT";
        const size_t s = kStufen.find(static_cast<char>(rest[0] & ~0x20));
        if (s == std::string_view::npos) return std::nullopt;
        stufe = static_cast<int>(s) + 1;
        rest.remove_prefix(1);
        if (rest != "" && rest != "B" && rest != "b" && rest != "iB") return std::nullopt;
    }
    for (int k = 0; k < stufe; ++k) {
        if (v > kMax / 1024) return std::nullopt;
        v *= 1024;
    }
    if (v == 0) return std::nullopt;
    return v;
}

std::uint64_t BelegterSpeicher() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long gesamt = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &gesamt, &resident);
    std::fclose(f);
    return n == 2 ? Mal(resident, Seitengroesse()) : 0;
}

std::uint64_t SpeicherGrenze() {
    if (const std::uint64_t g = gGrenze.load()) return g;
    if (const char* env = std::getenv("DORNAVELTIS_MAX_MEMORY"); env && *env) {
        const auto g = SpeicherGroesseAus(env);
        if (!g)
            throw Fehler("DORNAVELTIS_MAX_MEMORY: '" + DruckbarerText(env) +
                         "' ist keine g\xfcltige Speichergr\xf6\xdf" "e");
        return *g;
    }
    return PhysischerSpeicher();
}

std::uint64_t VerfuegbarerSpeicher() {
    const std::uint64_t grenze = SpeicherGrenze();
    const std::uint64_t belegt = BelegterSpeicher();
    return grenze > belegt ? grenze - belegt : 0;
}

void ErgebnisGroessePruefen(Anzahl zeilen, Anzahl spalten, std::uint64_t bytes) {
    const std::string was = "Ergebnis zu gro\xdf: " + AnzahlText(zeilen) + " \xd7 " + AnzahlText(spalten);
    const std::uint64_t frei = VerfuegbarerSpeicher();
    if (bytes > frei)
        throw Fehler(was + " (" + GroesseText(bytes) + ") \xfc" "bersteigen den verf\xfcgbaren Arbeitsspeicher (" +
                     GroesseText(frei) + ")");
    // A table counts its rows (and columns) in 32 bits, headings and one spare row included.
    constexpr std::uint64_t kZeilenMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) - 4;
    if (zeilen.n > kZeilenMax || spalten.n > kZeilenMax)
        throw Fehler(was + " \xfc" "bersteigen die gr\xf6\xdfte Zeilenzahl einer Tabelle (" + TausenderText(kZeilenMax) +
                     ")");
}

namespace {

struct Extent {
    std::uint64_t P, L;
    Anzahl pops;
    std::uint64_t struktur;  // the allelic structure computed first, where it is not current
};

Extent ExtentOf(const Workspace& ws) {
    const std::uint64_t P = ws.populationCount() > 0 ? static_cast<std::uint64_t>(ws.populationCount()) : 0;
    const std::uint64_t L = ws.AuswahlAnzahl > 0 ? static_cast<std::uint64_t>(ws.AuswahlAnzahl) : 0;
    const bool strukturFehlt = ws.RechenStand != kStrukturAktuell;
    return {P, L, {P, "Population", "Populationen"}, strukturFehlt ? Struktur(P, L) : 0};
}

void CheckLocusTables(const Workspace& ws, std::uint64_t tables) {
    const Extent e = ExtentOf(ws);
    ErgebnisGroessePruefen(e.pops, Mit(kLoci, e.L), Plus(e.struktur, Mal(tables, Tabelle(e.P + 1, e.L + 1, e.L + 2))));
}

}  // namespace

void CheckStructureSize(const Workspace& ws) {
    const Extent e = ExtentOf(ws);
    ErgebnisGroessePruefen(e.pops, Mit(kLoci, e.L), Struktur(e.P, e.L));
}

void CheckLocusTableSize(const Workspace& ws) { CheckLocusTables(ws, 1); }

void CheckTwoLocusTablesSize(const Workspace& ws) { CheckLocusTables(ws, 2); }

void CheckPairTableSize(const Workspace& ws) {
    const Extent e = ExtentOf(ws);
    const std::uint64_t P = e.P, L = e.L;
    const std::uint64_t Q = P > 1 ? P * (P - 1) / 2 : 0;  // P < 2^31: no overflow
    // The pair table with its means and the grid, and which population has data at
    // which locus.
    const std::uint64_t bytes = Plus(Plus(e.struktur, Tabelle(Q + 1, L + 2, L + 4)), Mal(P + 1, L + 1));
    ErgebnisGroessePruefen({Q, "Populationspaar", "Populationspaare"}, Mit(kLoci, L), bytes);
}

std::string ZuWenigSpeicher(std::string_view was) {
    std::string s = "Zu wenig Arbeitsspeicher";
    if (!was.empty()) {
        s += " (";
        s += was;
        s += ')';
    }
    return s;
}

std::string TausenderText(std::uint64_t n) {
    std::string ziffern = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < ziffern.size(); ++i) {
        if (i > 0 && (ziffern.size() - i) % 3 == 0) s += '.';
        s += ziffern[i];
    }
    return s;
}

std::string GroesseText(std::uint64_t bytes) {
    static const char* const kEinheit[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(bytes) + " Bytes";
    double v = static_cast<double>(bytes) / 1000;
    int e = 0;
    while (v >= 999.95 && e < 5) {
        v /= 1000;
        ++e;
    }
    // One decimal, written with a comma whatever the locale.
    const std::uint64_t zehntel = static_cast<std::uint64_t>(v * 10 + 0.5);
    const std::string s = std::to_string(zehntel / 10) + "," + std::to_string(zehntel % 10);
    return s + " " + kEinheit[e];
}

}  // namespace dv

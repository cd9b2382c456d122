/*
 * Turns a Message into one line of text, in English or in German. Both renderings share one path:
 * the kind picks its pattern from a table by position, and Render writes the place of the message
 * and then replaces the % marks of the pattern with the arguments, the list of names or the
 * format. German takes a detour for two kinds whose argument is itself an English or system text,
 * and translates that text first. Whatever is quoted from an imported file passes through Excerpt,
 * so that it stays short and printable. The tables are constants and no state is kept between
 * calls.
 */
#include "import/messages.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "genotype_data/errors.h"
#include "import/import.h"

namespace dv::import {
namespace {

// Every kind of message in both languages. %1 ... %9 are its arguments; %N the list of
// names with the count of all when the list was cut, %M the list with "..." when cut; %F
// the format. German texts are UTF-8.
struct MessageText {
    // Read only by the compile-time check below; at run time the position in the table decides.
    MessageId id;
    const char* english;
    const char* german;
};

constexpr MessageText kTexts[] = {
    {MessageId::SystemError, "%1", "%1"},
    {MessageId::CannotOpen, "cannot be opened", "l\u00e4sst sich nicht \u00f6ffnen"},
    {MessageId::CompressedDamaged, "the compressed data are damaged or cut off",
     "die komprimierten Daten sind besch\u00e4digt oder abgeschnitten"},
    {MessageId::NotUtf8, "not valid UTF-8", "kein g\u00fcltiges UTF-8"},
    {MessageId::FileEmpty, "the file is empty", "die Datei ist leer"},
    {MessageId::SamplesInRowsNeedsDosage, "--samples-in-rows is for a dosage matrix, the file is read as %F",
     "\u201eeine Zeile je Probe\u201c gilt nur f\u00fcr eine SNP-Dosis-Matrix, die Datei wird als %F gelesen"},
    {MessageId::PopmapNeedsImport, "--popmap is for imported files, the file is read as %F",
     "eine Populationskarte gilt nur f\u00fcr importierte Dateien, die Datei wird als %F gelesen"},
    {MessageId::MapLineNeedsTwoFields, "a line needs SAMPLE and POPULATION, separated by a tab or a comma",
     "eine Zeile braucht PROBE und POPULATION, getrennt durch einen Tabulator oder ein Komma"},
    {MessageId::MapSampleEmpty, "the sample name is empty", "der Probenname ist leer"},
    {MessageId::MapPopulationEmpty, "the population name is empty", "der Populationsname ist leer"},
    {MessageId::MapSampleTwice, "sample '%1' is named twice (first in line %2)",
     "die Probe '%1' ist zweimal genannt (zuerst in Zeile %2)"},
    {MessageId::MapLacksSamples, "the population map lacks %1 sample(s) of %2: %N",
     "der Populationskarte fehlen %1 Probe(n) von %2: %N"},
    {MessageId::MapSamplesNotInData, "%1 sample(s) of the population map are not in the data: %N",
     "%1 Probe(n) der Populationskarte sind nicht in den Daten: %N"},
    {MessageId::NoDosage, "column %1: '%2' is no dosage (0 to 4, or NA, ., -9, empty for missing)",
     "Spalte %1: '%2' ist keine Dosis (0 bis 4, oder NA, ., -9, leer f\u00fcr fehlend)"},
    {MessageId::HeaderNamesNoSamples, "the header names no samples", "die Kopfzeile nennt keine Proben"},
    {MessageId::HeaderNamesNoMarkers, "the header names no markers", "die Kopfzeile nennt keine Marker"},
    {MessageId::SampleTwiceInHeader, "sample '%1' appears twice in the header",
     "die Probe '%1' steht zweimal in der Kopfzeile"},
    {MessageId::RowFields, "the row has %1 fields, the header %2", "die Zeile hat %1 Felder, die Kopfzeile %2"},
    {MessageId::SampleTwice, "sample '%1' appears twice", "die Probe '%1' kommt zweimal vor"},
    {MessageId::NoSamples, "the file holds no samples", "die Datei enth\u00e4lt keine Proben"},
    {MessageId::NoMarkers, "the file holds no markers", "die Datei enth\u00e4lt keine Marker"},
    {MessageId::LocusTooManyAlleles, "locus '%1' has %2 alleles, more than the nine that can be coded: left out",
     "der Locus '%1' hat %2 Allele, mehr als die neun, die sich codieren lassen: ausgelassen"},
    {MessageId::IncompleteGenotypes,
     "%1 genotype(s) partly missing or of another ploidy than four were read as missing (xxxx)",
     "%1 Genotyp(en), zum Teil fehlend oder nicht tetraploid, wurden als fehlend (xxxx) gelesen"},
    {MessageId::GenoDiveCounts,
     "expected the numbers of individuals, populations, loci, the largest ploidy and the digits per allele",
     "erwartet: die Anzahlen der Individuen, Populationen und Loci, die gr\u00f6\u00dfte Ploidie und die Ziffern "
     "je Allel"},
    {MessageId::GenoDiveNotPositive,
     "the numbers of populations and loci must be positive, that of individuals not negative",
     "die Anzahlen der Populationen und Loci m\u00fcssen positiv sein, die der Individuen darf nicht negativ sein"},
    {MessageId::EndsInPopulationNames, "the file ends within the population names",
     "die Datei endet innerhalb der Populationsnamen"},
    {MessageId::EndsBeforeHeader, "the file ends before the header line", "die Datei endet vor der Kopfzeile"},
    {MessageId::GenoDiveHeaderFields, "the header has %1 fields; %2 loci need %3 (or %4 with a clone column)",
     "die Kopfzeile hat %1 Felder; %2 Loci brauchen %3 (oder %4 mit einer Klon-Spalte)"},
    {MessageId::LineFields, "the line has %1 fields, the header %2", "die Zeile hat %1 Felder, die Kopfzeile %2"},
    {MessageId::NoPopulationNumber, "'%1' is no population number from 1 to %2",
     "'%1' ist keine Populationsnummer von 1 bis %2"},
    {MessageId::NoGenotype, "column %1: '%2' is no genotype", "Spalte %1: '%2' ist kein Genotyp"},
    {MessageId::IndividualsCount, "line %1 gives %2 individuals, the file holds %3",
     "Zeile %1 nennt %2 Individuen, die Datei enth\u00e4lt %3"},
    {MessageId::SpagediCounts,
     "expected the numbers of individuals, categories, coordinates, loci, digits per allele and the ploidy",
     "erwartet: die Anzahlen der Individuen, Kategorien, Koordinaten und Loci, die Ziffern je Allel und die "
     "Ploidie"},
    {MessageId::SpagediNotPositive,
     "the number of loci must be positive, those of individuals, categories and coordinates not negative",
     "die Anzahl der Loci muss positiv sein, die der Individuen, Kategorien und Koordinaten darf nicht negativ sein"},
    {MessageId::EndsBeforeDistanceClasses, "the file ends before the distance classes",
     "die Datei endet vor den Abstandsklassen"},
    {MessageId::SpagediHeaderFields, "the header has %1 fields, line 1 asks for %2",
     "die Kopfzeile hat %1 Felder, Zeile 1 verlangt %2"},
    {MessageId::SiteNameNotUtf8, "the name is not valid UTF-8", "der Name ist kein g\u00fcltiges UTF-8"},
    {MessageId::AlleleIndex, "sample '%1' has allele index %2, the site has %3 alleles",
     "die Probe '%1' hat den Allelindex %2, die Position hat %3 Allele"},
    {MessageId::NoSites, "the VCF file holds no sites", "die VCF-Datei enth\u00e4lt keine Positionen"},
    {MessageId::NoTetraploid,
     "the file holds no tetraploid genotypes (no GT has four alleles); is it a diploid file?",
     "die Datei enth\u00e4lt keine tetraploiden Genotypen (kein GT hat vier Allele); ist sie diploid?"},
    {MessageId::OtherPloidy, "%1 genotype(s) with another number of alleles than four were read as missing (xxxx)",
     "%1 Genotyp(en) mit einer anderen Anzahl Allele als vier wurden als fehlend (xxxx) gelesen"},
    {MessageId::SitesTooManyAlleles, "%1 site(s) with more than nine alleles cannot be coded and were left out: %M",
     "%1 Position(en) mit mehr als neun Allelen lassen sich nicht codieren und wurden ausgelassen: %M"},
    {MessageId::DamagedAfterSite, "the data after site %1 are damaged or cut off",
     "die Daten nach Position %1 sind besch\u00e4digt oder abgeschnitten"},
    {MessageId::SiteUnreadable, "the site cannot be read (htslib error code %1)",
     "die Position l\u00e4sst sich nicht lesen (htslib-Fehlercode %1)"},
    {MessageId::GtUnreadable, "sample '%1': GT '%2' cannot be read", "Probe '%1': GT '%2' l\u00e4sst sich nicht lesen"},
    {MessageId::SiteLineFields, "the line has %1 fields", "die Zeile hat %1 Felder"},
    {MessageId::DataDamaged, "the data are damaged or cut off", "die Daten sind besch\u00e4digt oder abgeschnitten"},
    {MessageId::NoVcfHeader, "no VCF header (the ## lines and the #CHROM line)",
     "kein VCF-Kopf (die ##-Zeilen und die #CHROM-Zeile)"},
    {MessageId::NoHeaderBeforeSite, "no VCF header before the first site", "kein VCF-Kopf vor der ersten Position"},
    {MessageId::VcfNoSamples, "the VCF file holds no samples", "die VCF-Datei enth\u00e4lt keine Proben"},
    {MessageId::VcfHeaderUnreadable, "the VCF header cannot be read", "der VCF-Kopf l\u00e4sst sich nicht lesen"},
    {MessageId::BcfHeaderUnreadable, "the BCF header cannot be read", "der BCF-Kopf l\u00e4sst sich nicht lesen"},
    {MessageId::NotVcfOrBcf, "cannot be opened as VCF or BCF", "l\u00e4sst sich nicht als VCF oder BCF \u00f6ffnen"},
    {MessageId::DigitsPerAllele, "%1 digits per allele: allowed are 1 to 9", "%1 Ziffern je Allel: erlaubt sind 1 bis 9"},
    {MessageId::MoreAllelesThanPloidy, "column %1: '%2' has %3 alleles, more than the ploidy %4 of line %5",
     "Spalte %1: '%2' hat %3 Allele, mehr als die Ploidie %4 aus Zeile %5"},
    {MessageId::PloidyNotReached, "the ploidy is %1, but no genotype has more than %2 alleles",
     "die Ploidie ist %1, aber kein Genotyp hat mehr als %2 Allele"},
    {MessageId::SpagediNoEnd, "the file ends without the line END after the individuals",
     "die Datei endet ohne die Zeile END nach den Individuen"},
    {MessageId::WriterText, "%1", "%1"},
};
// Evaluated by the compiler through the static_assert below, so a misplaced row costs nothing at
// run time.
constexpr bool OneTextPerKindInOrder() {
    // The loop alone would accept a table whose last rows are missing, because the rows before
    // them still match their positions.
    if (std::size(kTexts) != static_cast<std::size_t>(kMessageIdCount)) return false;
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        if (static_cast<std::size_t>(kTexts[i].id) != i) return false;
    return true;
}
// A new kind goes before WriterText, from which kMessageIdCount is derived, and its row goes to
// the same position in the table. Two swapped rows stop the build here instead of showing the
// wrong text to the user.
static_assert(OneTextPerKindInOrder(), "one text for every kind of message, in the order of the kinds");

// The writer of the genotype file reports in English; its texts begin with these words.
// The rest of a text is a name, or a word of the list below followed by a name.
struct Translated {
    // An English piece of text and the German piece that takes its place.
    std::string_view english, german;
};
// Each English text is compared letter by letter with the start of the message, up to the last
// blank, so it has to follow the writer's wording exactly; a text that differs is shown in
// English. The first two end before the word naming the place of the finding, which the next table
// translates.
constexpr Translated kWriterTexts[] = {
    {"control characters (CR, LF, tab ...) were written as blanks; first in the ",
     "Steuerzeichen (CR, LF, Tabulator ...) wurden als Leerzeichen geschrieben; zuerst im "},
    {"characters that Windows-1252 cannot hold were written as '?'; first in the ",
     "Zeichen, die Windows-1252 nicht kennt, wurden als '?' geschrieben; zuerst im "},
    {"population names that would read as a sample line or an empty line got the prefix 'Pop_'; first: ",
     "Populationsnamen, die als Probenzeile oder Leerzeile gelesen w\u00fcrden, bekamen das Pr\u00e4fix 'Pop_'; "
     "zuerst: "},
    {"Too many samples for the genotype file: ", "Zu viele Proben f\u00fcr die Genotypdatei: "},
};
// The leading blank is a switch: a piece that begins with one is looked for anywhere in the rest,
// the others only at its start.
constexpr Translated kWriterWords[] = {
    {"population name ", "Populationsnamen "},
    {"locus name ", "Locusnamen "},
    {"title ", "Titel "},
    {" (at most ", " (h\u00f6chstens "},
};

std::string GermanWriterText(const std::string& text) {
    for (const Translated& t : kWriterTexts) {
        // rfind with position 0 tests the beginning alone, without searching the whole text.
        if (text.rfind(t.english, 0) != 0) continue;
        std::string rest = text.substr(t.english.size());
        for (const Translated& w : kWriterWords) {
            if (rest.rfind(w.english, 0) == 0) {
                rest = std::string(w.german) + rest.substr(w.english.size());
                // Stops after one replacement, so that the name behind the word is not translated
                // as well.
                break;
            }
            const std::size_t at = rest.find(w.english);
            // Without the test for the leading blank, a name that merely contains "title " would
            // be altered.
            if (w.english.front() == ' ' && at != std::string::npos) {
                rest = rest.substr(0, at) + std::string(w.german) + rest.substr(at + w.english.size());
                break;
            }
        }
        return std::string(t.german) + rest;
    }
    // A text with no known beginning is passed on unchanged, in English.
    return text;
}

// The system's text for the common causes in German words, else the system's own text.
std::string GermanSystemText(const Message& m) {
    // The second argument holds the error number as text. When it is absent or no number, err is
    // 0, which matches no case below, and the system's own text is used.
    const int err = m.args.size() > 1 ? std::atoi(m.args[1].c_str()) : 0;
    switch (err) {
        case ENOENT: return "Datei oder Ordner nicht vorhanden";
        // Both refusals get the same words.
        case EACCES:
        case EPERM: return "Keine Berechtigung";
        case EISDIR: return "ist ein Ordner";
        case ENOTDIR: return "ein Teil des Pfades ist kein Ordner";
        default: return m.args.empty() ? std::string() : m.args[0];
    }
}

struct Language {
    const char* line;
    const char* site;
    const char* allBefore;  // around the count of a cut list: ", ... (12 in all)"
    const char* allAfter;
    // Selects the function that names the format for %F.
    bool german;
};
constexpr Language kEnglish{", line ", ", site ", ", ... (", " in all)", false};
constexpr Language kGerman{", Zeile ", ", Position ", ", ... (insgesamt ", ")", true};

// The names quoted and comma-separated; a cut list ends in "..." (and the count of all).
std::string Names(const Message& m, bool withTotal, const Language& lang) {
    std::string s;
    for (std::size_t i = 0; i < m.names.size(); ++i) s += (i ? ", '" : "'") + Excerpt(m.names[i]) + "'";
    // A list counts as cut when total exceeds the names held; a total left at 0 means a complete
    // list. With two names and a total of 12, %N gives "'A', 'B', ... (12 in all)" and %M gives
    // "'A', 'B', ...".
    if (m.total > m.names.size())
        s += withTotal ? lang.allBefore + std::to_string(m.total) + lang.allAfter : std::string(", ...");
    return s;
}

// Goes through the pattern once and appends to out. Inserted text is not scanned again, so a
// sample named "%2" appears as it is and cannot pull in another argument.
std::string Render(const Message& m, const char* pattern, const Language& lang) {
    std::string out;
    // Without a file name the line and the site are left out too, even if they are set.
    if (!m.place.file.empty()) {
        out = m.place.file;
        // Lines and sites count from 1, so 0 stands for none.
        if (m.place.line) out += lang.line + std::to_string(m.place.line);
        if (m.place.site) out += lang.site + std::to_string(m.place.site) + " (" + Excerpt(m.place.siteName) + ")";
        out += ": ";
    }
    const std::string_view p = pattern;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A % at the very end has no letter after it and is copied as ordinary text.
        if (p[i] != '%' || i + 1 == p.size()) {
            out += p[i];
            continue;
        }
        // Steps onto the character after the %, so the loop goes on behind the whole mark. From
        // here on i is the position of that character, and i - 2 is the one before the %.
        const char c = p[++i];
        if (c >= '1' && c <= '9') {
            const std::size_t k = static_cast<std::size_t>(c - '1');
            // An argument between quotes is a text of the file.
            const bool quoted = i >= 2 && p[i - 2] == '\'' && i + 1 < p.size() && p[i + 1] == '\'';
            // A mark without an argument gives nothing instead of reading past the end of args.
            // Arguments outside quotes, such as counts, file names and system texts, go in whole.
            if (k < m.args.size()) out += quoted ? Excerpt(m.args[k]) : m.args[k];
        } else if (c == 'N' || c == 'M') {
            out += Names(m, c == 'N', lang);
        } else if (c == 'F') {
            out += lang.german ? GermanFormatName(m.format) : FormatName(m.format);
        } else {
            // An unknown mark stays visible with its %. This also means that "%%" is no escape: it
            // comes out as two signs.
            out += '%';
            out += c;
        }
    }
    return out;
}

// Does not check the range: id must be one of the enumerators. The reference points into the
// constant table and stays valid for the whole run.
const MessageText& TextOf(MessageId id) { return kTexts[static_cast<std::size_t>(id)]; }

}  // namespace

// The limit counts bytes of the text as given, before control bytes are escaped, so the result can
// be longer than 60 characters. A text of exactly 60 bytes is not cut. In a longer one, a two-byte
// letter at bytes 59 and 60 moves the cut from 60 to 59 and is dropped whole. Three steps back are
// enough, as a UTF-8 letter has at most four bytes; they also bound the loop when the bytes are
// not UTF-8.
std::string Excerpt(std::string_view text) {
    if (text.size() <= kExcerptBytes) return PrintableText(text);
    // A byte 10xxxxxx continues a UTF-8 letter: the cut goes before the letter's first byte.
    std::size_t cut = kExcerptBytes;
    while (cut > kExcerptBytes - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    // Cutting comes before escaping, so a \xNN cannot be split in the middle.
    return PrintableText(text.substr(0, cut)) + "...";
}

// Returns the raw pattern with its % marks unfilled, a pointer into the constant table that the
// caller does not free.
const char* EnglishPattern(MessageId id) { return TextOf(id).english; }
const char* GermanPattern(MessageId id) { return TextOf(id).german; }

// For SystemError this prints the system's text alone, as its pattern has no mark for the error
// number.
std::string English(const Message& m) { return Render(m, EnglishPattern(m.id), kEnglish); }

std::string German(const Message& m) {
    // The pattern of these two kinds is a bare "%1" in either language, so the table cannot
    // translate them; the argument itself has to be turned into German.
    if (m.id == MessageId::SystemError || m.id == MessageId::WriterText) {
        // Works on a copy, which keeps the place for Render and leaves the caller's message as it
        // was.
        Message g = m;
        // The single new argument replaces the old list, including the error number, which
        // GermanSystemText has already read from m. A writer's message without arguments counts as
        // an empty text.
        g.args = {m.id == MessageId::SystemError ? GermanSystemText(m) : GermanWriterText(m.args.empty() ? "" : m.args[0])};
        return Render(g, "%1", kGerman);
    }
    return Render(m, GermanPattern(m.id), kGerman);
}

// The switch has no default, so a compiler that checks switches over enums can point out a format
// added without a name. Unknown, and a value outside the enum, reach the return at the end.
const char* GermanFormatName(SourceFormat f) {
    switch (f) {
        case SourceFormat::Own: return "Genotypdatei (eigenes Format)";
        case SourceFormat::Dosage: return "SNP-Dosis-Matrix";
        case SourceFormat::Vcf: return "VCF/BCF";
        case SourceFormat::GenoDive: return "GenoDive";
        case SourceFormat::Spagedi: return "SPAGeDi";
        case SourceFormat::Unknown: break;
    }
    return "nicht erkannt";
}

}  // namespace dv::import

// The importers' messages in both languages: every kind with arguments, at the places a
// message can have, with the lists of names cut after five, the formats and the texts of
// the genotype file's writer.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "import/import.h"
#include "import/messages.h"

namespace {

using dv::import::English;
using dv::import::German;
using dv::import::Message;
using dv::import::MessageId;
using dv::import::SourceFormat;

Message At(MessageId id, std::vector<std::string> args = {}) {
    Message m;
    m.place.file = "f.txt";
    m.place.line = 3;
    m.id = id;
    m.args = std::move(args);
    return m;
}

// One row of the table: a message and its full rendering in both languages, place included. The
// texts are string literals, so the plain pointers stay valid after the vector is copied or moved.
struct Case {
    Message message;
    const char* english;
    const char* german;
};

// Every kind once, at "f.txt, line 3" (the arguments a, b, c, d stand for its values).
std::vector<Case> EveryKind() {
    using I = MessageId;
    // The one-letter arguments show which argument lands in which place: with {"a", "b"},
    // RowFields must give "the row has a fields, the header b", so swapped placeholders fail. Some
    // rows need real values. SystemError carries the error number as its second argument, from
    // which the German words are found, and WriterText needs a sentence the German rendering
    // knows. Kinds that list names end in ": " here because their list is empty, and
    // SamplesInRowsNeedsDosage says "unknown" because the format is the default.
    return {
        {At(I::SystemError, {"No such file or directory", std::to_string(ENOENT)}),
         "f.txt, line 3: No such file or directory", "f.txt, Zeile 3: Datei oder Ordner nicht vorhanden"},
        {At(I::CannotOpen), "f.txt, line 3: cannot be opened", "f.txt, Zeile 3: l\u00e4sst sich nicht \u00f6ffnen"},
        {At(I::CompressedDamaged), "f.txt, line 3: the compressed data are damaged or cut off",
         "f.txt, Zeile 3: die komprimierten Daten sind besch\u00e4digt oder abgeschnitten"},
        {At(I::NotUtf8), "f.txt, line 3: not valid UTF-8", "f.txt, Zeile 3: kein g\u00fcltiges UTF-8"},
        {At(I::FileEmpty), "f.txt, line 3: the file is empty", "f.txt, Zeile 3: die Datei ist leer"},
        {At(I::SamplesInRowsNeedsDosage), "f.txt, line 3: --samples-in-rows is for a dosage matrix, the file is read as unknown",
         "f.txt, Zeile 3: \u201eeine Zeile je Probe\u201c gilt nur f\u00fcr eine SNP-Dosis-Matrix, die Datei wird als "
         "nicht erkannt gelesen"},
        {At(I::PopmapNeedsImport), "f.txt, line 3: --popmap is for imported files, the file is read as unknown",
         "f.txt, Zeile 3: eine Populationskarte gilt nur f\u00fcr importierte Dateien, die Datei wird als nicht "
         "erkannt gelesen"},
        {At(I::MapLineNeedsTwoFields), "f.txt, line 3: a line needs SAMPLE and POPULATION, separated by a tab or a comma",
         "f.txt, Zeile 3: eine Zeile braucht PROBE und POPULATION, getrennt durch einen Tabulator oder ein Komma"},
        {At(I::MapSampleEmpty), "f.txt, line 3: the sample name is empty", "f.txt, Zeile 3: der Probenname ist leer"},
        {At(I::MapPopulationEmpty), "f.txt, line 3: the population name is empty",
         "f.txt, Zeile 3: der Populationsname ist leer"},
        {At(I::MapSampleTwice, {"a", "b"}), "f.txt, line 3: sample 'a' is named twice (first in line b)",
         "f.txt, Zeile 3: die Probe 'a' ist zweimal genannt (zuerst in Zeile b)"},
        {At(I::MapLacksSamples, {"a", "b"}), "f.txt, line 3: the population map lacks a sample(s) of b: ",
         "f.txt, Zeile 3: der Populationskarte fehlen a Probe(n) von b: "},
        {At(I::MapSamplesNotInData, {"a"}), "f.txt, line 3: a sample(s) of the population map are not in the data: ",
         "f.txt, Zeile 3: a Probe(n) der Populationskarte sind nicht in den Daten: "},
        {At(I::NoDosage, {"a", "b"}), "f.txt, line 3: column a: 'b' is no dosage (0 to 4, or NA, ., -9, empty for missing)",
         "f.txt, Zeile 3: Spalte a: 'b' ist keine Dosis (0 bis 4, oder NA, ., -9, leer f\u00fcr fehlend)"},
        {At(I::HeaderNamesNoSamples), "f.txt, line 3: the header names no samples",
         "f.txt, Zeile 3: die Kopfzeile nennt keine Proben"},
        {At(I::HeaderNamesNoMarkers), "f.txt, line 3: the header names no markers",
         "f.txt, Zeile 3: die Kopfzeile nennt keine Marker"},
        {At(I::SampleTwiceInHeader, {"a"}), "f.txt, line 3: sample 'a' appears twice in the header",
         "f.txt, Zeile 3: die Probe 'a' steht zweimal in der Kopfzeile"},
        {At(I::RowFields, {"a", "b"}), "f.txt, line 3: the row has a fields, the header b",
         "f.txt, Zeile 3: die Zeile hat a Felder, die Kopfzeile b"},
        {At(I::SampleTwice, {"a"}), "f.txt, line 3: sample 'a' appears twice",
         "f.txt, Zeile 3: die Probe 'a' kommt zweimal vor"},
        {At(I::NoSamples), "f.txt, line 3: the file holds no samples", "f.txt, Zeile 3: die Datei enth\u00e4lt keine Proben"},
        {At(I::NoMarkers), "f.txt, line 3: the file holds no markers", "f.txt, Zeile 3: die Datei enth\u00e4lt keine Marker"},
        {At(I::LocusTooManyAlleles, {"a", "b"}),
         "f.txt, line 3: locus 'a' has b alleles, more than the nine that can be coded: left out",
         "f.txt, Zeile 3: der Locus 'a' hat b Allele, mehr als die neun, die sich codieren lassen: ausgelassen"},
        {At(I::IncompleteGenotypes, {"a"}),
         "f.txt, line 3: a genotype(s) partly missing or of another ploidy than four were read as missing (xxxx)",
         "f.txt, Zeile 3: a Genotyp(en), zum Teil fehlend oder nicht tetraploid, wurden als fehlend (xxxx) gelesen"},
        {At(I::GenoDiveCounts),
         "f.txt, line 3: expected the numbers of individuals, populations, loci, the largest ploidy and the digits "
         "per allele",
         "f.txt, Zeile 3: erwartet: die Anzahlen der Individuen, Populationen und Loci, die gr\u00f6\u00dfte Ploidie "
         "und die Ziffern je Allel"},
        {At(I::GenoDiveNotPositive),
         "f.txt, line 3: the numbers of populations and loci must be positive, that of individuals not negative",
         "f.txt, Zeile 3: die Anzahlen der Populationen und Loci m\u00fcssen positiv sein, die der Individuen darf "
         "nicht negativ sein"},
        {At(I::EndsInPopulationNames), "f.txt, line 3: the file ends within the population names",
         "f.txt, Zeile 3: die Datei endet innerhalb der Populationsnamen"},
        {At(I::EndsBeforeHeader), "f.txt, line 3: the file ends before the header line",
         "f.txt, Zeile 3: die Datei endet vor der Kopfzeile"},
        {At(I::GenoDiveHeaderFields, {"a", "b", "c", "d"}),
         "f.txt, line 3: the header has a fields; b loci need c (or d with a clone column)",
         "f.txt, Zeile 3: die Kopfzeile hat a Felder; b Loci brauchen c (oder d mit einer Klon-Spalte)"},
        {At(I::LineFields, {"a", "b"}), "f.txt, line 3: the line has a fields, the header b",
         "f.txt, Zeile 3: die Zeile hat a Felder, die Kopfzeile b"},
        {At(I::NoPopulationNumber, {"a", "b"}), "f.txt, line 3: 'a' is no population number from 1 to b",
         "f.txt, Zeile 3: 'a' ist keine Populationsnummer von 1 bis b"},
        {At(I::NoGenotype, {"a", "b"}), "f.txt, line 3: column a: 'b' is no genotype",
         "f.txt, Zeile 3: Spalte a: 'b' ist kein Genotyp"},
        {At(I::IndividualsCount, {"a", "b", "c"}), "f.txt, line 3: line a gives b individuals, the file holds c",
         "f.txt, Zeile 3: Zeile a nennt b Individuen, die Datei enth\u00e4lt c"},
        {At(I::SpagediCounts),
         "f.txt, line 3: expected the numbers of individuals, categories, coordinates, loci, digits per allele and "
         "the ploidy",
         "f.txt, Zeile 3: erwartet: die Anzahlen der Individuen, Kategorien, Koordinaten und Loci, die Ziffern je "
         "Allel und die Ploidie"},
        {At(I::SpagediNotPositive),
         "f.txt, line 3: the number of loci must be positive, those of individuals, categories and coordinates not "
         "negative",
         "f.txt, Zeile 3: die Anzahl der Loci muss positiv sein, die der Individuen, Kategorien und Koordinaten darf "
         "nicht negativ sein"},
        {At(I::EndsBeforeDistanceClasses), "f.txt, line 3: the file ends before the distance classes",
         "f.txt, Zeile 3: die Datei endet vor den Abstandsklassen"},
        {At(I::SpagediHeaderFields, {"a", "b"}), "f.txt, line 3: the header has a fields, line 1 asks for b",
         "f.txt, Zeile 3: die Kopfzeile hat a Felder, Zeile 1 verlangt b"},
        {At(I::SiteNameNotUtf8), "f.txt, line 3: the name is not valid UTF-8",
         "f.txt, Zeile 3: der Name ist kein g\u00fcltiges UTF-8"},
        {At(I::AlleleIndex, {"a", "b", "c"}), "f.txt, line 3: sample 'a' has allele index b, the site has c alleles",
         "f.txt, Zeile 3: die Probe 'a' hat den Allelindex b, die Position hat c Allele"},
        {At(I::NoSites), "f.txt, line 3: the VCF file holds no sites",
         "f.txt, Zeile 3: die VCF-Datei enth\u00e4lt keine Positionen"},
        {At(I::NoTetraploid),
         "f.txt, line 3: the file holds no tetraploid genotypes (no GT has four alleles); is it a diploid file?",
         "f.txt, Zeile 3: die Datei enth\u00e4lt keine tetraploiden Genotypen (kein GT hat vier Allele); ist sie "
         "diploid?"},
        {At(I::OtherPloidy, {"a"}),
         "f.txt, line 3: a genotype(s) with another number of alleles than four were read as missing (xxxx)",
         "f.txt, Zeile 3: a Genotyp(en) mit einer anderen Anzahl Allele als vier wurden als fehlend (xxxx) gelesen"},
        {At(I::SitesTooManyAlleles, {"a"}),
         "f.txt, line 3: a site(s) with more than nine alleles cannot be coded and were left out: ",
         "f.txt, Zeile 3: a Position(en) mit mehr als neun Allelen lassen sich nicht codieren und wurden "
         "ausgelassen: "},
        {At(I::DamagedAfterSite, {"a"}), "f.txt, line 3: the data after site a are damaged or cut off",
         "f.txt, Zeile 3: die Daten nach Position a sind besch\u00e4digt oder abgeschnitten"},
        {At(I::SiteUnreadable, {"a"}), "f.txt, line 3: the site cannot be read (htslib error code a)",
         "f.txt, Zeile 3: die Position l\u00e4sst sich nicht lesen (htslib-Fehlercode a)"},
        {At(I::GtUnreadable, {"a", "b"}), "f.txt, line 3: sample 'a': GT 'b' cannot be read",
         "f.txt, Zeile 3: Probe 'a': GT 'b' l\u00e4sst sich nicht lesen"},
        {At(I::SiteLineFields, {"a"}), "f.txt, line 3: the line has a fields", "f.txt, Zeile 3: die Zeile hat a Felder"},
        {At(I::DataDamaged), "f.txt, line 3: the data are damaged or cut off",
         "f.txt, Zeile 3: die Daten sind besch\u00e4digt oder abgeschnitten"},
        {At(I::NoVcfHeader), "f.txt, line 3: no VCF header (the ## lines and the #CHROM line)",
         "f.txt, Zeile 3: kein VCF-Kopf (die ##-Zeilen und die #CHROM-Zeile)"},
        {At(I::NoHeaderBeforeSite), "f.txt, line 3: no VCF header before the first site",
         "f.txt, Zeile 3: kein VCF-Kopf vor der ersten Position"},
        {At(I::VcfNoSamples), "f.txt, line 3: the VCF file holds no samples",
         "f.txt, Zeile 3: die VCF-Datei enth\u00e4lt keine Proben"},
        {At(I::VcfHeaderUnreadable), "f.txt, line 3: the VCF header cannot be read",
         "f.txt, Zeile 3: der VCF-Kopf l\u00e4sst sich nicht lesen"},
        {At(I::BcfHeaderUnreadable), "f.txt, line 3: the BCF header cannot be read",
         "f.txt, Zeile 3: der BCF-Kopf l\u00e4sst sich nicht lesen"},
        {At(I::NotVcfOrBcf), "f.txt, line 3: cannot be opened as VCF or BCF",
         "f.txt, Zeile 3: l\u00e4sst sich nicht als VCF oder BCF \u00f6ffnen"},
        {At(I::DigitsPerAllele, {"a"}), "f.txt, line 3: a digits per allele: allowed are 1 to 9",
         "f.txt, Zeile 3: a Ziffern je Allel: erlaubt sind 1 bis 9"},
        {At(I::MoreAllelesThanPloidy, {"a", "b", "c", "d", "e"}),
         "f.txt, line 3: column a: 'b' has c alleles, more than the ploidy d of line e",
         "f.txt, Zeile 3: Spalte a: 'b' hat c Allele, mehr als die Ploidie d aus Zeile e"},
        {At(I::PloidyNotReached, {"a", "b"}), "f.txt, line 3: the ploidy is a, but no genotype has more than b alleles",
         "f.txt, Zeile 3: die Ploidie ist a, aber kein Genotyp hat mehr als b Allele"},
        {At(I::SpagediNoEnd), "f.txt, line 3: the file ends without the line END after the individuals",
         "f.txt, Zeile 3: die Datei endet ohne die Zeile END nach den Individuen"},
        {At(I::WriterText, {"Too many samples for the genotype file: 10000000 (at most 9999999)"}),
         "f.txt, line 3: Too many samples for the genotype file: 10000000 (at most 9999999)",
         "f.txt, Zeile 3: Zu viele Proben f\u00fcr die Genotypdatei: 10000000 (h\u00f6chstens 9999999)"},
    };
}

TEST(ImportMessages, EveryKindInEnglishAndGerman) {
    const std::vector<Case> cases = EveryKind();
    // Collects the distinct kinds met in the table. A set is used rather than the number of rows,
    // because a kind entered twice would otherwise make up for one that is left out.
    std::set<int> kinds;
    for (const Case& c : cases) {
        // Names the row in a failure by its English text, since both comparisons below run in the
        // same loop and would otherwise look alike for every kind.
        SCOPED_TRACE(c.english);
        kinds.insert(static_cast<int>(c.message.id));
        EXPECT_EQ(English(c.message), c.english);
        EXPECT_EQ(German(c.message), c.german);
    }
    // Ties the table to the enumeration: when a kind is added and kMessageIdCount grows, this
    // fails until the table has a row with both texts. With 3 kinds and rows for kinds 0, 1 and 1,
    // the set holds 2 and the test fails although there are 3 rows.
    EXPECT_EQ(kinds.size(), static_cast<size_t>(dv::import::kMessageIdCount)) << "a kind of message is not in the table";
}

// Looks at the raw German patterns, before arguments are put in, so a quoted name or a system text
// cannot cause a false hit. The search heeds upper and lower case, which lets the German "Allele"
// pass while " allele" is caught. Words with a blank in front match at the start of a word, and
// those with blanks on both sides match whole words, so " is " does not hit "ist".
TEST(ImportMessages, GermanTextsHoldNoEnglishWords) {
    // Words of the English texts that German never uses; names (VCF, BCF, GT, htslib,
    // UTF-8) and the signs of the files (##, #CHROM, NA, xxxx) are the same in both.
    const char* const english[] = {" the ", " of ", " is ", " no ", " line", " file", " sample", " site", "cannot",
                                   " header", " allele", "missing", " and ", " with ", " from ", "expected"};
    // Goes through the numbers 0 to kMessageIdCount - 1 and casts each to a kind, so the values of
    // MessageId must run from 0 without gaps for every pattern to be checked.
    for (int k = 0; k < dv::import::kMessageIdCount; ++k) {
        // The added blanks let the first and the last word of a pattern match as well: a pattern
        // left as "the file is empty" has no blank before "the", but " the file is empty "
        // contains " the ".
        const std::string german = std::string(" ") + dv::import::GermanPattern(static_cast<MessageId>(k)) + " ";
        for (const char* w : english) EXPECT_EQ(german.find(w), std::string::npos) << w << " in " << german;
    }
}

TEST(ImportMessages, PlacesListsFormatsAndTheWritersTexts) {
    Message site;
    // The place in full: file, line, number of the site and its name. The parts are printed in
    // this order, with the name in brackets after the number.
    site.place = {"x.vcf", 4, 1, "chr1:7"};
    site.id = MessageId::GtUnreadable;
    site.args = {"A", "0/x"};
    EXPECT_EQ(English(site), "x.vcf, line 4, site 1 (chr1:7): sample 'A': GT '0/x' cannot be read");
    EXPECT_EQ(German(site), "x.vcf, Zeile 4, Position 1 (chr1:7): Probe 'A': GT '0/x' l\u00e4sst sich nicht lesen");
    site.place.line = 0;  // a BCF has no lines
    EXPECT_EQ(English(site), "x.vcf, site 1 (chr1:7): sample 'A': GT '0/x' cannot be read");

    Message lacks;
    lacks.place.file = "m.map";
    lacks.id = MessageId::MapLacksSamples;
    lacks.args = {"7", "d.tsv"};
    // The names hold just the first five, while total counts all that were found. The renderer
    // sees from 7 being more than the 5 names given that the list was cut, and adds "..." and the
    // full number.
    lacks.names = {"a", "b", "c", "d", "e"};
    lacks.total = 7;
    EXPECT_EQ(English(lacks), "m.map: the population map lacks 7 sample(s) of d.tsv: 'a', 'b', 'c', 'd', 'e', ... (7 in all)");
    EXPECT_EQ(German(lacks),
              "m.map: der Populationskarte fehlen 7 Probe(n) von d.tsv: 'a', 'b', 'c', 'd', 'e', ... (insgesamt 7)");
    // With total equal to the number of names nothing was cut, so neither "..." nor a number
    // follows. The sentence still says 7 because that number comes from the arguments, which are
    // unchanged; total affects just the end of the list.
    lacks.total = 2;
    lacks.names = {"a", "b"};
    EXPECT_EQ(English(lacks), "m.map: the population map lacks 7 sample(s) of d.tsv: 'a', 'b'");

    Message sites;
    sites.place.file = "v.vcf";
    sites.id = MessageId::SitesTooManyAlleles;
    sites.args = {"6"};
    sites.names = {"s1", "s2", "s3", "s4", "s5"};
    // One more than the five names, so the list is cut here too. For this kind it ends in "..."
    // alone, without the "(7 in all)" of the population map; the number of sites already stands at
    // the head of the sentence, from the arguments.
    sites.total = 6;
    EXPECT_EQ(English(sites),
              "v.vcf: 6 site(s) with more than nine alleles cannot be coded and were left out: 's1', 's2', 's3', 's4', "
              "'s5', ...");

    // A message about an option rather than a place in a file: with the file name empty, the text
    // starts at once, without a prefix or colon. The format comes from its own field, not from the
    // arguments, and each language has its own name for it: "vcf" in English, "VCF/BCF" in German.
    Message option;
    option.id = MessageId::SamplesInRowsNeedsDosage;
    option.format = SourceFormat::Vcf;
    EXPECT_EQ(English(option), "--samples-in-rows is for a dosage matrix, the file is read as vcf");
    EXPECT_EQ(German(option),
              "\u201eeine Zeile je Probe\u201c gilt nur f\u00fcr eine SNP-Dosis-Matrix, die Datei wird als VCF/BCF gelesen");

    // The system's text of a cause without German words stays as the system gives it.
    Message system;
    system.place.file = "f";
    system.id = MessageId::SystemError;
    // The first argument is the system's text, the second the error number as decimal digits. The
    // expected value also calls strerror, so the check does not depend on how the platform words
    // this error.
    system.args = {std::strerror(EIO), std::to_string(EIO)};
    EXPECT_EQ(German(system), "f: " + std::string(std::strerror(EIO)));
    // For this number there are German words, and they replace the first argument entirely. The
    // number decides, not the wording, which may differ between systems.
    system.args = {std::strerror(EACCES), std::to_string(EACCES)};
    EXPECT_EQ(German(system), "f: Keine Berechtigung");

    // A sentence of the genotype file's writer and its German form. A WriterText message carries
    // the whole English sentence as its one argument, so the German rendering has to recognise the
    // sentence, translate the kind of name in it ("population name", "locus name", "title") and
    // carry the quoted name over unchanged.
    struct Writer {
        const char* english;
        const char* german;
    };
    const Writer writer[] = {
        {"control characters (CR, LF, tab ...) were written as blanks; first in the population name 'a b'",
         "Steuerzeichen (CR, LF, Tabulator ...) wurden als Leerzeichen geschrieben; zuerst im Populationsnamen 'a b'"},
        {"characters that Windows-1252 cannot hold were written as '?'; first in the locus name '\xe2\x82\xac\xe2\x84\xa2'",
         "Zeichen, die Windows-1252 nicht kennt, wurden als '?' geschrieben; zuerst im Locusnamen "
         "'\xe2\x82\xac\xe2\x84\xa2'"},
        {"characters that Windows-1252 cannot hold were written as '?'; first in the title 'T'",
         "Zeichen, die Windows-1252 nicht kennt, wurden als '?' geschrieben; zuerst im Titel 'T'"},
        {"population names that would read as a sample line or an empty line got the prefix 'Pop_'; first: '1a'",
         "Populationsnamen, die als Probenzeile oder Leerzeile gelesen w\u00fcrden, bekamen das Pr\u00e4fix 'Pop_'; "
         "zuerst: '1a'"},
    };
    // These messages have no place, so the rendering must equal the sentence itself. English
    // passes the argument through as it is; a change to the writer's wording that the German side
    // does not follow would show up in the second comparison.
    for (const Writer& w : writer) {
        Message m;
        m.id = MessageId::WriterText;
        m.args = {w.english};
        EXPECT_EQ(English(m), w.english);
        EXPECT_EQ(German(m), w.german);
    }
}

// A text of the file stands in a message as a short excerpt: at most 60 bytes, cut
// before a UTF-8 letter that would not fit, "..." where cut, control bytes as \xNN; the
// message's own texts (numbers, the system's and the writer's texts) stay whole.
TEST(ImportMessages, QuotedTextsOfTheFileAreShortPrintableExcerpts) {
    // Strings on both sides of the limit of 60 bytes: a60 just fits, a60 + "b" is one byte too
    // long, and a59 leaves room for one more byte, too little for a letter of two.
    const std::string a60(60, 'a'), a59(59, 'a');
    const std::string huge(100000, 'g');
    struct Quoted {
        const char* name;
        Message message;
        std::string english;
        std::string german;
    };
    Message site;
    // The name of a site is cut like a quoted argument: "chr1:" takes 5 bytes, so 55 of the 200
    // sevens fit before the "...".
    site.place = {"x.vcf", 4, 1, "chr1:" + std::string(200, '7')};
    site.id = MessageId::GtUnreadable;
    // The length 3 is needed because a string built from the pointer alone would end at the NUL.
    // The literal is split before the 1, as "\01" would be read as a single octal escape. The
    // three bytes S, NUL and 1 are shown as S\x001, that is \x00 followed by the letter 1.
    site.args = {std::string("S\0" "1", 3), huge};
    Message names;
    names.place.file = "m.map";
    names.id = MessageId::MapSamplesNotInData;
    names.args = {"2"};
    // The limit applies to each name of a list by itself. The first holds an ESC byte, shown as
    // \x1B with the rest of the sequence left as plain letters; the second has 61 bytes and loses
    // its last one to the "...".
    names.names = {"\x1b[31mrot", a60 + "b"};
    names.total = 2;
    // In the third case the 59 letters and the two bytes of "ä" make 61, so the cut falls at 59
    // rather than inside the letter, which would leave broken UTF-8. The fourth has exactly 60
    // bytes and must come out without "...".
    const Quoted cases[] = {
        {"NUL in a name, a GT and a site name of the file cut", site,
         "x.vcf, line 4, site 1 (chr1:" + std::string(55, '7') + "...): sample 'S\\x001': GT '" + std::string(60, 'g') +
             "...' cannot be read",
         "x.vcf, Zeile 4, Position 1 (chr1:" + std::string(55, '7') + "...): Probe 'S\\x001': GT '" +
             std::string(60, 'g') + "...' l\u00e4sst sich nicht lesen"},
        {"an escape sequence and a name one byte too long in a list", names,
         "m.map: 2 sample(s) of the population map are not in the data: '\\x1B[31mrot', '" + a60 + "...'",
         "m.map: 2 Probe(n) der Populationskarte sind nicht in den Daten: '\\x1B[31mrot', '" + a60 + "...'"},
        {"a letter of two bytes not split", At(MessageId::NoDosage, {"12", a59 + "\u00e4"}),
         "f.txt, line 3: column 12: '" + a59 + "...' is no dosage (0 to 4, or NA, ., -9, empty for missing)",
         "f.txt, Zeile 3: Spalte 12: '" + a59 + "...' ist keine Dosis (0 bis 4, oder NA, ., -9, leer f\u00fcr fehlend)"},
        {"exactly 60 bytes whole", At(MessageId::SampleTwice, {a60}), "f.txt, line 3: sample '" + a60 + "' appears twice",
         "f.txt, Zeile 3: die Probe '" + a60 + "' kommt zweimal vor"},
        {"a tab and a line end", At(MessageId::NoPopulationNumber, {"1\t2\r\n", "3"}),
         "f.txt, line 3: '1\\x092\\x0D\\x0A' is no population number from 1 to 3",
         "f.txt, Zeile 3: '1\\x092\\x0D\\x0A' ist keine Populationsnummer von 1 bis 3"},
    };
    for (const Quoted& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(English(c.message), c.english);
        EXPECT_EQ(German(c.message), c.german);
    }
    // The error's own text is as short, and a NUL cannot cut it.
    const dv::import::ImportError error(site);
    // The NUL in the sample name is already written as \x00 when the error's text is made, so the
    // text runs on to its end and equals the English rendering.
    EXPECT_EQ(error.what(), English(site));

    // Texts that are not quoted from the file stay whole.
    const std::string writer = "population names that would read as a sample line or an empty line got the prefix "
                               "'Pop_'; first: '" + a60 + "'";
    Message w;
    w.id = MessageId::WriterText;
    // The sentence is longer than 60 bytes and even has a quoted name of 60 letters inside, yet it
    // must come out whole: the quotes belong to the argument, not to the message's pattern.
    w.args = {writer};
    EXPECT_EQ(English(w), writer);
    // The system's text stays whole at any length, here 100000 bytes, and the error number in the
    // second argument does not appear in the English text.
    EXPECT_EQ(English(At(MessageId::SystemError, {huge, "5"})), "f.txt, line 3: " + huge);
}

// Both languages quote the same arguments, so a text of the file is cut in either.
TEST(ImportMessages, BothLanguagesQuoteTheSameArguments) {
    // Gathers the placeholders that stand directly between single quotes, as the character after
    // the percent sign. From "column %1: '%2' is no genotype" it returns {'2'}. A set is compared,
    // not a sequence, since the word order of the two languages may put the arguments in a
    // different order.
    const auto quoted = [](std::string_view pattern) {
        std::set<char> args;
        // Four characters are read from i on, hence i + 3 < size. Written as a subtraction from
        // the unsigned size, the bound would wrap around for a pattern shorter than three
        // characters.
        for (std::size_t i = 0; i + 3 < pattern.size(); ++i)
            if (pattern[i] == '\'' && pattern[i + 1] == '%' && pattern[i + 3] == '\'') args.insert(pattern[i + 2]);
        return args;
    };
    // Counts the kinds that quote at least one argument, for the check after the loop.
    std::size_t kindsQuoting = 0;
    for (int k = 0; k < dv::import::kMessageIdCount; ++k) {
        const auto id = static_cast<MessageId>(k);
        SCOPED_TRACE(dv::import::EnglishPattern(id));
        const std::set<char> english = quoted(dv::import::EnglishPattern(id));
        EXPECT_EQ(english, quoted(dv::import::GermanPattern(id)));
        kindsQuoting += !english.empty();
    }
    // Guards against a test that checks nothing: if the patterns took another quotation mark or
    // placeholder form, the search would find nothing, and two empty sets would be equal for every
    // kind.
    EXPECT_GE(kindsQuoting, 9u);
}

}  // namespace

namespace {

// The writer's warnings as an import gives them are all known to the German rendering.
TEST(ImportMessages, WarningsOfARealImportAreGerman) {
    const std::string path = ::testing::TempDir() + "dv_messages_writer.tsv";
    {
        // Opened in binary mode so that the bytes reach the file as written, with no change of the
        // line ends on any platform.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("marker\tK\xe2\x82\xac\xe2\x84\xa2\tK2\nm\x01" "1\t0\t5x\n", f);
        std::fclose(f);
    }
    try {
        dv::import::ImportFile(path, {});
        // Reached when the import did not throw. It records the failure without throwing, so the
        // handler below does not run in that case.
        ADD_FAILURE() << "the dosage 5x was read";
    } catch (const dv::import::ImportError& e) {
        // Checks a message raised by a real import rather than one built by hand: the file's path,
        // the line, the column and the quoted field must all have been filled in by the importer.
        EXPECT_EQ(German(e.message()), path + ", Zeile 2: Spalte 3: '5x' ist keine Dosis (0 bis 4, oder NA, ., -9, "
                                              "leer f\u00fcr fehlend)");
        EXPECT_EQ(e.what(), English(e.message()));
    }
    {
        // Opening for writing empties the file, so the bad row of the first part is gone.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Valid dosages this time, with two marker names that the writer must change: the first
        // contains a control byte, the second the letter U+0101 (bytes C4 81), which Windows-1252
        // does not have. Each gives one warning.
        std::fputs("marker\tK1\tK2\nm\x01" "1\t0\t4\nn\xc4\x81\t1\t2\n", f);
        std::fclose(f);
    }
    const dv::import::Imported im = dv::import::ImportFile(path, {});
    // ASSERT rather than EXPECT, because the lines below index both entries and must not run on a
    // shorter list.
    ASSERT_EQ(im.warningMessages.size(), 2u);
    ASSERT_EQ(im.warnings().size(), 2u);
    // The warning names the marker as it was written, with the control byte already a blank: 'm
    // 1'.
    EXPECT_EQ(German(im.warningMessages[0]),
              "Steuerzeichen (CR, LF, Tabulator ...) wurden als Leerzeichen geschrieben; zuerst im Locusnamen 'm 1'");
    // rfind with position 0 can match at the very start alone, so a result of 0 means that the
    // text begins with this sentence. What follows "zuerst im " is left open and is printed if the
    // check fails.
    EXPECT_EQ(German(im.warningMessages[1]).rfind("Zeichen, die Windows-1252 nicht kennt, wurden als '?' geschrieben; "
                                                  "zuerst im ", 0),
              0u)
        << German(im.warningMessages[1]);
    const std::vector<std::string> texts = im.warnings();
    // The plain texts are the English renderings of the same messages in the same order, so a
    // caller may pair the two lists by index.
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], English(im.warningMessages[i]));
    std::remove(path.c_str());
}

}  // namespace

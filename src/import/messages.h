#pragma once
// The importers' messages, each a kind and its arguments, and its two renderings: the
// English one that the command line prints, the German one that the window shows. One
// table holds both texts of every kind (messages.cpp).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_format.h"

namespace dv::import {

enum class MessageId {
    SystemError,          // %1 the system's text, %2 its error number
    CannotOpen,
    CompressedDamaged,
    NotUtf8,
    FileEmpty,
    SamplesInRowsNeedsDosage,  // %F the format the file is read as
    PopmapNeedsImport,         // %F
    MapLineNeedsTwoFields,
    MapSampleEmpty,
    MapPopulationEmpty,
    MapSampleTwice,       // %1 sample, %2 line of its first naming
    MapLacksSamples,      // %1 count, %2 data file, %N the samples
    MapSamplesNotInData,  // %1 count, %N the samples (warning)
    NoDosage,             // %1 column, %2 cell
    HeaderNamesNoSamples,
    HeaderNamesNoMarkers,
    SampleTwiceInHeader,  // %1 sample
    RowFields,            // %1 fields, %2 of the header
    SampleTwice,          // %1 sample
    NoSamples,
    NoMarkers,
    LocusTooManyAlleles,  // %1 locus, %2 alleles (warning)
    IncompleteGenotypes,  // %1 count (warning)
    GenoDiveCounts,
    GenoDiveNotPositive,
    EndsInPopulationNames,
    EndsBeforeHeader,
    GenoDiveHeaderFields,  // %1 fields, %2 loci, %3 fields needed, %4 with a clone column
    LineFields,            // %1 fields, %2 of the header
    NoPopulationNumber,    // %1 text, %2 populations
    NoGenotype,            // %1 column, %2 cell
    IndividualsCount,      // %1 line, %2 individuals given, %3 held
    SpagediCounts,
    SpagediNotPositive,
    EndsBeforeDistanceClasses,
    SpagediHeaderFields,  // %1 fields, %2 asked for
    SiteNameNotUtf8,
    AlleleIndex,          // %1 sample, %2 index, %3 alleles of the site
    NoSites,
    NoTetraploid,
    OtherPloidy,          // %1 count (warning)
    SitesTooManyAlleles,  // %1 count, %M the first sites (warning)
    DamagedAfterSite,     // %1 site
    SiteUnreadable,       // %1 htslib's error code
    GtUnreadable,         // %1 sample, %2 GT
    SiteLineFields,       // %1 fields
    DataDamaged,
    NoVcfHeader,
    NoHeaderBeforeSite,
    VcfNoSamples,
    VcfHeaderUnreadable,
    BcfHeaderUnreadable,
    NotVcfOrBcf,
    DigitsPerAllele,        // %1 digits
    MoreAllelesThanPloidy,  // %1 column, %2 cell, %3 alleles, %4 ploidy, %5 its line
    PloidyNotReached,       // %1 ploidy, %2 most alleles of a genotype (warning)
    SpagediNoEnd,
    WriterText,  // %1 a text of the genotype file's writer, in English
};
inline constexpr int kMessageIdCount = static_cast<int>(MessageId::WriterText) + 1;

// Where a message points: the file, and where there is one the line and the site (its
// number and its CHROM:POS).
struct MessagePlace {
    std::string file;
    std::size_t line = 0;
    std::size_t site = 0;
    std::string siteName;
};

struct Message {
    MessagePlace place;  // no file: a message without a place
    MessageId id = MessageId::SystemError;
    std::vector<std::string> args;   // %1, %2, ...
    std::vector<std::string> names;  // %N, %M: the first names of a list
    std::size_t total = 0;           // %N: how many the list holds in all
    SourceFormat format = SourceFormat::Unknown;  // %F
};

// "FILE, line N, site K (CHROM:POS): what" and its German "FILE, Zeile N, Position K ...".
// What the message quotes of the file (an argument between quotes in its pattern, the
// names of %N and %M, CHROM:POS) stands in it as an Excerpt.
std::string English(const Message& m);
std::string German(const Message& m);

// How many bytes of a text taken from the file a message quotes at most.
inline constexpr std::size_t kExcerptBytes = 60;
// A text taken from the file as a message quotes it: its first kExcerptBytes bytes (fewer
// where the cut would split a UTF-8 letter) and "..." when it was cut, every control
// byte as \xNN. A field of a hundred megabytes without a line end so gives a short line,
// and a NUL can neither cut the message nor reach the terminal.
std::string Excerpt(std::string_view text);

// The pattern of a kind in either language, for tests.
const char* EnglishPattern(MessageId id);
const char* GermanPattern(MessageId id);

// The name of a format in German words, as the window shows it ("nicht erkannt" for
// Unknown).
const char* GermanFormatName(SourceFormat f);

}  // namespace dv::import

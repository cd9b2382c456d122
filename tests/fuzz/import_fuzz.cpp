// The importers on foreign files: any bytes, read as each format in turn (recognised from
// the content, or named as --from names it), give either a converted genotype file that
// the reader takes, or the importer's message; never a crash, a leak or another failure.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "genotype_data/errors.h"
#include "genotype_data/reader.h"
#include "genotype_data/workspace.h"
#include "import/import.h"

namespace {

// One file in memory, rewritten for every input.
int MemoryFile() {
    static const int fd = [] {
        const int f = ::memfd_create("dv_fuzz_import", MFD_CLOEXEC);
        if (f < 0) std::abort();
        return f;
    }();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using dv::import::SourceFormat;
    if (size == 0) return 0;
    // The first byte chooses how the rest is read: recognised or a named format, and the
    // dosage layout with samples in rows.
    static const std::optional<SourceFormat> kSourceFormats[] = {std::nullopt, SourceFormat::Dosage, SourceFormat::Vcf,
                                                       SourceFormat::GenoDive, SourceFormat::Spagedi};
    dv::import::ImportOptions options;
    options.from = kSourceFormats[data[0] % 5];
    options.samplesInRows = (data[0] & 0x80) && options.from == SourceFormat::Dosage;
    const int fd = MemoryFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    dv::import::Imported imported;
    try {
        imported = dv::import::ImportFile(path, options);
    } catch (const dv::import::ImportError&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (imported.ownBytes.empty()) return 0;  // the own format or none: left to the reader
    // A converted file is always a genotype file of the own format.
    if (imported.ownBytes.rfind("Dornaveltis\r\n", 0) != 0) std::abort();
    dv::Workspace ws;
    try {
        dv::ReadGenotypeText(ws, imported.ownBytes, path);
    } catch (const dv::Error&) {
    }
    (void)dv::import::LegendTsv(imported.legend);
    return 0;
}

// The reader alone: the bytes read from memory and the same bytes read through the file
// path in small blocks must leave the same tables, the same outcome and the same message.
// A block holds 1 to 16 bytes (by the input's length) and a 32nd of the input: lines
// still span blocks, and an input of more than 16 blocks (from about 550 bytes) is read
// ahead on a second thread, but handed over at most 32 times (block by block of a few
// bytes, handing them over cost most of an input's time).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

// One file in memory, rewritten for every input.
int MemoryFile() {
    static const int fd = [] {
        const int f = ::memfd_create("dv_fuzz_reader", MFD_CLOEXEC);
        if (f < 0) std::abort();
        return f;
    }();
    return fd;
}

std::string ReadOutcome(auto&& read) {
    try {
        return read() == dv::ReadResult::Read ? "gelesen" : "ungueltig";
    } catch (const dv::Error& e) {
        return std::string("Fehler: ") + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int fd = MemoryFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    dv::Workspace fromText, fromFile;
    const std::string a = ReadOutcome([&] { return dv::ReadGenotypeText(fromText, bytes, path); });
    const std::string b = ReadOutcome([&] { return dv::ReadGenotypeFile(fromFile, path, 1 + size % 16 + size / 32); });
    if (a != b || !dv::fuzz::ReadTheSame(fromText, fromFile))
        dv::fuzz::Mismatch("memory and file reads", dv::fuzz::ReadState(fromText, a),
                             dv::fuzz::ReadState(fromFile, b));
    return 0;
}

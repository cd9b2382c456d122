// The reader alone: the bytes read from memory and the same bytes read through the file
// path in tiny blocks (1 to 16 bytes, by the input's length) must leave the same tables,
// the same outcome and the same message.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

// One file in memory, rewritten for every input.
int Datei() {
    static const int fd = [] {
        const int f = ::memfd_create("dv_fuzz_reader", MFD_CLOEXEC);
        if (f < 0) std::abort();
        return f;
    }();
    return fd;
}

std::string Lies(auto&& lesen) {
    try {
        return lesen() == dv::LeseErgebnis::Gelesen ? "gelesen" : "ungueltig";
    } catch (const dv::Fehler& e) {
        return std::string("Fehler: ") + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int fd = Datei();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const std::string pfad = "/proc/self/fd/" + std::to_string(fd);

    dv::Workspace ausText, ausDatei;
    const std::string a = Lies([&] { return dv::LeseGenotypText(ausText, bytes, pfad); });
    const std::string b = Lies([&] { return dv::LeseGenotypDatei(ausDatei, pfad, 1 + size % 16); });
    if (a != b || !dv::fuzz::GleichGelesen(ausText, ausDatei))
        dv::fuzz::Abweichung("memory and file reads", dv::fuzz::LeseZustand(ausText, a),
                             dv::fuzz::LeseZustand(ausDatei, b));
    return 0;
}

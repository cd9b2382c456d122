// The reader, the locus selection and every analysis with a small memory budget: any
// input ends in results or in a message, never in a crash, an allocation past the
// budget, or a grid whose texts cannot be read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dv::fuzz::SmallBudget();
    dv::fuzz::FewThreads(bytes);
    dv::Workspace ws;
    const std::string readOutcome = dv::fuzz::Attempt([&] { dv::ReadGenotypeText(ws, bytes, "f"); });
    if (readOutcome != "ok") return 0;
    dv::fuzz::RunAnalyses(ws, bytes);
    // Every grid is read as a view or the tool would read it (texts of a source too).
    std::size_t sum = 0;
    for (dv::TextTable* t : ws.grids()) sum += dv::fuzz::TableText(*t, 20000).size();
    if (sum == 0) std::abort();  // a table's text holds at least its counts
    return 0;
}

// The export: results of the input, columns ticked by its bytes, each accept of the
// dialog, and the export file written to a stream and to a file. The file holds exactly
// R x (12 C + 2) bytes for a grid of R rows and C columns, and the same bytes as the
// stream.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "export/export_file.h"
#include "export/export_grid.h"
#include "export/export_lists.h"
#include "fuzz_support.h"
#include "scratch_folder.h"

namespace {

const std::string& Target() {
    static const std::string path = (dv::fuzz::ScratchFolder() / "export.txt").string();
    return path;
}

void Check(const dv::TextTable& exportTable) {
    std::ostringstream stream;
    dv::WriteExport(exportTable, stream);
    const std::string text = stream.str();
    const std::size_t expected =
        static_cast<std::size_t>(exportTable.rowCount()) * (12 * static_cast<std::size_t>(exportTable.colCount()) + 2);
    if (text.size() != expected) dv::fuzz::Mismatch("export size", std::to_string(text.size()), std::to_string(expected));
    dv::WriteExportFile(exportTable, Target());
    std::ifstream in(Target(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    if (file != text) dv::fuzz::Mismatch("export file and stream", file, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dv::fuzz::SmallBudget();
    dv::fuzz::FewThreads(bytes);
    dv::Workspace ws;
    if (dv::fuzz::Attempt([&] { dv::ReadGenotypeText(ws, bytes, "f"); }) != "ok") return 0;
    dv::fuzz::RunAnalyses(ws, bytes);

    dv::ExportLists exportLists;
    exportLists.Fill(ws, dv::CheckResultsPresent(ws));
    for (int k = 1; k <= dv::kResultCount; ++k) {
        const int n = exportLists.count(k);
        for (int i = 0; i < n; ++i)
            if (size > 0 && (data[static_cast<std::size_t>(i * 7 + k) % size] >> (k % 8)) & 1) exportLists.setTick(k, i, true);
        if (n > 0) exportLists.Click(k);
    }
    dv::TextTable exportTable = dv::NewExportGrid();
    dv::ExportDialogState display;
    for (int k : {dv::results::AllelStruktur, dv::results::GenotypStruktur, dv::results::AbstandDo,
                  dv::results::DifferenzierungDj}) {
        if (dv::fuzz::Attempt([&] { dv::AcceptPage1(ws, exportLists, k, exportTable, display); }) == "ok") Check(exportTable);
    }
    if (dv::fuzz::Attempt([&] { dv::AcceptPage2(ws, exportLists, exportTable, display); }) == "ok") Check(exportTable);
    return 0;
}

// The export: results of the input, columns ticked by its bytes, each accept of the
// dialog, and the export file written to a stream and to a file. The file holds exactly
// R x (12 C + 2) bytes for a grid of R rows and C columns, and the same bytes as the
// stream.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "export/export_file.h"
#include "export/export_grid.h"
#include "export/export_lists.h"
#include "fuzz_support.h"

namespace {

const std::string& Ziel() {
    static const std::string pfad = [] {
        std::string muster = (std::filesystem::temp_directory_path() / "dv_fuzz_export_XXXXXX").string();
        if (!::mkdtemp(muster.data())) std::abort();
        return muster + "/export.txt";
    }();
    return pfad;
}

void Pruefen(const dv::TextTable& gitter) {
    std::ostringstream strom;
    dv::SchreibeExport(gitter, strom);
    const std::string text = strom.str();
    const std::size_t erwartet =
        static_cast<std::size_t>(gitter.rowCount()) * (12 * static_cast<std::size_t>(gitter.colCount()) + 2);
    if (text.size() != erwartet) dv::fuzz::Abweichung("export size", std::to_string(text.size()), std::to_string(erwartet));
    dv::SchreibeExportDatei(gitter, Ziel());
    std::ifstream in(Ziel(), std::ios::binary);
    const std::string datei((std::istreambuf_iterator<char>(in)), {});
    if (datei != text) dv::fuzz::Abweichung("export file and stream", datei, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dv::fuzz::KleinesBudget();
    dv::Workspace ws;
    if (dv::fuzz::Versuch([&] { dv::LeseGenotypText(ws, bytes, "f"); }) != "ok") return 0;
    dv::fuzz::AnalysenLaufen(ws, bytes);

    dv::ExportListen listen;
    listen.Fuellen(ws, dv::ErgebnisVorhandenPruefen(ws));
    for (int k = 1; k <= dv::kErgebnisAnzahl; ++k) {
        const int n = listen.count(k);
        for (int i = 0; i < n; ++i)
            if (size > 0 && (data[static_cast<std::size_t>(i * 7 + k) % size] >> (k % 8)) & 1) listen.setTick(k, i, true);
        if (n > 0) listen.Klick(k);
    }
    dv::TextTable gitter = dv::NeuesExportGitter();
    dv::ExportAnzeige anzeige;
    for (int k : {dv::ergebnis::AllelStruktur, dv::ergebnis::GenotypStruktur, dv::ergebnis::AbstandDo,
                  dv::ergebnis::DifferenzierungDj}) {
        if (dv::fuzz::Versuch([&] { dv::AkzeptierenSeite1(ws, listen, k, gitter, anzeige); }) == "ok") Pruefen(gitter);
    }
    if (dv::fuzz::Versuch([&] { dv::AkzeptierenSeite2(ws, listen, gitter, anzeige); }) == "ok") Pruefen(gitter);
    return 0;
}

/*
 * Saves one result to disk, either as a tidy table streamed through a buffer or as a distance
 * matrix formatted whole in memory. Datei owns the file handle and the buffer; TidyWriter appends
 * to that buffer and has it written out through the leeren callback. A successful save must end
 * with schliessen, which writes the rest and reports a failed close.
 */
#include "export/result_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analyses/distance_matrix.h"
#include "export/export_lists.h"
#include "export/tidy_tables.h"
#include "genotype_data/errors.h"

namespace dv {

namespace {

// A file written in large blocks; any failure ends in Fehler naming the file.
class Datei {
public:
    // Binary mode keeps the line ends as the writers formed them. An existing file is emptied on
    // opening, so checks that may refuse the job belong before this.
    explicit Datei(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {
        if (!f_) scheitern(errno);
    }
    // Finds an open handle only when schliessen was not completed, as after an exception; text
    // still in the buffer is then dropped.
    ~Datei() {
        if (f_) std::fclose(f_);
    }
    std::string& puffer() { return puffer_; }
    void leeren() {
        if (!puffer_.empty() && std::fwrite(puffer_.data(), 1, puffer_.size(), f_) != puffer_.size()) scheitern(errno);
        puffer_.clear();
    }
    void schliessen() {
        leeren();
        // f_ is cleared before fclose because the stream is gone even when fclose fails, and the
        // destructor must not close it again.
        std::FILE* f = f_;
        f_ = nullptr;
        // fclose flushes the C library's own buffer, so a write error may show up only here.
        if (std::fclose(f) != 0) scheitern(errno);
    }

private:
    [[noreturn]] void scheitern(int err) {
        throw Fehler("Die Datei " + path_ + " kann nicht geschrieben werden: " + std::strerror(err));
    }
    std::string path_;
    std::FILE* f_;
    std::string puffer_;
};

}  // namespace

ResultFile TidyFileFor(const std::string& path) {
    // A name shorter than four characters has an empty ending and gets TSV; "x.CSV" is lowered to
    // ".csv" and gets CSV.
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".csv" ? ResultFile::TidyCsv : ResultFile::TidyTsv;
}

std::vector<std::pair<std::string, std::string>> SaveResultFile(const Workspace& ws, int k, ResultFile kind,
                                                                const std::string& path) {
    if (kind == ResultFile::TidyTsv || kind == ResultFile::TidyCsv) {
        Datei datei(path);
        {
            // The writer refers to the buffer inside datei, so its scope ends before the file is
            // closed.
            TidyWriter w(datei.puffer(), kind == ResultFile::TidyCsv ? TidyFormat::Csv : TidyFormat::Tsv, -1,
                         [&datei] { datei.leeren(); });
            WriteTidyResult(w, ws, k, false);
        }
        datei.schliessen();
        return {};
    }
    if (k != ergebnis::AbstandDo) throw Fehler("Nur der genetische Abstand hat eine Matrix.");
    const MatrixFormat format = kind == ResultFile::MatrixTsv      ? MatrixFormat::Tsv
                                : kind == ResultFile::Phylip       ? MatrixFormat::Phylip
                                : kind == ResultFile::PhylipStrict ? MatrixFormat::PhylipStrict
                                : kind == ResultFile::Mega         ? MatrixFormat::Mega
                                                                   : MatrixFormat::Nexus;
    // Formatted first, so that a refused matrix leaves no file behind.
    MatrixText matrix = FormatDistanceMatrix(MeanDistanceMatrix(ws), format);
    Datei datei(path);
    datei.puffer() = std::move(matrix.text);
    datei.schliessen();
    return matrix.renamed;
}

}  // namespace dv

/*
 * Saves one result under a given path, either as a tidy table streamed through a buffer or as a
 * distance matrix formatted whole in memory before the file is opened. Both ways share one small
 * owner of the file handle, whose explicit close is what reports a failed last write. An error
 * during writing leaves as an exception, with the handle closed on the way out.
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

// A file written in large blocks; any failure ends in Error naming the file.
class OutputFile {
public:
    // Binary mode keeps the line ends as the buffer has them, and an existing file is emptied. If
    // opening fails, the destructor does not run, and there is no handle to close.
    explicit OutputFile(const std::string& path) : path_(path), f_(std::fopen(path.c_str(), "wb")) {
        if (!f_) fail(errno);
    }
    // Closes only when close() was not completed, as after an exception; the result is dropped
    // because a destructor must not throw.
    ~OutputFile() {
        if (f_) std::fclose(f_);
    }
    std::string& buffer() { return buffer_; }
    void flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), f_) != buffer_.size()) fail(errno);
        buffer_.clear();
    }
    void close() {
        flush();
        std::FILE* f = f_;
        // Cleared before fclose, so that the destructor does not close the handle a second time
        // when fail throws.
        f_ = nullptr;
        if (std::fclose(f) != 0) fail(errno);
    }

private:
    [[noreturn]] void fail(int err) {
        throw Error("Die Datei " + path_ + " kann nicht geschrieben werden: " + std::strerror(err));
    }
    std::string path_;
    std::FILE* f_;
    std::string buffer_;
};

}  // namespace

ResultFile TidyFileFor(const std::string& path) {
    // A path of fewer than four characters has no ending to compare and gives TSV.
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".csv" ? ResultFile::TidyCsv : ResultFile::TidyTsv;
}

std::vector<std::pair<std::string, std::string>> SaveResultFile(const Workspace& ws, int k, ResultFile kind,
                                                                const std::string& path) {
    if (kind == ResultFile::TidyTsv || kind == ResultFile::TidyCsv) {
        OutputFile file(path);
        {
            // The inner scope ends the writer before file.close(), while its buffer and flush
            // callback still have an open handle.
            TidyWriter w(file.buffer(), kind == ResultFile::TidyCsv ? TidyFormat::Csv : TidyFormat::Tsv, -1,
                         [&file] { file.flush(); });
            WriteTidyResult(w, ws, k, false);
        }
        file.close();
        return {};
    }
    if (k != results::AbstandDo) throw Error("Nur der genetische Abstand hat eine Matrix.");
    const MatrixFormat format = kind == ResultFile::MatrixTsv      ? MatrixFormat::Tsv
                                : kind == ResultFile::Phylip       ? MatrixFormat::Phylip
                                : kind == ResultFile::PhylipStrict ? MatrixFormat::PhylipStrict
                                : kind == ResultFile::Mega         ? MatrixFormat::Mega
                                                                   : MatrixFormat::Nexus;
    // Formatted first, so that a refused matrix leaves no file behind.
    MatrixText matrix = FormatDistanceMatrix(MeanDistanceMatrix(ws), format);
    OutputFile file(path);
    file.buffer() = std::move(matrix.text);
    file.close();
    return matrix.renamed;
}

}  // namespace dv

#include "export/export_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>

#include "genotype_data/errors.h"

namespace dv {

void AppendExportField(std::string& out, std::string_view text) {
    if (text == "-") text = ".";
    const size_t n = std::min(text.size(), static_cast<size_t>(kTextWidth));
    out.append(text.data(), n);
    out.append(kFieldWidth - n, ' ');
}

void AppendExportLine(std::string& out, const TextTable& grid, int row) {
    const int C = grid.colCount();
    for (int c = 0; c < C; ++c) AppendExportField(out, grid.cell(c, row));
    out.append("\r\n");
}

namespace {

namespace fs = std::filesystem;

constexpr size_t kBufferSize = 1 << 20;  // lines are written in blocks of about 1 MiB

// The system's text for an error number, in Windows-1252 like every text of the program:
// the C library gives it in the locale's code set, which is usually UTF-8.
std::string SystemText(int err) {
    const std::string s = std::strerror(err != 0 ? err : EIO);
    std::string out;
    out.reserve(s.size());
    static const struct { char32_t cp; unsigned char b; } kSpecialBytes[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return s;  // not UTF-8: already single-byte
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int j = 1; j < len; ++j) {
            const unsigned char f = static_cast<unsigned char>(s[i + j]);
            if ((f & 0xC0) != 0x80) return s;
            cp = (cp << 6) | (f & 0x3F);
        }
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char replacement = '?';
        for (const auto& e : kSpecialBytes)
            if (e.cp == cp) replacement = static_cast<char>(e.b);
        out.push_back(replacement);
    }
    return out;
}

// Why a save failed, in the program's German words for the common causes and in the
// system's text for the rest.
std::string FailureReason(int err) {
    switch (err) {
        case ENOENT: return "Datei oder Ordner nicht vorhanden";
        case EACCES:
        case EPERM: return "Keine Berechtigung";
        case ENOSPC:
        case EDQUOT: return "Kein Platz mehr auf dem Datentr\xe4ger";
        case EFBIG: return "Datei zu gro\xdf";
        case EROFS: return "Schreibgesch\xfctztes Dateisystem";
        case EISDIR: return "Ein Ordner dieses Namens ist im Weg";
        case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner";
        case ELOOP:
        case EMLINK: return "Zu viele Verkn\xfcpfungen";
        default: return SystemText(err);
    }
}

[[noreturn]] void Fail(int err) { throw Error("Speichern fehlgeschlagen: " + FailureReason(err), {}, err); }
// The same for the file at path, which the message names on its second line.
[[noreturn]] void FailFor(const std::string& path, int err) {
    throw Error("Speichern fehlgeschlagen: " + FailureReason(err), "Datei: " + path, err);
}

// Writes every line of the grid to an open file; returns 0 or the error number.
int WriteLines(const TextTable& grid, std::FILE* f) {
    std::string buffer;
    buffer.reserve(kBufferSize + static_cast<size_t>(kFieldWidth) * grid.colCount() + 2);
    const int R = grid.rowCount();
    for (int r = 0; r < R; ++r) {
        AppendExportLine(buffer, grid, r);
        if (buffer.size() >= kBufferSize || r + 1 == R) {
            errno = 0;
            if (std::fwrite(buffer.data(), 1, buffer.size(), f) != buffer.size()) return errno ? errno : EIO;
            buffer.clear();
        }
    }
    errno = 0;
    if (std::fflush(f) != 0) return errno ? errno : EIO;
    return 0;
}

// Creates a new, not yet existing file beside the target; returns it open for writing,
// or nullptr with errno set.
std::FILE* CreateTemporaryFile(const fs::path& target, fs::path& tmp) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::random_device randomDevice;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char randomId[16];
        std::snprintf(randomId, sizeof randomId, "%08x", static_cast<unsigned>(randomDevice()));
        std::string name(1, '.');
        // Part of the target's name, short enough that the temporary name stays valid too.
        name += target.filename().string().substr(0, 100);
        name += ".~";
        name += randomId;
        name += ".tmp";
        tmp = dir / name;
        std::FILE* f = std::fopen(tmp.c_str(), "wbx");  // fails if the name exists
        if (f) return f;
        if (errno != EEXIST) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

// A write past the file size limit fails with EFBIG, which is reported, instead of
// ending the program by the signal.
void ReportWriteErrors() { ::signal(SIGXFSZ, SIG_IGN); }

// The file a path names: a symbolic link is followed, link after link, to the file it
// points to, which need not exist yet (it is then created). A chain of more links than
// the system follows (a loop) is refused as opening it would be.
fs::path ResolveLinks(const fs::path& filePath, const std::string& path) {
    constexpr int kMaxLinks = 40;
    fs::path p = filePath;
    for (int n = 0;; ++n) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        if (n == kMaxLinks) FailFor(path, ELOOP);
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) FailFor(path, ec.value());
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
}

}  // namespace

void WriteExport(const TextTable& grid, std::ostream& out) {
    ReportWriteErrors();
    std::string buffer;
    const int R = grid.rowCount();
    for (int r = 0; r < R; ++r) {
        AppendExportLine(buffer, grid, r);
        if (buffer.size() >= kBufferSize || r + 1 == R) {
            errno = 0;
            out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            if (!out) Fail(errno);
            buffer.clear();
        }
    }
    errno = 0;
    out.flush();
    if (!out) Fail(errno);
}

// One file of the set: its temporary file beside the target, or the target itself where
// it is written in place.
struct WholeFiles::File {
    std::string path;      // as given, for the messages
    fs::path target;       // the links followed
    fs::path temporary;    // empty when written in place, or once renamed
    fs::file_status status;
    bool present = false;
    std::FILE* f = nullptr;
};

WholeFiles::WholeFiles() = default;

WholeFiles::~WholeFiles() {
    for (File& file : files_) {
        if (file.f) std::fclose(file.f);
        std::error_code ec;
        if (!file.temporary.empty()) fs::remove(file.temporary, ec);
    }
}

std::FILE* WholeFiles::open(const std::string& path, bool inPlaceInLockedFolder) {
    ReportWriteErrors();
    files_.push_back(File{path, {}, {}, {}, false, nullptr});
    File& file = files_.back();
    file.target = ResolveLinks(path, path);
    std::error_code ec;
    file.status = fs::status(file.target, ec);
    file.present = fs::exists(file.status);
    if (file.present && !fs::is_regular_file(file.status)) {
        // A file of a kind that cannot be replaced by renaming (a device, a pipe, a
        // directory, which refuses) is written in place, opened once: a reader of a
        // pipe takes its closing for the end of the data.
        file.f = std::fopen(file.target.c_str(), "wb");
        if (!file.f) FailFor(file.path, errno);
        return file.f;
    }
    if (file.present) {
        // Refuse what opening the file for writing would refuse (no right to write),
        // without changing it.
        std::FILE* probe = std::fopen(file.target.c_str(), "ab");
        if (!probe) FailFor(file.path, errno);
        std::fclose(probe);
    }
    file.f = CreateTemporaryFile(file.target, file.temporary);
    if (!file.f) {
        const int err = errno;
        file.temporary.clear();
        // The directory takes no new file, but the file itself may be written: it is
        // written in place (not atomic: a failure half way leaves it cut short).
        if (inPlaceInLockedFolder && file.present && (err == EACCES || err == EPERM)) {
            file.f = std::fopen(file.target.c_str(), "wb");
            if (!file.f) FailFor(file.path, errno);
            return file.f;
        }
        FailFor(file.path, err);
    }
    return file.f;
}

void WholeFiles::close(size_t i, int err) {
    File& file = files_.at(i);
    if (file.f) {
        errno = 0;
        if (std::fclose(file.f) != 0 && err == 0) err = errno ? errno : EIO;
        file.f = nullptr;
    }
    if (err != 0) FailFor(file.path, err);
}

void WholeFiles::replace(size_t i) {
    File& file = files_.at(i);
    if (file.f) throw std::logic_error("WholeFiles::replace: the file is still open");
    if (file.temporary.empty()) return;  // written in place
    std::error_code ec;
    // The replaced file keeps its permissions.
    if (file.present) fs::permissions(file.temporary, file.status.permissions(), fs::perm_options::replace, ec);
    fs::rename(file.temporary, file.target, ec);
    if (ec) FailFor(file.path, ec.value() ? ec.value() : EIO);
    file.temporary.clear();
}

namespace {

// Writes one file whole through WholeFiles: writer writes the open file and returns 0
// or the error number of its failure.
// A dv::Error of the writer names the file too.
void WriteOneFile(const std::string& path, const std::function<int(std::FILE*)>& writer, bool inPlaceInLockedFolder) {
    WholeFiles files;
    std::FILE* f = files.open(path, inPlaceInLockedFolder);
    int err;
    try {
        err = writer(f);
    } catch (Error& e) {
        e.setPlace("Datei: " + path);
        throw;
    }
    files.close(0, err);
    files.replace(0);
}

}  // namespace

void WriteExportFile(const TextTable& grid, const std::string& path) {
    WriteOneFile(path, [&grid](std::FILE* f) { return WriteLines(grid, f); }, true);
}

void WriteWholeFile(const std::string& path, const std::function<int(std::FILE*)>& writer) {
    WriteOneFile(path, writer, false);
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
    WriteWholeFile(path, [bytes](std::FILE* f) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return errno ? errno : EIO;
        errno = 0;
        if (std::fflush(f) != 0) return errno ? errno : EIO;
        return 0;
    });
}

}  // namespace dv

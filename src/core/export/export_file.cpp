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

void ExportFeldAnhaengen(std::string& out, std::string_view text) {
    if (text == "-") text = ".";
    const size_t n = std::min(text.size(), static_cast<size_t>(kTextBreite));
    out.append(text.data(), n);
    out.append(kFeldBreite - n, ' ');
}

void ExportZeileAnhaengen(std::string& out, const TextTable& grid, int row) {
    const int C = grid.colCount();
    for (int c = 0; c < C; ++c) ExportFeldAnhaengen(out, grid.cell(c, row));
    out.append("\r\n");
}

namespace {

namespace fs = std::filesystem;

constexpr size_t kPuffer = 1 << 20;  // lines are written in blocks of about 1 MiB

// The system's text for an error number, in Windows-1252 like every text of the program:
// the C library gives it in the locale's code set, which is usually UTF-8.
std::string SystemText(int err) {
    const std::string s = std::strerror(err != 0 ? err : EIO);
    std::string out;
    out.reserve(s.size());
    static const struct { char32_t cp; unsigned char b; } kSonder[] = {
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
        char ersatz = '?';
        for (const auto& e : kSonder)
            if (e.cp == cp) ersatz = static_cast<char>(e.b);
        out.push_back(ersatz);
    }
    return out;
}

// Why a save failed, in the program's German words for the common causes and in the
// system's text for the rest.
std::string Grund(int err) {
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

[[noreturn]] void Scheitern(int err) { throw Fehler("Speichern fehlgeschlagen: " + Grund(err)); }

// Writes every line of the grid to an open file; returns 0 or the error number.
int ZeilenSchreiben(const TextTable& grid, std::FILE* f) {
    std::string puffer;
    puffer.reserve(kPuffer + static_cast<size_t>(kFeldBreite) * grid.colCount() + 2);
    const int R = grid.rowCount();
    for (int r = 0; r < R; ++r) {
        ExportZeileAnhaengen(puffer, grid, r);
        if (puffer.size() >= kPuffer || r + 1 == R) {
            errno = 0;
            if (std::fwrite(puffer.data(), 1, puffer.size(), f) != puffer.size()) return errno ? errno : EIO;
            puffer.clear();
        }
    }
    errno = 0;
    if (std::fflush(f) != 0) return errno ? errno : EIO;
    return 0;
}

// A file of a kind that cannot be replaced by renaming (a device, a pipe) is written
// in place, as it is.
// Writes an open file and closes it, also when the writing throws; returns 0 or the error
// number of the writing, else of the closing.
int SchreibenUndSchliessen(std::FILE* f, const std::function<int(std::FILE*)>& schreiben) {
    int err;
    try {
        err = schreiben(f);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    errno = 0;
    if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
    return err;
}

void DirektSchreiben(const fs::path& ziel, const std::function<int(std::FILE*)>& schreiben) {
    std::FILE* f = std::fopen(ziel.c_str(), "wb");
    if (!f) Scheitern(errno);
    if (const int err = SchreibenUndSchliessen(f, schreiben)) Scheitern(err);
}

// Creates a new, not yet existing file beside the target; returns it open for writing,
// or nullptr with errno set.
std::FILE* TemporaereDatei(const fs::path& ziel, fs::path& tmp) {
    fs::path ordner = ziel.parent_path();
    if (ordner.empty()) ordner = ".";
    std::random_device zufall;
    for (int versuch = 0; versuch < 100; ++versuch) {
        char kennung[16];
        std::snprintf(kennung, sizeof kennung, "%08x", static_cast<unsigned>(zufall()));
        std::string name(1, '.');
        // Part of the target's name, short enough that the temporary name stays valid too.
        name += ziel.filename().string().substr(0, 100);
        name += ".~";
        name += kennung;
        name += ".tmp";
        tmp = ordner / name;
        std::FILE* f = std::fopen(tmp.c_str(), "wbx");  // fails if the name exists
        if (f) return f;
        if (errno != EEXIST) return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

// Removes the temporary file on every way out of a save that did not rename it.
struct TemporaereDateiEntfernen {
    fs::path pfad;
    ~TemporaereDateiEntfernen() {
        std::error_code ec;
        if (!pfad.empty()) fs::remove(pfad, ec);
    }
};

// A write past the file size limit fails with EFBIG, which is reported, instead of
// ending the program by the signal.
void SchreibfehlerMelden() { ::signal(SIGXFSZ, SIG_IGN); }

// The file a path names: a symbolic link is followed, link after link, to the file it
// points to, which need not exist yet (it is then created). A chain of more links than
// the system follows (a loop) is refused as opening it would be.
fs::path LinkAufgeloest(const fs::path& pfad) {
    constexpr int kMaxLinks = 40;
    fs::path p = pfad;
    for (int n = 0;; ++n) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        if (n == kMaxLinks) Scheitern(ELOOP);
        const fs::path ziel = fs::read_symlink(p, ec);
        if (ec) Scheitern(ec.value());
        p = ziel.is_absolute() ? ziel : p.parent_path() / ziel;
    }
}

}  // namespace

void SchreibeExport(const TextTable& grid, std::ostream& out) {
    SchreibfehlerMelden();
    std::string puffer;
    const int R = grid.rowCount();
    for (int r = 0; r < R; ++r) {
        ExportZeileAnhaengen(puffer, grid, r);
        if (puffer.size() >= kPuffer || r + 1 == R) {
            errno = 0;
            out.write(puffer.data(), static_cast<std::streamsize>(puffer.size()));
            if (!out) Scheitern(errno);
            puffer.clear();
        }
    }
    errno = 0;
    out.flush();
    if (!out) Scheitern(errno);
}

namespace {

// Writes a file through a temporary one renamed over it, or (vorOrt) in place where the
// directory takes no new file but the file itself may be written.
void Ersetzen(const std::string& path, const std::function<int(std::FILE*)>& schreiben, bool vorOrt) {
    SchreibfehlerMelden();
    const fs::path ziel = LinkAufgeloest(path);
    std::error_code ec;
    const fs::file_status status = fs::status(ziel, ec);
    const bool vorhanden = fs::exists(status);
    if (vorhanden) {
        // Refuse what opening the file for writing would refuse (no right to write,
        // a directory), without changing it.
        std::FILE* probe = std::fopen(ziel.c_str(), "ab");
        if (!probe) Scheitern(errno);
        std::fclose(probe);
        if (!fs::is_regular_file(status)) {
            DirektSchreiben(ziel, schreiben);
            return;
        }
    }

    fs::path tmp;
    std::FILE* f = TemporaereDatei(ziel, tmp);
    if (!f) {
        // The directory takes no new file, but the file itself may be written: it is
        // written in place (not atomic: a failure half way leaves it cut short).
        if (vorOrt && vorhanden && (errno == EACCES || errno == EPERM)) {
            DirektSchreiben(ziel, schreiben);
            return;
        }
        Scheitern(errno);
    }
    TemporaereDateiEntfernen weg{tmp};
    int err = SchreibenUndSchliessen(f, schreiben);
    if (err == 0 && vorhanden) {
        // The replaced file keeps its permissions.
        fs::permissions(tmp, status.permissions(), fs::perm_options::replace, ec);
    }
    if (err == 0) {
        fs::rename(tmp, ziel, ec);
        if (ec) err = ec.value() ? ec.value() : EIO;
    }
    if (err != 0) Scheitern(err);
    weg.pfad.clear();  // renamed: nothing to remove
}

// The same; a failure names the file on its second line.
void ErsetzendSchreiben(const std::string& path, const std::function<int(std::FILE*)>& schreiben, bool vorOrt) {
    try {
        Ersetzen(path, schreiben, vorOrt);
    } catch (Fehler& e) {
        e.ortSetzen("Datei: " + path);
        throw;
    }
}

}  // namespace

void SchreibeExportDatei(const TextTable& grid, const std::string& path) {
    ErsetzendSchreiben(path, [&grid](std::FILE* f) { return ZeilenSchreiben(grid, f); }, true);
}

void DateiGanzSchreiben(const std::string& path, const std::function<int(std::FILE*)>& schreiben) {
    ErsetzendSchreiben(path, schreiben, false);
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
    DateiGanzSchreiben(path, [bytes](std::FILE* f) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return errno ? errno : EIO;
        errno = 0;
        if (std::fflush(f) != 0) return errno ? errno : EIO;
        return 0;
    });
}

}  // namespace dv

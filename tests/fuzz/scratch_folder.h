#pragma once
// A folder of its own for the files a fuzz target writes, made once per process and
// removed at its end: in memory (/dev/shm) where there is one, since on a disk creating,
// renaming and deleting files took a third of an input's time.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dv::fuzz {

inline const std::filesystem::path& ScratchFolder() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::error_code ec;
            const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                                   ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path();
            std::string pattern = (base / "dv_fuzz_XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::abort();
            path = pattern;
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace dv::fuzz

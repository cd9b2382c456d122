/*
 * Reads the free disk space and the process's file size limit into an OutputRoom, for an output
 * folder or else for standard output.
 */
#include "cli/output_room.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace dv::cli {

namespace {

// The size a file may reach under the process's file size limit.
std::uint64_t FileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnbounded;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

OutputRoom GridOutputRoom(const std::string& outputDir, const std::function<void()>& finishWriting) {
    OutputRoom room;
    if (!outputDir.empty()) {
        std::error_code ec;
        const std::filesystem::space_info space = std::filesystem::space(outputDir, ec);
        // space() reports a value it cannot determine as all ones, so that is not taken for a
        // size; disk then keeps its default.
        if (!ec && space.available != static_cast<std::uintmax_t>(-1)) room.disk = space.available;
        room.file = FileSizeLimit();
        room.filePerGrid = true;
        return room;
    }
    struct stat st{};
    if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return room;
    struct statvfs disk{};
    if (::fstatvfs(STDOUT_FILENO, &disk) == 0)
        room.disk = static_cast<std::uint64_t>(disk.f_bavail) * static_cast<std::uint64_t>(disk.f_frsize);
    const std::uint64_t limit = FileSizeLimit();
    if (limit != kUnbounded) {
        // Bytes still buffered are not in the file offset, so they must go out before lseek.
        finishWriting();
        const off_t at = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
        // A failed lseek (-1) counts as nothing held. With a limit of 1000, an offset of 300
        // leaves 700, and 1200 leaves 0 instead of wrapping round.
        const std::uint64_t held = at > 0 ? static_cast<std::uint64_t>(at) : 0;
        room.file = limit > held ? limit - held : 0;
    }
    return room;
}

}  // namespace dv::cli

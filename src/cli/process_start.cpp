#include "cli/process_start.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace dv::cli {

void StartWithHugePages(char** argv) {
#ifdef __GLIBC__
    constexpr const char* kName = "GLIBC_TUNABLES";
    constexpr const char* kTunable = "glibc.malloc.hugetlb";
    const char* before = std::getenv(kName);
    if (before != nullptr && std::strstr(before, kTunable) != nullptr) return;
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    std::string value = kept && !kept->empty() ? *kept + ":" : std::string();
    value.append(kTunable).append("=1");
    if (::setenv(kName, value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Not restarted: the environment as it was.
    if (kept)
        ::setenv(kName, kept->c_str(), 1);
    else
        ::unsetenv(kName);
#else
    (void)argv;
#endif
}

}  // namespace dv::cli

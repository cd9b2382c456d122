#pragma once
// The command-line tool run as a user runs it, for the tests of tests/cli: each test gets
// a directory of its own for its files, and Run gives the tool's standard output,
// standard error and exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string out, err;
};

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::path(::testing::TempDir()) / "dv_cli_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes a genotype file into the test's directory and returns its path.
    std::string File(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        WriteAll(p, bytes);
        return p.string();
    }

    // Runs the tool with the arguments; stdout and stderr go to files of the test's
    // directory, so that neither can block the other.
    // With limits, the tool runs under a shell that sets them first ("ulimit -f 8").
    RunResult Run(const std::vector<std::string>& args, const std::string& limits = "") {
        const std::string outPath = (dir_ / "stdout").string(), errPath = (dir_ / "stderr").string();
        std::vector<std::string> all = {DV_CLI};
        if (!limits.empty()) all = {"/bin/sh", "-c", limits + "; exec \"$0\" \"$@\"", DV_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        RunResult r;
        const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << DV_CLI;
            return r;
        }
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        r.out = ReadAll(outPath);
        r.err = ReadAll(errPath);
        return r;
    }

    fs::path dir_;
};

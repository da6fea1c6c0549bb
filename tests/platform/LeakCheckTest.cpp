// The leak check of a sanitizer build (platform/LeakCheck.cpp) reports what
// the program's own code leaks where SDL runs it, on a thread SDL starts and
// in SDL's audio callback, and nothing of what SDL keeps itself. The program
// leaking is tests/support/LeakProbe.cpp, run as a process of its own, as
// the check runs as a process ends.
#include "tests/support/EndWithParent.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

#ifdef KIVO_LEAK_PROBE
// Runs the probe with leak detection on (whatever ASAN_OPTIONS the test got)
// and SDL's dummy audio driver; its exit status, its stderr in `errors`.
int RunProbe(const std::string& threadBytes, const std::string& callbackBytes, const std::string& errors)
{
    const char* given = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> environment { std::string("ASAN_OPTIONS=") + (given ? given : "") + ":detect_leaks=1",
                                           "SDL_AUDIODRIVER=dummy" };
    for (char** variable = environ; *variable; ++variable) {
        const std::string v = *variable;
        if (v.rfind("ASAN_OPTIONS=", 0) != 0 && v.rfind("SDL_AUDIODRIVER=", 0) != 0)
            environment.push_back(v);
    }
    std::vector<char*> env;
    for (std::string& v : environment)
        env.push_back(v.data());
    env.push_back(nullptr);
    std::string program = KIVO_LEAK_PROBE;
    std::string thread = threadBytes;
    std::string callback = callbackBytes;
    char* argv[] = { program.data(), thread.data(), callback.data(), nullptr };

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        testsupport::EndWithParent(parent);
        const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || dup2(out, 2) < 0)
            _exit(127);
        execve(argv[0], argv, env.data());
        _exit(127);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}
#endif

TEST(LeakCheck, ReportsWhatTheProgramLeaksWhereSdlRunsItsCodeAndNothingOfSdls)
{
#ifndef KIVO_LEAK_PROBE
    GTEST_SKIP() << "only a sanitizer build checks for leaks";
#else
    struct Case {
        const char* where;
        const char* threadBytes;
        const char* callbackBytes;
        // The report's summary; empty where the run ends clean.
        const char* summary;
    };
    const Case cases[] = {
        { "on a thread SDL starts", "4321", "0", "SUMMARY: AddressSanitizer: 4321 byte(s) leaked in 1 allocation(s)." },
        { "in SDL's audio callback", "0", "5432", "SUMMARY: AddressSanitizer: 5432 byte(s) leaked in 1 allocation(s)." },
        { "nowhere", "0", "0", "" },
    };
    const testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string errors = dir / "stderr";
        const int status = RunProbe(c.threadBytes, c.callbackBytes, errors);
        std::ifstream in(errors);
        const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (*c.summary) {
            // Code 23, or SIGABRT under abort_on_error.
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
            EXPECT_NE(report.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << report;
            EXPECT_NE(report.find(c.summary), std::string::npos) << report;
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << report;
            EXPECT_EQ(WEXITSTATUS(status), 0) << report;
            EXPECT_EQ(report.find("LeakSanitizer"), std::string::npos) << report;
        }
    }
#endif
}

} // namespace

// A helper process of a test goes with the test: also when the test has ended
// between the fork and the child's request to go with it.
#include "tests/support/EndWithParent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <sys/wait.h>
#include <thread>

namespace {

// The test forks a parent that forks a child and ends at once; the child
// asks to go with its parent only once the parent has gone. What the child
// writes on the pipe after asking shows that it lived on.
TEST(EndWithParent, AChildWhoseParentEndedBeforeItAskedEndsAtOnce)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        const pid_t self = getpid();
        if (fork() == 0) {
            for (int i = 0; i < 1000 && getppid() == self; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            testsupport::EndWithParent(self);
            const char lived = 'l';
            (void)!write(fds[1], &lived, 1);
            _exit(0);
        }
        _exit(0);
    }
    close(fds[1]);
    ASSERT_EQ(waitpid(parent, nullptr, 0), parent);
    // The child holds the pipe's only writing end: it reads as closed once
    // the child has ended without a word.
    pollfd p{fds[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 20000), 1) << "the child neither ended nor wrote";
    char got = 0;
    EXPECT_EQ(read(fds[0], &got, 1), 0) << "the child lived on";
    close(fds[0]);
}

} // namespace

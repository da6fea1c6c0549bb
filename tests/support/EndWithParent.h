#pragma once
// A helper process forked by a test goes with the test, whatever way the test
// ends: left behind it would hold the test's output open, and CTest waits for
// that until the timeout.
#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

// Called first in the child of a fork; `parent` is getpid() taken before the
// fork. The child is killed when the parent ends. A parent that ended before
// the request sends no signal: the child has then been handed to another
// process already, and ends here.
inline void EndWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
}

} // namespace testsupport

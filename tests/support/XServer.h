#pragma once
// An Xvfb of its own on a free display (the server picks it and says which
// once it takes clients), ended when the object goes.
#include "tests/support/EndWithParent.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class XServer {
public:
    // `arguments`: Xvfb's further ones (a font path, an extension left out).
    explicit XServer(const std::vector<std::string>& arguments = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            EndWithParent(parent);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            std::vector<const char*> argv { "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                                            "640x480x24" };
            for (const std::string& argument : arguments)
                argv.push_back(argument.c_str());
            argv.push_back(nullptr);
            execvp("Xvfb", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(fds[1]);
        char number[16] = {};
        ssize_t n = 0;
        for (ssize_t got; n < ssize_t(sizeof number) - 1 && (got = read(fds[0], number + n, 1)) == 1 && number[n] != '\n';)
            n += got;
        close(fds[0]);
        if (n > 0)
            display_ = ":" + std::string(number, size_t(n));
    }
    ~XServer() { End(SIGTERM); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server did not start.
    const std::string& Display() const { return display_; }

    // Sends the server `signal` (SIGSTOP: it answers nothing until
    // SIGCONT).
    void Send(int signal) const
    {
        if (pid_ > 0)
            kill(pid_, signal);
    }

    // Ends the server with `signal` (a stopped one too) and waits until it
    // is gone.
    void End(int signal)
    {
        if (pid_ <= 0)
            return;
        kill(pid_, signal);
        kill(pid_, SIGCONT);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace testsupport

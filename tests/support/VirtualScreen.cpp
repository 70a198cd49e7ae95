/*
 * Forks a child that becomes Xvfb and learns its display number through a pipe, so the constructor
 * blocks until the server reports one or exits.
 */
#include "VirtualScreen.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vctest {

VirtualScreen::VirtualScreen(const std::string& log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        // -noreset: a server that resets when its last client leaves can refuse the next device.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go, or read() would never see end of file if the
    // child dies early.
    close(fds[1]);
    char buf[16] = {};
    const ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    // A reply of "99" and a newline becomes ":99"; end of file or a failed fork leaves the name
    // empty.
    if (n > 0) display_ = ":" + std::to_string(std::atoi(buf));
}

VirtualScreen::~VirtualScreen() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool VirtualScreen::running() {
    if (pid_ <= 0) return false;
    // With WNOHANG, 0 means the child has not exited yet.
    return waitpid(pid_, nullptr, WNOHANG) == 0;
}

} // namespace vctest

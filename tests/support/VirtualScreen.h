#pragma once
#include <string>
#include <sys/types.h>

namespace vctest {

// Starts Xvfb (640x480, 24 bits) on a free display, its messages going to `log`; stops it when done.
// display() is empty when the server could not be started.
class VirtualScreen {
public:
    explicit VirtualScreen(const std::string& log);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    const std::string& display() const { return display_; }
    bool running();

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace vctest

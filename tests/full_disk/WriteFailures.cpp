// Preloaded into a saving game: from the write named by VELMOR_FAIL_WRITES_FROM (counting from
// 1) on, every write fails with the errno VELMOR_FAIL_WRITES_ERRNO, as on a disk that filled up
// and stays full. VELMOR_WRITE_COUNT_FILE, when set, receives the number of writes at exit.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

WriteFunction realWrite() {
    static WriteFunction real = reinterpret_cast<WriteFunction>(::dlsym(RTLD_NEXT, "write"));
    return real;
}

long numberFrom(const char* name) {
    const char* text = std::getenv(name);
    return text ? std::strtol(text, nullptr, 10) : 0;
}

long writesSeen = 0;

struct CountAtExit {
    ~CountAtExit() {
        const char* path = std::getenv("VELMOR_WRITE_COUNT_FILE");
        if (!path) return;
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        char text[32];
        const int n = std::snprintf(text, sizeof text, "%ld\n", writesSeen);
        if (n > 0) realWrite()(fd, text, static_cast<size_t>(n));
        ::close(fd);
    }
} countAtExit;

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    ++writesSeen;
    const long from = numberFrom("VELMOR_FAIL_WRITES_FROM");
    if (from > 0 && writesSeen >= from) {
        errno = static_cast<int>(numberFrom("VELMOR_FAIL_WRITES_ERRNO"));
        return -1;
    }
    return realWrite()(fd, data, size);
}

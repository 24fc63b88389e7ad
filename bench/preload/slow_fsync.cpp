// Preloaded into a program to make its disk look slow: every fsync and
// fdatasync waits SLOW_FSYNC_MS milliseconds before the real one runs.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

void Delay() {
    static const long ms = [] {
        const char* text = std::getenv("SLOW_FSYNC_MS");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    if (ms > 0) {
        timespec wait{ms / 1000, (ms % 1000) * 1'000'000};
        while (nanosleep(&wait, &wait) != 0) {
        }
    }
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    Delay();
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = Next<int (*)(int)>("fdatasync");
    Delay();
    return real(fd);
}

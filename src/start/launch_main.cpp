// kelvo: starts the program (kelvo-app beside it) after asking the disk, from
// a reader process of its own, for what the last start touched. The program's
// loader then maps some ninety libraries whose pages are already on their way,
// instead of waiting on one library after the other. This launcher loads
// nothing but the C library, so it adds no reading of its own.
#include "start/start_files.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program to start: kelvo-app beside this launcher; KELVO_LAUNCH_APP
// names another (the start benchmark runs itself through the launcher).
std::string program() {
    if (const char *other = std::getenv("KELVO_LAUNCH_APP"); other && *other)
        return other;
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    return dir + "kelvo-app";
}

// A grandchild reads, so that the program need not wait for it nor reap it;
// it lets go of the terminal and of the caller's pipes at once.
void startReader() {
    if (::access(StartFiles::listPath().c_str(), R_OK) != 0)
        return;
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        if (::fork() == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3 && null >= 0; ++fd)
                ::dup2(null, fd);
            ::setsid();
            StartFiles::prefetch(true);
        }
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
}

} // namespace

int main(int, char **argv) {
    startReader();
    const std::string app = program();
    // the program need not read ahead again
    ::setenv("KELVO_PREFETCHED", "1", 1);
    ::unsetenv("KELVO_LAUNCH_APP");
    argv[0] = const_cast<char *>(app.c_str());
    ::execv(app.c_str(), argv);
    std::fprintf(stderr, "kelvo: cannot start %s: %s\n", app.c_str(), std::strerror(errno));
    return 127;
}

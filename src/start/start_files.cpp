/*
 * Reads a saved list of file extents and asks the kernel to load them into the page cache ahead of
 * their use. Each line of the list becomes one extent, and the extents are queued in list order,
 * either on the calling thread or on a detached one. An environment variable set before the
 * program starts suppresses the second read, and a missing list simply means no read.
 */
#include "start/start_files.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace StartFiles {

namespace {

struct Extent {
    std::string path;
    off_t offset;
    size_t length;
};

std::vector<Extent> readList() {
    std::vector<Extent> out;
    FILE *f = std::fopen(listPath().c_str(), "re");
    if (!f)
        return out;
    char *line = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = ::getline(&line, &cap, f)) > 0) {
        // path TAB offset TAB length
        std::string s(line, size_t(n));
        // For "/usr/lib/a.so", TAB, 4096, TAB, 8192 the tabs are at 13 and 18; atoll stops at the
        // second tab and at the newline, giving 4096 and 8192. Lines with fewer than two tabs are
        // skipped.
        const size_t a = s.find('\t');
        const size_t b = a == std::string::npos ? a : s.find('\t', a + 1);
        if (b == std::string::npos)
            continue;
        const long long off = std::atoll(s.c_str() + a + 1);
        const long long len = std::atoll(s.c_str() + b + 1);
        if (off >= 0 && len > 0)
            out.push_back({s.substr(0, a), off_t(off), size_t(len)});
    }
    std::free(line);
    std::fclose(f);
    return out;
}

void readAll(const std::vector<Extent> &list) {
    int fd = -1;
    const std::string *open = nullptr;
    for (const Extent &e : list) {
        // Neighbouring extents of one file share a descriptor, so the list should keep a file's
        // parts together. A failed open is remembered too: its remaining extents are skipped
        // without another try.
        if (!open || *open != e.path) {
            if (fd >= 0)
                ::close(fd);
            fd = ::open(e.path.c_str(), O_RDONLY | O_CLOEXEC);
            open = &e.path;
        }
        if (fd >= 0)
            ::readahead(fd, e.offset, e.length);
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace

std::string listPath() {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    std::string base = cache && *cache ? cache : std::string(home ? home : "") + "/.cache";
    return base + "/kelvo/start-files";
}

bool prefetch(bool wait) {
    std::vector<Extent> list = readList();
    if (list.empty())
        return false;
    // One reader keeps the disk busy: readahead() only queues the reads of
    // the parts listed (about 50 MB), and they stream in about 40 ms.
    if (wait)
        readAll(list);
    else
        std::thread([list = std::move(list)] { readAll(list); }).detach();
    return true;
}

void prefetchInProgram() {
    // Cleared once seen, so that child processes do not inherit the mark.
    if (std::getenv("KELVO_PREFETCHED")) {
        ::unsetenv("KELVO_PREFETCHED");
        return;
    }
    prefetch();
}

} // namespace StartFiles

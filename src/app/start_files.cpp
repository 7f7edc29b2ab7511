/*
 * Keeps a list of file ranges in the user's cache folder, one run per line: path, byte offset and
 * byte length, separated by tabs. remember() writes it from the process's own page table;
 * prefetch() in a later start parses it with readList() and requests the ranges from a detached
 * thread. The two meet only through that file, so a change to the line format must be made on both
 * sides.
 */
#include "app/start_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace StartFiles {

namespace {

struct Extent {
    QByteArray path;
    off_t offset;
    size_t length;
};

// Pages apart by less than this are read as one run: one request of a little
// more beats two seeks.
constexpr uint64_t kJoinGap = 32;

std::vector<Extent> readList() {
    std::vector<Extent> out;
    QFile f(listPath());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        // The list ends in a newline, so the last piece of the split is empty and drops out here,
        // as damaged lines do.
        if (parts.size() != 3)
            continue;
        bool a = false, b = false;
        const qlonglong off = parts[1].toLongLong(&a);
        const qlonglong len = parts[2].toLongLong(&b);
        if (a && b && off >= 0 && len > 0)
            out.push_back({parts[0], off_t(off), size_t(len)});
    }
    return out;
}

} // namespace

QString listPath() {
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (base.isEmpty())
        base = qgetenv("HOME") + "/.cache";
    return QFile::decodeName(base) + QStringLiteral("/kelvo/start-files");
}

void prefetch() {
    std::vector<Extent> list = readList();
    if (list.empty())
        return;
    // readahead() only queues the reads, so the thread is through in a few
    // milliseconds and the disk streams while the start computes.
    std::thread([list = std::move(list)] {
        int fd = -1;
        const QByteArray *open = nullptr;
        for (const Extent &e : list) {
            // Runs of one file follow each other, so one descriptor serves them until the path
            // changes. A failed open leaves fd at -1, and the following runs of that path are
            // skipped without another try. The pointer stays valid because the thread owns the
            // list and never changes it.
            if (!open || *open != e.path) {
                if (fd >= 0)
                    ::close(fd);
                fd = ::open(e.path.constData(), O_RDONLY | O_CLOEXEC);
                open = &e.path;
            }
            if (fd >= 0)
                ::readahead(fd, e.offset, e.length);
        }
        if (fd >= 0)
            ::close(fd);
    }).detach();
}

void remember() {
    const long page = ::sysconf(_SC_PAGESIZE);
    QFile maps(QStringLiteral("/proc/self/maps"));
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0 || !maps.open(QIODevice::ReadOnly)) {
        if (pagemap >= 0)
            ::close(pagemap);
        return;
    }
    // file -> pages touched, in the order the files were first seen
    std::vector<QByteArray> order;
    std::map<QByteArray, std::vector<uint64_t>> touched;
    std::vector<uint64_t> entries;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // start-end perms offset dev inode path
        const QList<QByteArray> f = line.simplified().split(' ');
        // Keeps mappings backed by a file that still exists: anonymous memory has inode 0 and no
        // path, and a deleted file could not be opened next time.
        if (f.size() < 6 || !f[5].startsWith('/') || f[4] == "0" || line.endsWith("(deleted)"))
            continue;
        const QByteArray &path = f[5];
        if (path.startsWith("/dev/") || path.startsWith("/proc/"))
            continue;
        const QList<QByteArray> range = f[0].split('-');
        const uint64_t start = range.value(0).toULongLong(nullptr, 16);
        const uint64_t end = range.value(1).toULongLong(nullptr, 16);
        const uint64_t fileOffset = f[2].toULongLong(nullptr, 16);
        if (end <= start)
            continue;
        const size_t pages = size_t((end - start) / page);
        entries.resize(pages);
        // pagemap holds one 8-byte entry per virtual page. With 4096-byte pages, a mapping at
        // 0x7000 starts at entry 7, byte 56. A short read is fine, since the loop below counts
        // only the bytes received.
        const ssize_t got = ::pread(pagemap, entries.data(), pages * sizeof(uint64_t), off_t(start / page * sizeof(uint64_t)));
        if (got <= 0)
            continue;
        auto &list = touched[path];
        if (list.empty())
            order.push_back(path);
        // Turns a place in the mapping into a page of the file: with file offset 0x3000 and
        // 4096-byte pages, i = 2 is file page 5.
        for (size_t i = 0; i < size_t(got) / sizeof(uint64_t); ++i) {
            // bit 63: present in this process's page table
            if (entries[i] >> 63)
                list.push_back(fileOffset / page + i);
        }
    }
    ::close(pagemap);

    QByteArray out;
    for (const QByteArray &path : order) {
        auto &pages = touched[path];
        if (pages.empty())
            continue;
        // Several mappings of one file can add pages out of order or twice; building runs in one
        // pass needs them ascending.
        std::sort(pages.begin(), pages.end());
        uint64_t first = pages.front(), last = pages.front();
        const auto flush = [&] {
            out += path + '\t' + QByteArray::number(qulonglong(first * page)) + '\t' +
                   QByteArray::number(qulonglong((last - first + 1) * page)) + '\n';
        };
        // Pages 10, 12 and 50: 12 joins the first run, 50 lies beyond 12 + 32 and starts another.
        // With 4096-byte pages the first run is written as offset 40960, length 12288.
        for (uint64_t p : pages) {
            if (p > last + kJoinGap) {
                flush();
                first = p;
            }
            last = std::max(last, p);
        }
        flush();
    }
    QDir().mkpath(QFileInfo(listPath()).absolutePath());
    // QSaveFile replaces the old list only on commit, so a write cut short leaves the previous one
    // in place.
    QSaveFile file(listPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(out);
        file.commit();
    }
}

} // namespace StartFiles

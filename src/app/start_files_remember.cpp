#include "start/start_files.h"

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
#include <unistd.h>
#include <vector>

namespace StartFiles {

namespace {
// Pages apart by less than this are read as one run. Only small holes: runs
// joined across 128 KB holes made a cold start 30 ms slower (measured), the
// start itself then reading 14 MB around its own faults.
constexpr uint64_t kJoinGap = 4;
// The loader reads every library's head with read(), which no page table
// shows: the first pages of each file are always listed.
constexpr uint64_t kHeadPages = 4;
} // namespace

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
        // start-end perms offset dev inode path (the path may hold spaces;
        // nothing before it holds a slash)
        const QList<QByteArray> f = line.simplified().split(' ');
        const qsizetype slash = line.indexOf('/');
        if (f.size() < 6 || slash < 0 || f[4] == "0" || line.endsWith("(deleted)"))
            continue;
        const QByteArray path = line.mid(slash);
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
        const ssize_t got = ::pread(pagemap, entries.data(), pages * sizeof(uint64_t), off_t(start / page * sizeof(uint64_t)));
        if (got <= 0)
            continue;
        auto &list = touched[path];
        if (list.empty()) {
            order.push_back(path);
            for (uint64_t p = 0; p < kHeadPages; ++p)
                list.push_back(p);
        }
        for (size_t i = 0; i < size_t(got) / sizeof(uint64_t); ++i) {
            // bit 63: present in this process's page table
            if (entries[i] >> 63)
                list.push_back(fileOffset / page + i);
        }
    }
    ::close(pagemap);

    // Each file's runs of pages, in file order.
    std::map<QByteArray, std::vector<std::pair<uint64_t, uint64_t>>> runs;
    for (const QByteArray &path : order) {
        auto &pages = touched[path];
        std::sort(pages.begin(), pages.end());
        auto &r = runs[path];
        for (uint64_t p : pages) {
            if (r.empty() || p > r.back().second + kJoinGap)
                r.push_back({p, p});
            r.back().second = std::max(r.back().second, p);
        }
    }
    // In the order the start needs them: the program's head (the kernel reads
    // it at exec), the libraries as the loader maps them (top down, so from
    // the highest address down), the rest of the program (its initialisers,
    // once the libraries are in), then what the start maps later: the
    // translations, the font caches and fonts.
    const QByteArray self = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    QByteArray out;
    const auto write = [&](const QByteArray &path, auto from, auto to) {
        for (auto it = from; it != to; ++it)
            out += path + '\t' + QByteArray::number(qulonglong(it->first * page)) + '\t' +
                   QByteArray::number(qulonglong((it->second - it->first + 1) * page)) + '\n';
    };
    const auto &selfRuns = runs[self];
    write(self, selfRuns.begin(), selfRuns.begin() + std::min<size_t>(1, selfRuns.size()));
    for (bool libraries : {true, false}) {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (*it != self && it->contains(".so") == libraries)
                write(*it, runs[*it].begin(), runs[*it].end());
        if (libraries && !selfRuns.empty())
            write(self, selfRuns.begin() + 1, selfRuns.end());
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(listPath()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(out);
        file.commit();
    }
}

} // namespace StartFiles

#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/helper/mosra_slices.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Work split into pieces over the caller's thread and the pool's.
class TestGridPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every item is worked on exactly once, in ranges inside the list,
    // whether the list runs alone, in one piece or in many.
    void everyItemOnce_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("minCount");
        QTest::addColumn<int>("piece");
        QTest::newRow("empty") << 0 << 1 << 4;
        QTest::newRow("one item") << 1 << 1 << 4;
        QTest::newRow("under the minimum") << 5000 << 5001 << 10;
        QTest::newRow("one whole piece") << 7 << 1 << 7;
        QTest::newRow("a piece and one item") << 8 << 1 << 7;
        QTest::newRow("many pieces, a short last") << 100003 << 1 << 1000;
        QTest::newRow("pieces of one") << 2000 << 1 << 1;
    }
    void everyItemOnce() {
        QFETCH(int, count);
        QFETCH(int, minCount);
        QFETCH(int, piece);
        std::vector<std::atomic<int>> seen(size_t(count) + 1);
        std::atomic<int> outside{0};
        mosraForPieces(count, minCount, piece, [&](qsizetype begin, qsizetype end) {
            if (begin < 0 || end > count || begin >= end)
                ++outside;
            for (qsizetype i = std::max<qsizetype>(begin, 0); i < std::min<qsizetype>(end, count); ++i)
                ++seen[size_t(i)];
        });
        QCOMPARE(outside.load(), 0);
        for (int i = 0; i < count; ++i)
            if (seen[size_t(i)] != 1)
                QFAIL(qPrintable(QStringLiteral("item %1 worked on %2 times").arg(i).arg(seen[size_t(i)].load())));
    }

    // With every pool thread busy the caller does every piece itself and
    // returns; the pool's tasks, let go afterwards, find nothing left to run.
    void aBusyPoolNeverHoldsTheCallerUp() {
        QThreadPool &pool = mosraPiecePool();
        // Pool threads to keep busy on any machine, one core too.
        const int kept = pool.maxThreadCount();
        pool.setMaxThreadCount(std::max(kept, 2));
        const auto restore = qScopeGuard([&pool, kept] { pool.setMaxThreadCount(kept); });
        QSemaphore hold, started;
        for (int t = 0; t < pool.maxThreadCount(); ++t)
            pool.start([&] {
                started.release();
                hold.acquire();
            });
        started.acquire(pool.maxThreadCount());

        std::atomic<int> items{0}, elsewhere{0};
        std::atomic<bool> returned{false};
        std::thread caller([&] {
            const auto self = std::this_thread::get_id();
            mosraForPieces(50000, 1, 100, [&](qsizetype begin, qsizetype end) {
                if (std::this_thread::get_id() != self)
                    ++elsewhere;
                items += int(end - begin);
            });
            returned = true;
        });
        const bool done = QTest::qWaitFor([&] { return returned.load(); }, kelvo::test::kPatienceMs);
        hold.release(pool.maxThreadCount());
        caller.join();
        QVERIFY2(done, "the caller waited for a pool thread that had not started");
        pool.waitForDone();
        QCOMPARE(items.load(), 50000);
        QCOMPARE(elsewhere.load(), 0);
    }
};

KELVO_TEST_CLASS(TestGridPieces);
#include "tst_grid_pieces.moc"

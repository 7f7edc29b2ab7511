#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <utility>

// The paging of a list that a model loads by hand: the next page, the last
// page and the running load. A refresh asked for during a load is not lost: it
// runs when that load ends, and the running load's reply, being for the query
// the refresh replaced, is dropped.
//
//     if (!paging.start(refresh)) return;
//     do {
//         const int stamp = paging.stamp();
//         … ask for paging.page …
//         if (paging.current(stamp) && ok) { take the rows; paging.took(rows); }
//     } while (paging.finish());   // true: page 1 again for the queued refresh
class PagedQuery {
public:
    int page = 1;
    int pageSize = 20;
    bool noMore = false;
    bool loading = false;

    // Whether a load starts now (a refresh starts again from page 1). During a
    // load a refresh is queued and nothing starts; a next page after the last
    // one, or during a load, starts nothing.
    bool start(bool refresh);
    // The stamp of the query now running; its reply counts only while current.
    int stamp() const { return generation_; }
    bool current(int stamp) const { return stamp == generation_; }
    // A current reply brought `rows` rows: on to the next page, the last one when short.
    void took(int rows);
    // The load has ended. True when a queued refresh must run now: the paging
    // is back at page 1 and still loading.
    bool finish();
    bool refreshQueued() const { return queued_; }

    // The loop above for a list of `Row`s, once start() said yes: onPage1()
    // before a first page, fetch(page, pageSize) for each page, take(rows) for
    // each current reply. False when `owner` went away meanwhile (then nothing
    // of it may be touched).
    template <class Row, class Page1, class Fetch, class Take>
    QCoro::Task<bool> run(QPointer<QObject> owner, Page1 onPage1, Fetch fetch, Take take) {
        do {
            if (page == 1)
                onPage1();
            const int mine = stamp();
            auto fetching = fetch(page, pageSize);
            QList<Row> got = co_await fetching;
            if (!owner)
                co_return false;
            if (!current(mine))
                continue;
            const int n = int(got.size());
            take(std::move(got));
            took(n);
        } while (finish());
        co_return true;
    }

private:
    int generation_ = 0;
    bool queued_ = false;
};

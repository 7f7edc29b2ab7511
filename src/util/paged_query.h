#pragma once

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

private:
    int generation_ = 0;
    bool queued_ = false;
};

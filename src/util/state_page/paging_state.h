#pragma once

#include <QtGlobal>
#include <optional>

// Paging kept by hand, for a list that is not a whole list screen (rows kept
// beside a chart, two lists on one page): the next page, the last-page flag and
// one load at a time. A reload asked for during a load runs after it, and the
// reply of a query left since (another tab, another filter) is dropped.
class PagingState {
public:
    struct Ticket {
        quint64 generation = 0;
        int page = 1;
        bool fresh = false; // page 1 of a reload: the rows start again
    };

    explicit PagingState(int pageSize = 20) : pageSize(pageSize) {}

    int pageSize;
    int page = 1;
    bool noMore = false;
    bool loading = false;

    // The load to start now, or none: one is running (a reload then waits for
    // it and the running one's reply is dropped) or, for a further page, the
    // last page has come.
    std::optional<Ticket> begin(bool refresh);
    // The reply of `ticket` with its number of rows (none: it failed). False
    // when the query changed since: the reply is to be dropped.
    bool finish(const Ticket &ticket, std::optional<int> rows);
    // Whether a reload was asked for during the load that just ended (asked once).
    bool takeQueuedReload();
    // The query changed: every reply on its way is dropped.
    void invalidate() { ++generation_; }

private:
    quint64 generation_ = 0;
    bool reloadQueued_ = false;
};

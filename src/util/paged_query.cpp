/*
 * Moves the paging state between loads: once start() returns true, later calls start nothing until
 * finish() returns false.
 */
#include "util/paged_query.h"

bool PagedQuery::start(bool refresh) {
    if (loading) {
        if (refresh) {
            queued_ = true;
            ++generation_;
        }
        return false;
    }
    if (!refresh && noMore)
        return false;
    if (refresh) {
        page = 1;
        noMore = false;
    }
    ++generation_;
    loading = true;
    return true;
}

void PagedQuery::took(int rows) {
    ++page;
    // With a pageSize of 20, 20 rows leave noMore false and 19 set it.
    noMore = rows < pageSize;
}

bool PagedQuery::finish() {
    if (queued_) {
        queued_ = false;
        page = 1;
        noMore = false;
        ++generation_;
        return true;
    }
    loading = false;
    return false;
}

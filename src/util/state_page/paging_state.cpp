/*
 * Allows one load at a time and compares generations to tell a current reply from a stale one; the
 * caller goes through begin, finish, then takeQueuedReload.
 */
#include "util/state_page/paging_state.h"

std::optional<PagingState::Ticket> PagingState::begin(bool refresh) {
    if (loading) {
        // The running load's rows would be thrown away by the reload: drop them now.
        if (refresh) {
            reloadQueued_ = true;
            ++generation_;
        }
        return std::nullopt;
    }
    if (refresh) {
        page = 1;
        noMore = false;
    } else if (noMore) {
        return std::nullopt;
    }
    loading = true;
    return Ticket{generation_, page, refresh};
}

bool PagingState::finish(const Ticket &ticket, std::optional<int> rows) {
    loading = false;
    if (ticket.generation != generation_)
        return false;
    // A failed load leaves page unchanged, so the next begin asks for it again.
    if (rows) {
        ++page;
        if (*rows < pageSize)
            noMore = true;
    }
    return true;
}

bool PagingState::takeQueuedReload() {
    const bool queued = reloadQueued_;
    reloadQueued_ = false;
    return queued;
}

/*
 * Maps a row number to what that row shows, and an element to its place in its group, asking only
 * whether neighbours share a key.
 */
#include "widgets/list/group_list_view.h"

GroupRows::Row GroupRows::at(int r, int n, const std::function<bool(int)> &sameGroup) {
    // Tested first: with n = 0, row 0 is the load-more row, not element 0.
    if (r == 2 * n)
        return {Kind::loadMore};
    if (r == 0)
        return {Kind::headerAndElement, 0};
    if (r % 2 == 1)
        return r == 1 ? Row{Kind::empty} : Row{Kind::element, r / 2};
    const int k = r / 2;
    return sameGroup(k) ? Row{Kind::separator, k} : Row{Kind::header, k};
}

GroupPosition GroupRows::position(int k, int n, const std::function<bool(int)> &sameGroup) {
    const bool prev = k >= 1 && sameGroup(k);
    const bool next = k + 1 < n && sameGroup(k + 1);
    if (prev && next)
        return GroupPosition::CENTER;
    if (prev)
        return GroupPosition::BOTTOM;
    if (next)
        return GroupPosition::TOP;
    return GroupPosition::ALL;
}

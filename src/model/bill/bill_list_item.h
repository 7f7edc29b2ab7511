#pragma once

#include <QList>

// One bill of a previous/next list: the bill centre and the reports pass such
// lists to the bill forms they open.
struct BillListItem {
    int id = 0;
    int typeId = 0;
    bool operator==(const BillListItem &) const = default;
};

using BillList = QList<BillListItem>;

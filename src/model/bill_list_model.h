#pragma once

#include <qcoro/qcorotask.h>

// Calls of the bill centre that the bill forms use too.
class BillListModel {
public:
    BillListModel() = delete;

    // Deletes a draft: "单据删除成功！" and true; a refusal is shown by the HTTP layer.
    static QCoro::Task<bool> deleteBill(int billId);
};

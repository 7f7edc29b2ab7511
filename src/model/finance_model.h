#pragma once

#include "entity/report/cash_total_entity.h"

#include <QDateTime>
#include <optional>
#include <qcoro/qcorotask.h>

// The finance reports' server calls.
class FinanceModel {
public:
    FinanceModel() = delete;

    // The money taken in and paid out from the start of `start`'s day to the
    // end of `end`'s day, over every shop, or none when the call failed.
    static QCoro::Task<std::optional<CashTotalData>> getCashTotal(QDateTime start, QDateTime end,
                                                                  std::optional<int> shopId = std::nullopt);
};

#pragma once

#include "entity/base/supplier_entity.h"
#include "entity/report/acnt_total_entity.h"
#include "util/life_token.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// One supplier's record as its page edits it: the texts as typed, the status
// and the account totals, and the save with its check.
class SupplierInfoModel {
public:
    QString nameCtrl;
    QString telCtrl;
    QString commentCtrl;
    QString debtCtrl = QStringLiteral("0.0"); // the opening payable
    QString discountCtrl; // in tenths: "9" is a rate of 0.9, "" none
    bool status = true;
    std::optional<AcntTotalData> acntTotal; // none for a new supplier

    // Takes the record's values, then loads its account totals.
    QCoro::Task<> loadSupplierInfo(std::optional<SupplierData> data);
    // The saved supplier; none when refused or failed (the values stay). A
    // save the service accepted without sending the record back gives what
    // was sent, without an id when the supplier is new.
    QCoro::Task<std::optional<SupplierData>> saveSupplierInfo(std::optional<int> id);

    // The body the save sends, keys in their order.
    nlohmann::ordered_json saveBody(std::optional<int> id) const;

    static constexpr double kMaxDebt = 999999999;

private:
    LifeToken life_;
};

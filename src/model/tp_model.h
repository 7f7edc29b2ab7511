#pragma once

#include "entity/base/tp_entity.h"
#include "entity/report/acnt_total_entity.h"
#include "entity/report/tp_acnt_bill_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// Trading partners (customers and suppliers together) and their accounts. Every
// call shows a refusal or a transport failure through the HTTP layer and then
// answers its empty result.
class TpModel {
public:
    TpModel() = delete;

    // One partner by id; none when the service knows none.
    static QCoro::Task<std::optional<TpData>> loadTp(int id);
    // A page of partners of the given kinds (1 customer, 0 supplier; empty: all).
    static QCoro::Task<QList<TpData>> loadPageList(int page, int pageSize, QString searchStr, QList<int> typeList);
    // The partner's bills open for settlement; cashOrPay 0 for a receipt, 1 for a payment.
    static QCoro::Task<QList<TpAcntBillData>> loadAccountBill(int tpId, int cashOrPay,
                                                              std::optional<QDateTime> endTime = {},
                                                              std::optional<QDateTime> startTime = {});
    static QCoro::Task<std::optional<AcntTotalData>> loadAccountTotal(int tpId);
    // Deletes partners of either kind; true when the service deleted them.
    static QCoro::Task<bool> deleteTp(QList<int> ids);
    // The existing customer with this telephone number, as the service sends it.
    static QCoro::Task<std::optional<nlohmann::ordered_json>> searchBindTp(QString tel);
    // The same search telling a failed call (answered false) from "no such customer".
    struct BindSearch {
        bool answered = false;
        std::optional<nlohmann::ordered_json> tp;
    };
    static QCoro::Task<BindSearch> findBindTp(QString tel);
};

#pragma once

#include "entity/base/owner_entity.h"
#include "entity/base/user_entity.h"
#include "entity/report/performance_entity.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct SaveOwnerArgs {
    QString tel;
    bool status = true;
};

// A full staff record as the record page sends it: every key, nulls included.
struct SaveUserArgs {
    std::optional<int> id;
    std::optional<int> shopId;
    QString name;
    QString code;
    QString tel;
    bool admin = false;
    bool login = false;
    bool viewCostPrice = true;
    bool modifySalePrice = true;
    bool modifyBill = true;
    bool viewOtherBill = true;
    QString moduleList;
    QString blockList;
    QString attrList;
    QString tpLabelList;
    QString whseList;
    QString shopList;
    std::optional<int> userId;
};

// The firm's staff: salesmen and operators. Every call yields a neutral
// result when it fails (the client has shown why).
class OwnerModel {
public:
    OwnerModel() = delete;

    // Every staff member; empty when the call fails.
    static QCoro::Task<QList<OwnerData>> loadList();
    // The staff members with a user account.
    static QCoro::Task<QList<UserData>> loadUserList();
    // A salesman made on the spot; none with an empty name or when the call fails.
    static QCoro::Task<std::optional<OwnerData>> saveOwnerInfo(QString name, SaveOwnerArgs args = {});
    static QCoro::Task<bool> saveUserInfo(SaveUserArgs args);
    static QCoro::Task<bool> deleteData(int id);
    // Sorted by the figure `desc` names, largest first; `ascending` sends it as "asc" instead.
    static QCoro::Task<QList<PerformanceData>> performanceList(std::optional<QDateTime> start,
                                                               std::optional<QDateTime> end, QString desc,
                                                               bool ascending = false);

    // The body saveUserInfo sends.
    static nlohmann::ordered_json userBody(const SaveUserArgs &args);
};

#pragma once

#include "entity/base/customer_label_entity.h"
#include "entity/base/id_entity.h"
#include "entity/base/label_group_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// Customer labels (grouped by their type_name) and a customer's mall points.
// A refusal or a failed call is shown by the HTTP layer and answers the empty result.
class CustLabelModel {
public:
    CustLabelModel() = delete;

    static QCoro::Task<QList<LabelGroupData>> loadLabelGroupList();
    static QCoro::Task<QList<CustomerLabelData>> loadCustLabel(int tpId);
    // Creates a label in the group (no id) or renames it; the whole reply, none on failure.
    static QCoro::Task<std::optional<IdEntity>> postLabel(QString name, QString typeName, std::optional<int> id = {});
    static QCoro::Task<bool> deleteLabel(int id);
    static QCoro::Task<int> getPoints(int tpId);
};

#pragma once

#include "entity/base/customer_address_entity.h"
#include "entity/base/customer_entity.h"
#include "entity/base/customer_label_entity.h"
#include "entity/base/price_level_entity.h"
#include "entity/report/acnt_total_entity.h"
#include "util/life_token.h"
#include "util/media.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// One customer's record as its page edits it: the texts as typed, the picture,
// labels, addresses, points and account totals, and the save with its checks.
class CustInfoModel {
public:
    CustInfoModel();

    QString nameCtrl;
    QString telCtrl;
    QString debtCtrl = QStringLiteral("0.0");
    QString discountCtrl; // in tenths: "8" is a rate of 0.8, "" none
    QString commentCtrl;
    QString birthday; // "yyyy-MM-dd" or ""
    bool status = true;
    ImgData img;
    QList<CustomerLabelData> labelList;
    QList<CustomerAddressData> addrList;
    int points = 0;
    std::optional<AcntTotalData> acntTotal;
    bool sys = false;
    std::optional<int> ownerId;
    QString ownerName;
    // None only while the firm's levels are not loaded.
    std::optional<PriceLevelData> priceLevel;

    // Labels, addresses and totals are still on their way: a save now would
    // send what is not yet known.
    bool loading() const { return loading_; }

    static QCoro::Task<std::optional<CustomerData>> loadCustomerInfo(int id);
    // Takes the record's own values (its labels and addresses too, when it
    // carries them), then loads the rest from the service.
    QCoro::Task<> copyCustomerInfo(std::optional<CustomerData> data);
    // The saved customer; none when refused, abandoned or failed (the values stay).
    QCoro::Task<std::optional<CustomerData>> saveCustomerInfo(std::optional<int> id);

    // The body the save sends, keys in their order.
    nlohmann::ordered_json saveBody(std::optional<int> id) const;

private:
    QCoro::Task<std::optional<QString>> checkDuplicate(std::optional<int> id);
    bool loading_ = false;
    LifeToken life_; // a load whose page closed meanwhile writes nowhere
};

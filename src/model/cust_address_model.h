#pragma once

#include "entity/base/customer_address_entity.h"
#include "entity/other/analysis_address_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// A customer's delivery addresses on the service, and the service's reading of
// a pasted address text.
class CustAddressModel {
public:
    CustAddressModel() = delete;

    // Every address of the customer (all addresses without one); empty on failure.
    static QCoro::Task<QList<CustomerAddressData>> loadAddressList(std::optional<int> tpId);
    // Creates (id absent) or updates the address; the address's id, none on failure.
    static QCoro::Task<std::optional<int>> postAddress(CustomerAddressData address);
    static QCoro::Task<bool> delAddress(int addressId);
    // A refusal shows as a 2.5 s toast instead of the HTTP layer's own.
    static QCoro::Task<std::optional<AnalysisAddressData>> analysisAddress(QString text);
};

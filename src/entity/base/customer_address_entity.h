#pragma once

#include "json/record.h"

// The keys of a customer's address, shared with the addresses inside a customer.
#define KELVO_CUSTOMER_ADDRESS_KEYS                                                                              \
    (address, "address"), (defAddress, "def_address"), (firmId, "firm_id"), (id, "id"), (linkman, "linkman"), \
        (shopName, "shop_name"), (tel, "tel"), (tpId, "tp_id")

// One delivery address of a customer.
struct CustomerAddressData {
    Opt<QString> address;
    Opt<bool> defAddress;
    Opt<int> firmId;
    Opt<int> id;
    Opt<QString> linkman;
    Opt<QString> shopName;
    Opt<QString> tel;
    Opt<int> tpId;
    KELVO_FIELDS(CustomerAddressData, KELVO_CUSTOMER_ADDRESS_KEYS)
};

// The reply of base/customer/address.
struct CustomerAddressEntity {
    Opt<QList<CustomerAddressData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerAddressEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

#pragma once

#include "entity/base/customer_address_entity.h"
#include "entity/base/label_group_entity.h"

// An address inside a customer: the members and keys of a customer address.
struct CustomerDataAddr : CustomerAddressData {
    KELVO_FIELDS(CustomerDataAddr, KELVO_CUSTOMER_ADDRESS_KEYS)
};

// A label inside a customer: the members and keys of a group's label.
struct CustomerDataLabel : LabelGroupDataLabelList {
    KELVO_FIELDS(CustomerDataLabel, KELVO_CUSTOMER_LABEL_KEYS)
};

// One customer with its addresses and labels.
struct CustomerData {
    Opt<QString> birthday;
    Opt<QString> comment;
    Opt<QString> createTime;
    Opt<double> debt;
    Opt<double> discount; // a fraction, 1 meaning none
    Opt<int> id;
    Opt<QString> img;
    Opt<int> levelId;
    Opt<QString> levelName;
    Opt<QString> name;
    Opt<int> ownerId;
    Opt<QString> ownerName;
    bool select = false;
    Opt<QString> sortData;
    Opt<double> iniDebt;
    Opt<int> status;
    bool sys = false;
    Opt<QString> tel;
    Opt<int> type;
    Opt<QList<CustomerDataAddr>> addr;
    Opt<QList<CustomerDataLabel>> label;
    KELVO_FIELDS(CustomerData, (birthday, "birthday"), (comment, "comment"), (createTime, "create_time"),
                 (debt, "debt"), (discount, "discount"), (id, "id"), (img, "img"), (levelId, "level_id"),
                 (levelName, "level_name"), (name, "name"), (ownerId, "owner_id"), (ownerName, "owner_name"),
                 (select, "select"), (sortData, "sort_data"), (iniDebt, "ini_debt"), (status, "status"),
                 (sys, "sys"), (tel, "tel"), (type, "type"), (addr, "addr"), (label, "label"))
};

// The reply of base/customer/list.
struct CustomerEntity {
    Opt<QList<CustomerData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

/*
 * Maps the home page's birthday block between JSON and customer records.
 */
#pragma once

#include "json/record.h"

// One customer whose birthday is near.
struct CustomerBirthdayData {
    // Held as text, not as a date type, so parse it before doing date arithmetic.
    Opt<QString> birthday;
    Opt<int> id;
    Opt<QString> img;
    Opt<QString> name;
    Opt<QString> tel;
    KELVO_FIELDS(CustomerBirthdayData, (birthday, "birthday"), (id, "id"), (img, "img"), (name, "name"), (tel, "tel"))
};

// Reply of "home/block/customer_birthday".
struct CustomerBirthdayEntity {
    Opt<QList<CustomerBirthdayData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(CustomerBirthdayEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

/*
 * Describes the firm's delivery entries and the envelope that lists them.
 */
#pragma once

#include "json/record.h"

// A named, ordered list entry of the firm.
struct DeliveryData {
    Opt<int> firmId;
    Opt<int> id;
    Opt<QString> name;
    Opt<int> sortId;
    Opt<QString> spell;
    KELVO_FIELDS(DeliveryData, (firmId, "firm_id"), (id, "id"), (name, "name"), (sortId, "sort_id"), (spell, "spell"))
};

struct DeliveryEntity {
    // An absent list stays distinct from an empty one, so test it before reading.
    Opt<QList<DeliveryData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(DeliveryEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

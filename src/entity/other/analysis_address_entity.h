#pragma once

#include "json/record.h"

// A delivery address recognised in pasted text; "address" holds
// comma-separated parts of the form name=value.
struct AnalysisAddressData {
    Opt<QString> address;
    Opt<QList<QString>> names;
    Opt<QList<QString>> tels;
    KELVO_FIELDS(AnalysisAddressData, (address, "address"), (names, "names"), (tels, "tels"))
};

// Reply of "base/cloud/address".
struct AnalysisAddressEntity {
    Opt<AnalysisAddressData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(AnalysisAddressEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

#pragma once

#include "json/record.h"

// One tracking step of a parcel.
struct LogisticsDataList {
    Opt<QString> status;
    Opt<QString> time;
    KELVO_FIELDS(LogisticsDataList, (status, "status"), (time, "time"))
};

// The tracking result of one parcel, texts as the tracking service sends them.
struct LogisticsData {
    Opt<QString> courier;
    Opt<QString> courierPhone;
    Opt<QString> deliverystatus; // "0" to "6"
    Opt<QString> expName;
    Opt<QString> expPhone;
    Opt<QString> expSite;
    Opt<QString> issign;
    QList<LogisticsDataList> list;
    Opt<QString> logo;
    Opt<QString> number;
    Opt<QString> takeTime;
    Opt<QString> type;
    Opt<QString> updateTime;
    KELVO_FIELDS(LogisticsData, (courier, "courier"), (courierPhone, "courierPhone"),
                 (deliverystatus, "deliverystatus"), (expName, "expName"), (expPhone, "expPhone"),
                 (expSite, "expSite"), (issign, "issign"), (list, "list"), (logo, "logo"), (number, "number"),
                 (takeTime, "takeTime"), (type, "type"), (updateTime, "updateTime"))
};

// Reply of "base/cloud/logistics".
struct LogisticsEntity {
    Opt<LogisticsData> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(LogisticsEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

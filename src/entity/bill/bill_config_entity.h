#pragma once

#include "json/record.h"

class QDate;

// The firm's configuration of one bill type: names, action captions, status
// stamps and numbering rule.
struct BillConfigData {
    Opt<QString> className;
    Opt<int> firmId;
    Opt<QList<int>> icons;
    Opt<int> maxNumber;
    Opt<QString> prefix;
    Opt<QString> shortName;
    Opt<QString> statusName;
    Opt<int> typeId;
    Opt<QString> typeName;

    // Caption of the action that brings a bill into `status`: that item of
    // `status_name` split at ","; "" when there is none.
    QString statusCaption(int status) const;
    // The stamp glyph of a bill in `status`; absent when `icons` has none for it.
    Opt<int> statusIcon(int status) const;
    // The number the next bill gets on `day`: prefix, "MMdd", running number
    // padded to five digits (XS + 4 March + 12 = XS030400012).
    QString codePreview(const QDate &day) const;

    KELVO_FIELDS(BillConfigData, (className, "class_name"), (firmId, "firm_id"), (icons, "icons"),
                 (maxNumber, "max_number"), (prefix, "prefix"), (shortName, "short_name"),
                 (statusName, "status_name"), (typeId, "type_id"), (typeName, "type_name"))
};

// The envelope of other/config/bill: one record per bill type.
struct BillConfigEntity {
    Opt<QList<BillConfigData>> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BillConfigEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

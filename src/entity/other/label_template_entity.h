#pragma once

#include "json/record.h"

// One element of a label; sizes and positions in millimetres.
struct LabelTemplateDataFields {
    Opt<QString> entity; // the goods value a field element shows
    Opt<QString> exValue; // attribute type id of an "attr" field
    QString fieldTitle;
    double height = 0.0;
    Opt<qint64> id;
    Opt<qint64> templateId;
    QString title;
    Opt<QString> type; // "text", "field", "barcode", "qrcode" or "image"
    QString value;
    double width = 0.0;
    qint64 x = 0;
    qint64 y = 0;
    qint64 align = 0;        // 0 left, 1 centred, 2 right
    qint64 spaceBetween = 0; // 1: as wide as the label
    Opt<double> labelWidth;  // measured by the designer's view
    Json imageBytes;         // bytes of a picture picked in the designer
    KELVO_FIELDS(LabelTemplateDataFields, (entity, "entity"), (exValue, "ex_value"), (fieldTitle, "field_title"),
                 (height, "height"), (id, "id"), (templateId, "template_id"), (title, "title"), (type, "type"),
                 (value, "value"), (width, "width"), (x, "x"), (y, "y"), (align, "align"),
                 (spaceBetween, "space_between"), (labelWidth, "labelWidth"), (imageBytes, "imageBytes"))
};

// One label template.
struct LabelTemplateData {
    QList<LabelTemplateDataFields> fields;
    qint64 gap = 0;
    qint64 height = 0;
    qint64 width = 0;
    Opt<qint64> id;
    QString name;
    KELVO_FIELDS(LabelTemplateData, (fields, "fields"), (gap, "gap"), (height, "height"), (width, "width"),
                 (id, "id"), (name, "name"))

    // The body of the template save: the template as toJson writes it, without
    // the designer's picture bytes, which stay on this machine (the save has
    // uploaded each picture and put its object name in "value").
    Json toSaveJson() const;
};

// Reply of "other/template/label/list".
struct LabelTemplateEntity {
    Opt<QList<LabelTemplateData>> data;
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(LabelTemplateEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

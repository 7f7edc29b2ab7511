#pragma once

#include "json/record.h"

// One cell of a print template row. The layout writes "value" and "count"
// into the template's own cells at every layout.
struct PrtTemplateDataRowField {
    Opt<qint64> align; // 0 left, 1 centred, 2 right
    Opt<qint64> colOrder;
    Opt<qint64> count;
    Opt<QString> entity;
    Opt<QString> exValue;
    Opt<qint64> fieldId;
    Opt<qint64> firmId;
    Opt<qint64> flexValue;
    Opt<qint64> height; // 0 normal, 1 double
    Opt<qint64> id;
    Opt<QString> key;
    Opt<QString> pivotKey;
    Opt<qint64> rowOrder;
    Opt<QString> style;
    Opt<QString> subEntity;
    Opt<bool> tabField;
    Opt<qint64> templateId;
    Opt<QString> title;
    Opt<QString> type; // "text", "field" or "image"
    Opt<QString> typeName;
    KELVO_REQ(QString, value);
    Opt<qint64> weight; // 1 bold
    Opt<qint64> width;  // 0 normal, 1 double
    Opt<qint64> wrap;   // 0 wrap, 1 cut, 2 expand, 3 bottom
    KELVO_FIELDS(PrtTemplateDataRowField, (align, "align"), (colOrder, "col_order"), (count, "count"),
                 (entity, "entity"), (exValue, "ex_value"), (fieldId, "field_id"), (firmId, "firm_id"),
                 (flexValue, "flex_value"), (height, "height"), (id, "id"), (key, "key"), (pivotKey, "pivot_key"),
                 (rowOrder, "row_order"), (style, "style"), (subEntity, "sub_entity"), (tabField, "tab_field"),
                 (templateId, "template_id"), (title, "title"), (type, "type"), (typeName, "type_name"),
                 (value, "value"), (weight, "weight"), (width, "width"), (wrap, "wrap"))
};

// One row of a print template: text, image or table.
struct PrtTemplateDataRow {
    QList<PrtTemplateDataRowField> field;
    Opt<qint64> firmId;
    KELVO_REQ(qint64, firstRowHeight); // table title line: 0 normal, 1 double
    Opt<qint64> id;
    Opt<QString> rowImage;
    Opt<qint64> rowOrder;
    Opt<bool> rowTableHideTitle;
    Opt<qint64> rowTableStyle; // 0 one line per goods, 1 per spec, 2 goods then its specs
    Opt<QString> rowType;      // "text", "image" or "table"
    Opt<qint64> templateId;
    qint64 rowTableBorder = 0; // 0 none, 1 line, 2 head, 3 full
    Opt<PrtTemplateDataRowField> selectField; // the cell selected in the editor
    KELVO_FIELDS(PrtTemplateDataRow, (field, "field"), (firmId, "firm_id"), (firstRowHeight, "first_row_height"),
                 (id, "id"), (rowImage, "row_image"), (rowOrder, "row_order"),
                 (rowTableHideTitle, "row_table_hide_title"), (rowTableStyle, "row_table_style"),
                 (rowType, "row_type"), (templateId, "template_id"), (rowTableBorder, "row_table_border"),
                 (selectField, "selectField"))
};

// One bill print template; "bill_type_id" holds the bill types it serves
// joined with ",".
struct PrtTemplateData {
    QString billTypeId;
    Opt<QString> comment;
    Opt<qint64> firmId;
    Opt<qint64> id; // absent until first saved
    Opt<QString> name;
    Opt<qint64> pageDiv;
    Opt<qint64> pageWidth;
    Opt<qint64> printType;
    QList<PrtTemplateDataRow> row;
    Opt<qint64> sortId;
    Opt<qint64> pageType;
    KELVO_FIELDS(PrtTemplateData, (billTypeId, "bill_type_id"), (comment, "comment"), (firmId, "firm_id"),
                 (id, "id"), (name, "name"), (pageDiv, "page_div"), (pageWidth, "page_width"),
                 (printType, "print_type"), (row, "row"), (sortId, "sort_id"), (pageType, "page_type"))
};

// Reply of "other/template/prt/detail".
struct PrtTemplateEntity {
    KELVO_REQ(PrtTemplateData, data);
    Opt<QString> msg;
    Opt<qint64> retCode;
    KELVO_FIELDS(PrtTemplateEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

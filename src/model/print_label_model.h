#pragma once

#include "entity/bill/bill_goods_attr_entity.h"
#include "entity/other/label_template_entity.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class CartGoods;

// The font size of label texts in points, one value for the run; the label
// print form changes it. 7 is about the designer's 2.5 mm letters.
inline double labelFontSize = 7;

// One label variant of one goods and its copies.
struct LabelGoods {
    qint64 id = 0; // the goods (its labels share it)
    QString name;
    QString code;
    std::optional<QString> photo;
    QList<BillGoodsAttrData> attr;
    QString unitName;
    std::optional<QString> barcode;
    std::optional<QString> batchCode;
    std::optional<QString> prodDate; // "yyyy-MM-dd"
    std::optional<qint64> expDays;
    std::optional<QString> expDate; // "yyyy-MM-dd" or ""
    std::optional<QString> comment;
    QString specName;
    QString colorName;
    QString sizeName;
    double price = 0;
    double cartPrice = 0;
    qint64 qty = 0; // copies
    // The template's elements filled for this label.
    QList<LabelTemplateDataFields> fields;

    // The 18 values by key: what "field" elements read.
    nlohmann::ordered_json toJson() const;
};

using LabelGoodsPtr = std::shared_ptr<LabelGoods>;
// Picture bytes by object name.
using LabelImageCache = QHash<QString, QByteArray>;

class PrintLabelModel {
public:
    PrintLabelModel() = delete;

    static const QString kTemplateKey; // "LabelTemplateId"

    // The stored template, else the firm's first; none after a toast.
    static QCoro::Task<std::optional<LabelTemplateData>> loadTemplate();
    // Fills every label's fields from the template and loads its pictures into the cache.
    static QCoro::Task<> buildPrintData(LabelImageCache *imageCache, QList<LabelGoodsPtr> labels,
                                        LabelTemplateData labelTemplate);
    // One label per spec, colour and size of a goods, one copy each; none when it cannot be loaded.
    static QCoro::Task<QList<LabelGoodsPtr>> buildGoodsLabel(int goodsId);
    // The labels of several goods in their order; a goods that cannot be loaded gives none.
    static QCoro::Task<QList<LabelGoodsPtr>> buildGoodsLabels(QList<int> goodsIds);
    // One label per SKU line or batch, as many copies as it holds (cut to whole numbers).
    static QCoro::Task<QList<LabelGoodsPtr>> buildGoodsLabelList(QList<std::shared_ptr<CartGoods>> lines);

    // The value an element of a label shows (the rules of buildPrintData).
    static QString fieldValue(const LabelGoods &label, const LabelTemplateDataFields &element);
    // Fills one label's fields; no pictures are loaded.
    static void fillLabel(LabelGoods &label, const LabelTemplateData &labelTemplate);
};

#pragma once

#include "util/media.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

struct BillGoodsData;
struct GoodsListData;
class ItemEditor;
class SaveAndCancel;
class SelectImage;
class TextController;

// What the form hands back on "保存".
struct BarcodeGoodsInput {
    QString code;
    QString barcode;
    QString name;
    QString cost; // always empty outside the sales bills
    QString price;
    ImgData picture;
};

// The quick goods form of a scanned barcode, filled from the cloud catalogue.
// The cost price is asked only on sales bills.
class BarcodeGoodsForm : public QWidget {
    Q_OBJECT
public:
    BarcodeGoodsForm(const GoodsListData &cloud, int billTypeId, QWidget *parent = nullptr);

    // Sale, sale return and sale order: the bills whose form asks the cost.
    static bool isSaleType(int billTypeId);

    SelectImage *picture() const { return picture_; }
    ItemEditor *codeEditor() const { return codeEditor_; }
    ItemEditor *barcodeEditor() const { return barcodeEditor_; }
    ItemEditor *nameEditor() const { return nameEditor_; }
    ItemEditor *costEditor() const { return costEditor_; } // none outside the sales bills
    ItemEditor *priceEditor() const { return priceEditor_; }
    SaveAndCancel *buttons() const { return buttons_; }
    BarcodeGoodsInput input() const;

private:
    void save();

    ImgData image_;
    TextController *code_;
    TextController *barcode_;
    TextController *name_;
    TextController *cost_;
    TextController *price_;
    SelectImage *picture_ = nullptr;
    ItemEditor *codeEditor_ = nullptr;
    ItemEditor *barcodeEditor_ = nullptr;
    ItemEditor *nameEditor_ = nullptr;
    ItemEditor *costEditor_ = nullptr;
    ItemEditor *priceEditor_ = nullptr;
    SaveAndCancel *buttons_ = nullptr;
};

// A scanned barcode that no goods of the firm has: offers to create the goods
// from the cloud catalogue with the typed prices. The new goods as offered to
// a bill; none when the catalogue does not know the barcode, the firm lacks
// its default unit or goods class, the user gave up, or the service refused.
// `priceLevelId`: the level of the bill's partner, none without one.
QCoro::Task<std::optional<BillGoodsData>> appendBarcodeGoodsDialog(QString barcode, int billTypeId,
                                                                   std::optional<int> priceLevelId);

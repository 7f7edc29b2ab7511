#pragma once

#include <QMap>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class ItemEditor;
class SaveAndCancel;
class SuperRichText;

// The whole-bill discount of a goods bill: the rate typed in tenths ("8" is
// 80 %) and a reduction on top, with the amount after both shown as typed.
// It changes nothing in the bill.
class DiscountDialog : public QWidget {
    Q_OBJECT
public:
    explicit DiscountDialog(const BM &bill, QWidget *parent = nullptr);

    double rate() const { return rate_; }
    double reduction() const { return reduction_; }
    // BM.sumTotal × rate − reduction, exact in decimals before rounding.
    double preview() const;

    ItemEditor *rateEditor() const { return rateEditor_; }
    ItemEditor *reductionEditor() const { return reductionEditor_; }
    SuperRichText *beforeText() const { return before_; }
    SuperRichText *previewText() const { return preview_; }
    SaveAndCancel *buttons() const { return buttons_; }

private:
    void refresh();

    double sumTotal_;
    double rate_;
    double reduction_;
    ItemEditor *rateEditor_;
    ItemEditor *reductionEditor_;
    SuperRichText *before_;
    SuperRichText *preview_;
    SaveAndCancel *buttons_;
};

// On "保存" {"discount": rate as a fraction, "round": reduction}; none after
// "放弃" or any other close.
QCoro::Task<std::optional<QMap<QString, double>>> showDiscountDialog(const BM &bill);

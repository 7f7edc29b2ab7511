#pragma once

#include "entity/other/label_template_entity.h"
#include "model/print_label_model.h"
#include "util/print_utils.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class SuperRichText;

// The phone layout's goods label printing ("货品标签打印"): the template, the
// counts, a card per label copy, printed on a Bluetooth label printer.
class PrintLabelPage : public QWidget {
    Q_OBJECT
public:
    explicit PrintLabelPage(QList<LabelGoodsPtr> labelList, QWidget *parent = nullptr);
    ~PrintLabelPage() override;
    // The labels of one goods, one per spec, colour and size, on this page.
    static QCoro::Task<> openForGoods(int goodsId);

    QList<LabelGoodsPtr> labelList;
    LabelTemplateData template_;
    QSet<qint64> goodsIds;
    double scale = 3;
    double labelCount = 0;
    int connectTries = 0;
    LabelImageCache imageCache;

    QCoro::Task<> loadTemplate();
    void buildPreviewData();
    QCoro::Task<> connectPrint();
    QCoro::Task<> goSearchPrint();
    QCoro::Task<> printFailDialog();
    QCoro::Task<> printBill();
    QCoro::Task<> printLabel();
    // The label lines of the labels under a template (x of centred texts is
    // written back into their elements).
    static QList<PrinterLine> labelLines(QList<LabelGoodsPtr> &labels, const LabelTemplateData &t, double scale,
                                         const LabelImageCache &images);

    QWidget *printButton() const { return printButton_; }
    QList<QWidget *> cards() const;
    QString countText() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void redraw();
    QCoro::Task<> chooseTemplate();
    QCoro::Task<> changeCopies();
    QCoro::Task<> editTemplate();

    QVBoxLayout *cards_ = nullptr;
    QWidget *column_ = nullptr;
    QWidget *columnBox_ = nullptr;
    SuperRichText *name_ = nullptr;
    SuperRichText *size_ = nullptr;
    SuperRichText *count_ = nullptr;
    SuperRichText *caption_ = nullptr;
    SuperRichText *caption_v_ = nullptr; // the vertical hint at the left
    QWidget *printButton_ = nullptr;
    bool started_ = false;
};

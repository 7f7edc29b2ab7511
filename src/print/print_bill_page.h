#pragma once

#include "entity/other/batch_print_bill_entity.h"
#include "entity/other/prt_template_entity.h"
#include "entity/other/template_list_entity.h"
#include "model/print/print_row.h"
#include "util/print_utils.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class BillListModel;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class SuperRichText;
class ExIconButton;
class LinePainterView;
class PrintPreviewPad;

// What the phone print pages share: the printer caption and the round print
// button, both redrawn from BluePrint's flags, and the dialog for a printer
// that does not connect.
namespace blue_print_page {
// "正在\n连接...", "立即\n打印" or "选择\n打印机".
QString printButtonText();
// The caption above "切换打印机": "正在连接" or the printer's name.
QString printerCaption();
// The dialog that a tap outside does not close; true: "扫描新的打印机".
QCoro::Task<bool> askPrinterFailed(QString text);
// Opens the scan page; the printer it closes with, stored under `key`.
QCoro::Task<std::optional<PrinterDevice>> choosePrinter(QString key);
// The bar of a print page: the title in the middle and, at the right, the
// caption (its view in `caption`) above "切换打印机", which runs `onSwitch`.
QWidget *printerBar(const QString &title, std::function<void()> onSwitch, SuperRichText **caption);
// The round print button.
QWidget *printButton(std::function<void()> onPressed, QWidget *parent);
void refreshPrintButton(QWidget *button);
} // namespace blue_print_page

// The phone layout's bill print preview ("打印预览"): the bill in BM::inst(),
// or with a list model the list's ticked bills five at a time, laid out by
// the bill type's templates, printed on a Bluetooth receipt printer.
class PrintBillPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBatchPage = 5;
    static constexpr int kMaxRows = 500;

    explicit PrintBillPage(BillListModel *listModel = nullptr, QWidget *parent = nullptr);
    ~PrintBillPage() override;

    BillListModel *listModel;
    QList<TemplateListData> templateList;
    std::optional<PrtTemplateData> template_;
    int tabIndex = 0;
    int pageIndex = 1;
    bool noMore = false;
    bool isLoading = false;
    QList<BatchPrintBillData> billList;
    // One per entry of billList: that bill's sheet, null while it has no rows.
    QList<QPointer<QWidget>> captureKeys;
    int connectTries = 0;
    // The preview's zoom, changed with two fingers.
    double zoom = 1;
    static constexpr double kMinZoom = 0.8;
    static constexpr double kMaxZoom = 2.5;

    QCoro::Task<> loadData();
    QCoro::Task<> loadTemplateList();
    QCoro::Task<> _refreshTemplateDetail(int index);
    QCoro::Task<> loadPrintData(bool reset);
    QCoro::Task<> connectPrint();
    QCoro::Task<> printBill();
    QCoro::Task<> goSearchPrint();
    QCoro::Task<> printFailDialog();
    QCoro::Task<> printData();
    // The receipt lines of one bill's laid-out rows, after the question on
    // more than 500 rows; nothing when it is refused.
    QCoro::Task<> _addBillPrintText(QList<PrinterLine> &lines, QList<PrintRowPtr> rows);
    static QList<PrinterLine> receiptLines(const QList<PrintRowPtr> &rows, double maxImageWidth);
    // The pictures of the lines' image rows from the object store, as the
    // printer takes them; one that cannot be had becomes a blank of the row's size.
    static QCoro::Task<> fetchRowPictures(QList<PrintRowPtr> rows, double maxImageWidth);
    QCoro::Task<> sharePrintImage();
    QCoro::Task<> showLongPressMenu();
    // The template editor for the current template, or with `blank` for a new one.
    QCoro::Task<> editTemplate(bool blank);
    void setZoom(double value);

    QScrollArea *preview() const { return scroll_; }
    // What the user taps, holds and pinches: the comment, the ruler and the bills.
    QWidget *previewPad() const;
    QWidget *addButton() const { return addTab_; }
    QWidget *shareButton() const { return share_; }
    QWidget *moreButton() const { return more_; }
    QWidget *ruler() const;
    QWidget *printButton() const { return printButton_; }
    QList<QWidget *> tabs() const { return tabs_; }
    QList<QWidget *> sheets() const;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void redraw();
    void rebuildTabs();
    void rebuildSheets();
    void rebuildRuler();
    QCoro::Task<> loadBatchPage();
    QCoro::Task<> layOutBill(const BatchPrintBillData &bill);
    void onScroll(int value);
    void placeFloating();
    QCoro::Task<> deleteFromMenu(qint64 templateId, QPointer<QWidget> sheet);
    QWidget *templateMenu(const PrtTemplateData &current);

    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *sheetsLayout_ = nullptr;
    QHBoxLayout *tabsLayout_ = nullptr;
    QList<QWidget *> tabs_;
    SuperRichText *loadingText_ = nullptr;
    SuperRichText *comment_ = nullptr;
    SuperRichText *footer_ = nullptr;
    SuperRichText *caption_ = nullptr;
    PrintPreviewPad *pad_ = nullptr;
    QWidget *rulerBox_ = nullptr;
    SuperRichText *rulerText_ = nullptr;
    QPointer<QWidget> addTab_;
    QWidget *share_ = nullptr;
    QWidget *more_ = nullptr;
    QWidget *printButton_ = nullptr;
    QWidget *body_ = nullptr;
    bool started_ = false;
    bool resetPending_ = false; // a template switch while a page loads: reset once it ends
    int tabGeneration_ = 0;
};

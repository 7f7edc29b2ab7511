#pragma once

#include "model/print/print_page_type.h"
#include "model/print_label_model.h"
#include "print/desktop/print_document.h"
#include "print/desktop/printing_service.h"
#include "util/state_page/info_page_state.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <limits>
#include <optional>
#include <qcoro/qcorotask.h>

class DesktopOtherPrintSet;
class DesktopPrintButton;
class ExIconButton;
class PdfPreviewCustom;
class QStackedLayout;
class SelectDeskTopPrinter;
class SuperRichText;

// Goods labels previewed and printed through a label template: the template,
// the copies, printer and font on the left, one PDF page per copy on the right.
class PrintLabelForm : public WindowState {
    Q_OBJECT
public:
    // `labels` are the caller's: the copies picker changes them in place.
    explicit PrintLabelForm(QList<LabelGoodsPtr> labels, QWidget *parent = nullptr);
    ~PrintLabelForm() override;

    // Builds the labels of one goods or of bill lines, then opens the form
    // maximised; nothing opens when there is no label (the load has said why).
    static QCoro::Task<> openForGoods(int goodsId);
    static QCoro::Task<> openForGoods(QList<int> goodsIds);
    static QCoro::Task<> openForLines(QList<std::shared_ptr<CartGoods>> lines);
    static QCoro::Task<> open(QList<LabelGoodsPtr> labels);

    QCoro::Task<> loadTemplate();
    // The document of the labels; none without a template or without copies.
    std::optional<PrintDocument> _buildLabelPdf();
    void _refreshGoodsQty();

    // What the form shows, for tests and the screens around it.
    const QList<LabelGoodsPtr> &labels() const { return labels_; }
    const std::optional<LabelTemplateData> &currentTemplate() const { return template_; }
    const PageFormat &pageFormat() const { return pageFormat_; }
    const std::optional<QByteArray> &pdfBytes() const { return pdfBytes_; }
    int labelCount() const { return labelCount_; }
    int goodsCount() const { return int(goodsIds_.size()); }
    int buildCount() const { return buildCount_; }
    bool isBusy() const { return busy_ > 0; }
    ExIconButton *templateRow() const { return templateRow_; }
    ExIconButton *countRow() const { return countRow_; }
    SelectDeskTopPrinter *printerPanel() const { return printer_; }
    DesktopOtherPrintSet *otherPanel() const { return other_; }
    DesktopPrintButton *printButton() const { return printButton_; }
    PdfPreviewCustom *preview() const { return preview_; }
    QWidget *loadingView() const { return loading_; }
    static constexpr const char *kNoCopies = "没有需要打印的标签";

protected:
    QWidget *title() override;
    QWidget *body() override;
    void onWindowClose() override;

private:
    void redraw();
    void close();
    void rebuildPdf();
    QCoro::Task<std::optional<PrintDocument>> printDocument();
    QCoro::Task<> takeTemplate(LabelTemplateData t);
    QCoro::Task<> chooseTemplate();
    QCoro::Task<> editTemplate();
    QCoro::Task<> changeCopies();
    void choosePrinter(Printer p);
    QString fontFamily();
    const QHash<QString, QImage> &pictures();

    QList<LabelGoodsPtr> labels_;
    std::optional<LabelTemplateData> template_;
    PageFormat pageFormat_{226.7716535433071, std::numeric_limits<double>::infinity(), 14.173228346456694, 14.173228346456694, 14.173228346456694,
                           14.173228346456694};
    std::optional<Printer> printer_record_;
    int labelCount_ = 0;
    QSet<qint64> goodsIds_;
    QString fontPath_;
    std::optional<QByteArray> fontBytes_;
    LabelImageCache imageCache_;
    QHash<QString, QImage> decoded_; // each picture decoded once, drawn on every page
    std::optional<QByteArray> pdfBytes_;
    int buildCount_ = 0;
    int busy_ = 0;
    quint64 generation_ = 0;

    ExIconButton *templateRow_ = nullptr;
    SuperRichText *templateName_ = nullptr;
    SuperRichText *templateSize_ = nullptr;
    ExIconButton *countRow_ = nullptr;
    SuperRichText *countText_ = nullptr;
    SelectDeskTopPrinter *printer_ = nullptr;
    DesktopOtherPrintSet *other_ = nullptr;
    DesktopPrintButton *printButton_ = nullptr;
    QStackedLayout *right_ = nullptr;
    QWidget *loading_ = nullptr;
    SuperRichText *loadingText_ = nullptr;
    PdfPreviewCustom *preview_ = nullptr;
};

#pragma once

#include "print/desktop/printing_service.h"
#include "print/report/report_print_table.h"
#include "util/state_page/info_page_state.h"
#include "widgets/button/preset_buttons.h"

#include <QByteArray>
#include <QPointer>
#include <optional>

class DesktopOtherPrintSet;
class DesktopPrintButton;
class PdfPreviewCustom;
class QStackedLayout;
class SelectDeskTopPrinter;
class SelectPrintPaper;

// "打印预览" of a report or list: its grid's printable columns and rows as one
// table on as many pages as it takes, paper, printer and font on the left.
class PrintReportForm : public WindowState {
    Q_OBJECT
public:
    explicit PrintReportForm(PrintReportRequest request, QWidget *parent = nullptr);
    ~PrintReportForm() override;

    // The form every "打印" of a report opens.
    static void install();

    void _initTableList();
    void _loadData();
    QByteArray _generatePdf();

    const ReportTable &table() const { return table_; }
    const std::optional<QByteArray> &pdfBytes() const { return pdfBytes_; }
    int pageIndex() const { return pageIndex_; }
    PdfPreviewCustom *preview() const { return preview_; }
    SelectPrintPaper *paperPanel() const { return paper_; }
    DesktopOtherPrintSet *otherPanel() const { return other_; }
    DesktopPrintButton *printButton() const { return printButton_; }
    const std::optional<Printer> &printer() const { return printer_; }

    static constexpr const char *kPrinterKey = "desktopReportPrinter";

protected:
    QWidget *title() override;
    QWidget *body() override;
    void onWindowClose() override;

private:
    ReportPageArgs pageArgs() const;
    PrintDocument document();
    void redraw();
    void close();
    QCoro::Task<> editColumns();

    PrintReportRequest request_;
    QPointer<FormGridController> grid_;
    int pageIndex_ = 4; // the A4 single sheet
    std::optional<Printer> printer_;
    std::optional<QByteArray> pdfBytes_;
    std::optional<QByteArray> fontBytes_;
    ReportTable table_;
    QStackedLayout *right_ = nullptr;
    SelectPrintPaper *paper_ = nullptr;
    SelectDeskTopPrinter *printerPanel_ = nullptr;
    DesktopOtherPrintSet *other_ = nullptr;
    DesktopPrintButton *printButton_ = nullptr;
    PdfPreviewCustom *preview_ = nullptr;
};

#pragma once

#include "entity/other/prt_template_entity.h"
#include "entity/other/template_list_entity.h"
#include "print/desktop/print_document.h"
#include "print/desktop/printing_service.h"
#include "util/state_page/info_page_state.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class DesktopOtherPrintSet;
class DesktopPrintButton;
class ExIconButton;
class PdfPreviewCustom;
class QStackedLayout;
class QVBoxLayout;
class SelectDeskTopPrinter;
class SelectPrintPaper;

// One bill previewed and printed through one of its type's print templates:
// templates, paper, printer and font on the left, the bill's PDF on the right.
class PrintBillForm : public WindowState {
    Q_OBJECT
public:
    explicit PrintBillForm(BM *bill, QWidget *parent = nullptr);
    ~PrintBillForm() override;

    QCoro::Task<> loadTemplateList();
    QCoro::Task<> _refreshTemplateDetail(qint64 id);
    QCoro::Task<> _reBuildPreviewForm();
    // The bill's document with the chosen paper; none (after a toast) without a template.
    QCoro::Task<std::optional<PrintDocument>> _buildBillPdf();

    // What the form shows, for tests and the screens around it.
    const QList<TemplateListData> &templateList() const { return templateList_; }
    const std::optional<PrtTemplateData> &currentTemplate() const { return template_; }
    int pageIndex() const { return pageIndex_; }
    double previewScale() const { return previewScale_; }
    const std::optional<QByteArray> &pdfBytes() const { return pdfBytes_; }
    int buildCount() const { return buildCount_; }
    bool isBusy() const { return busy_ > 0; }
    QList<ExIconButton *> templateButtons() const { return templateButtons_; }
    ExIconButton *deleteButton() const { return delete_; }
    ExIconButton *newButton() const { return new_; }
    ExIconButton *editButton() const { return edit_; }
    SelectPrintPaper *paperPanel() const { return paper_; }
    SelectDeskTopPrinter *printerPanel() const { return printer_; }
    DesktopOtherPrintSet *otherPanel() const { return other_; }
    DesktopPrintButton *printButton() const { return printButton_; }
    PdfPreviewCustom *preview() const { return preview_; }
    QWidget *loadingView() const { return loading_; }

    // The paper kind's title of a template row; "" when it names none.
    static QString paperTitle(const std::optional<qint64> &pageType);

protected:
    QWidget *title() override;
    QWidget *body() override;
    void onWindowClose() override;

private:
    void redraw();
    void rebuildTemplateList();
    void close();
    void chooseTemplate(qint64 id);
    QCoro::Task<> deleteTemplate();
    QCoro::Task<> openEditor(bool blank);
    void layOut(); // the template made current and the bill laid out with it
    QCoro::Task<> buildAndShow();
    QCoro::Task<QHash<QString, QImage>> loadPictures();
    QString printTitle() const;

    QPointer<BM> bill_;
    double previewScale_ = 0.6;
    int pageIndex_ = 0;
    std::optional<Printer> printer;
    bool rebuilding_ = false;
    bool rebuildAgain_ = false;
    std::optional<QByteArray> pdfBytes_;
    QList<TemplateListData> templateList_;
    std::optional<PrtTemplateData> template_;
    QString fontPath_;
    std::optional<QByteArray> fontBytes_;
    quint64 generation_ = 0;
    QString warnedChoice_; // the paper and template already warned about
    int buildCount_ = 0;
    int busy_ = 0;

    QVBoxLayout *templateColumn_ = nullptr;
    QWidget *templateListBox_ = nullptr;
    QList<ExIconButton *> templateButtons_;
    ExIconButton *delete_ = nullptr;
    ExIconButton *new_ = nullptr;
    ExIconButton *edit_ = nullptr;
    SelectPrintPaper *paper_ = nullptr;
    SelectDeskTopPrinter *printer_ = nullptr;
    DesktopOtherPrintSet *other_ = nullptr;
    DesktopPrintButton *printButton_ = nullptr;
    QStackedLayout *right_ = nullptr;
    QWidget *loading_ = nullptr;
    PdfPreviewCustom *preview_ = nullptr;
};

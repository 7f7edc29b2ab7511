/*
 * Drives the goods list against the test host, presses its print button and waits for the finished
 * PDF. The result is checked twice: the PDF, read back as text page by page, must contain the
 * title, and the table held by the print form must give the codes row for row. The PDF is also
 * written to the gallery.
 */
#include "bill_form/bill_form_fixture.h"
#include "forms/base/goods/goods_list_form.h"
#include "print/print_report_form.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/pdf_read.h"
#include "support/test_registry.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/dialog/modal_route.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QTest>

using namespace billform;

// The goods list printed through its own "打印": the A4 pages of the whole
// list, codes and prices whole, written for people to look at.
class TestGoodsListPrintout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeListOnA4() {
        BillFormHost h;
        SpUtil::remove(QStringLiteral("goods_list_form"));
        auto *list = new GoodsListForm(0, h.win.get());
        list->resize(h.win->size());
        list->show();
        // Twenty codes are taken below, so the wait is for that many rows and not just for the
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(list->controller()->rows().size() >= 20, kelvo::test::kPatienceMs);
        QStringList codes;
        for (const MosraRowPtr &r : list->controller()->rows().mid(0, 20))
            codes << r->cell(QStringLiteral("code"))->value().toString();

        auto *print = list->findChild<PrintReportButton *>();
        QVERIFY(print);
        drive::press(print);
        PrintReportForm *form = nullptr;
        // Each poll looks the form up again, and pdfBytes is not called while it is still null.
        QTRY_VERIFY_WITH_TIMEOUT((form = ModalRoute::top() ? ModalRoute::top()->findChild<PrintReportForm *>() : nullptr)
                                     && form->pdfBytes(),
                                 kelvo::test::kPatienceMs);
        const QByteArray bytes = *form->pdfBytes();
        QFile out(gallery::dir(QStringLiteral("print")) + QStringLiteral("/goods_list.pdf"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QBuffer buffer;
        // QBuffer ignores setData once it is open, so the data goes in first.
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        QVERIFY(doc.pageCount() >= 1);
        QString text;
        for (int i = 0; i < doc.pageCount(); ++i)
            text += pdfReadable(doc.getAllText(i).text());
        QVERIFY(text.contains(pdfReadable(QStringLiteral("货品资料"))));
        // Every row of the list is in the printed table, its code whole.
        const ReportTable &table = form->table();
        // A missing heading gives -1, which is ruled out before codeAt is used as an index.
        const qsizetype codeAt = table.headers.indexOf(QStringLiteral("货号"));
        QVERIFY(codeAt >= 0);
        QVERIFY(table.rows.size() >= list->controller()->rows().size());
        for (qsizetype i = 0; i < codes.size(); ++i)
            QCOMPARE(table.rows[i].value(codeAt), codes[i]);
        // The list is a child of the host's window, so it is deleted while that window still
        // exists.
        delete list;
    }
};

KELVO_TEST_CLASS(TestGoodsListPrintout);
#include "tst_goods_printouts.moc"

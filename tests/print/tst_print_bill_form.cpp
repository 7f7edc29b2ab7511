/*
 * Opens a bill form against a sandbox server, presses "打印" and checks what the print form loads,
 * lays out, prints and deletes. Opened does the shared setup and waits until the form is idle; Pdf
 * reads the produced bytes back so that page size and text can be compared. The print state
 * outlives a form: it sits in the PrintModel singleton, the PAGE_TYPES table and the SpUtil
 * settings, so init and cleanup reset it around the tests. A setting that decides the first
 * template has to be stored before Opened is built, because its constructor already loads one.
 */
#include "bill_form/bill_form_fixture.h"
#include "print/desktop/desktop_other_print_set.h"
#include "print/desktop/desktop_print_button.h"
#include "print/desktop/select_desktop_printer.h"
#include "print/desktop/select_print_paper.h"
#include "print/preview/pdf_preview_custom.h"
#include "print/edit/print_edit_template_page.h"
#include "print/print_bill_form.h"
#include "print_fixture.h"
#include "print_service_recorder.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "widgets/button/preset_buttons.h"

#include <QBuffer>
#include <QPdfDocument>
#include "support/pdf_read.h"
#include <QTest>
#include <cmath>

using namespace billform;
using Json = nlohmann::ordered_json;

namespace {

// Reads PDF bytes back through QPdfDocument. The document reads from the buffer, so the buffer is
// a member declared before doc: members are destroyed in reverse order and the device outlives its
// reader.
struct Pdf {
    explicit Pdf(const QByteArray &bytes) {
        // QBuffer takes new data only while it is closed, so the data goes in before open().
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        doc.load(&buffer);
    }
    // Joins the pages in order with nothing between them, so a search does not depend on the page
    // a line landed on.
    QString text() {
        QString all;
        for (int i = 0; i < doc.pageCount(); ++i)
            all += doc.getAllText(i).text();
        return pdfReadable(all);
    }
    QSizeF size(int page = 0) { return doc.pagePointSize(page); }
    QBuffer buffer;
    QPdfDocument doc;
};

// Page sizes are in points, 1/72 inch. Half a point absorbs rounding: 80 mm is 226.77 points, so
// 227 passes and 228 does not.
bool near(double a, double b) { return std::abs(a - b) <= 0.5; }

// The bill form of a sale with a colour line, and its print form opened by "打印".
struct Opened {
    // Returns early with print null when the bill form does not open. Otherwise the constructor
    // ends with the first template loaded, or with the wait run out.
    explicit Opened(BillFormHost &h, int typeId = 4) : host(h) {
        form = h.open(typeId);
        if (!form)
            return;
        addColourLine(h.sb, form->bm);
        // Letters only: the PDF reader cannot map back digits shaped inside a Latin run.
        form->bm.code = QStringLiteral("XS-TEST");
        // The event loop runs for a moment before the log is cleared, so that the requests read
        // later are those from the print button on.
        QTest::qWait(20);
        h.sb.server().clearRequests();
        clickButton(button(form, QStringLiteral("打印")));
        waitUntil([&] { return h.win->findChild<PrintBillForm *>() != nullptr; });
        print = h.win->findChild<PrintBillForm *>();
        settle();
    }
    // False when the time runs out, and also when the print form is gone: print is a QPointer, so
    // it turns null with the widget and the condition never touches a deleted form.
    bool settle() {
        return waitUntil([&] { return print && !print->isBusy(); }, kelvo::test::kPatienceMs);
    }
    // Template buttons are found by object name, such as "template:102"; the result is null when
    // the list has no such id.
    ExIconButton *templateButton(qint64 id) {
        return print->findChild<ExIconButton *>(QStringLiteral("template:%1").arg(id));
    }
    BillFormHost &host;
    GoodsBillForm *form = nullptr;
    QPointer<PrintBillForm> print;
};

// Gives the query of the first request to the path, in the order sent. "sign" and "timestamp" are
// left out so that the rest can be compared literally. An empty list means no such request or no
// other parameter.
QList<QPair<QString, QString>> queryOf(TestSandbox &sb, const QString &path) {
    QList<QPair<QString, QString>> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path) {
            for (const auto &q : r.query)
                if (q.first != QStringLiteral("sign") && q.first != QStringLiteral("timestamp"))
                    out.append(q);
            break;
        }
    return out;
}

// Deletes through the model, not through the form. A failed QVERIFY returns from this helper
// alone; the calling test goes on with the failure recorded.
void removeTemplates(TestSandbox &sb, const QList<qint64> &ids) {
    for (qint64 id : ids)
        QVERIFY(QCoro::waitFor(PrintModel::instance().deleteTemplate(id)));
}

void shot(BillFormHost &h, const QString &name) {
    saveShot(h, gallery::dir(QStringLiteral("print")), name);
}

} // namespace

// QtTest runs init and cleanup around each test function and each of its data rows. The tests
// count on a fresh sandbox listing templates 101, 102, 103, 104, 105 and 190, with 101 first.
class TestPrintBillForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        printtest::resetEngine();
        // The settings store has to be ready before keys are removed from it. Without the stored
        // keys a test starts from the first template, the default print size and no chosen
        // printer.
        QCoro::waitFor(SpUtil::getInstance());
        for (const char *key : {"selectBillTemplateId", "desktopFontSize", "desktopFontPath", "desktopBillPrinter"})
            SpUtil::remove(QString::fromLatin1(key));
    }
    void cleanup() {
        // printsASale may have switched to the dark look.
        gallery::useLook(false);
        printtest::resetEngine();
        SpUtil::remove(QStringLiteral("selectBillTemplateId")); // a choice made here binds no other test
    }

    // "打印" lists the sale's templates, loads the first and shows the bill's
    // PDF; another template brings its paper.
    void printsASale_data() { gallery::addLooks(); }
    void printsASale() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        BillFormHost h;
        h.win->resize(1600, 900);
        Opened o(h);
        QVERIFY(o.print);
        QVERIFY(o.print->pdfBytes());
        // Opened cleared the log just before the click, so the first match is the print form's own
        // request. Bill type 4 is the sale, 101 the first template listed.
        QCOMPARE(queryOf(h.sb, QStringLiteral("other/template/prt/list")),
                 (QList<QPair<QString, QString>>{{QStringLiteral("bill_type_id"), QStringLiteral("4")}}));
        QCOMPARE(queryOf(h.sb, QStringLiteral("other/template/prt/detail")),
                 (QList<QPair<QString, QString>>{{QStringLiteral("template_id"), QStringLiteral("101")}}));
        QVERIFY(drive::shows(o.print, QStringLiteral("80mm销售小票80mm连续打印纸")));
        QVERIFY(drive::shows(o.print, QStringLiteral("80mm简易小票"))); // no paper of its own
        // The page index counts into PAGE_TYPES: 0 is the 58 mm roll, 1 the 80 mm roll and 4 the
        // A4 sheet.
        QCOMPARE(o.print->pageIndex(), 1);
        QCOMPARE(o.print->previewScale(), 0.6);

        Pdf roll(*o.print->pdfBytes());
        // The whole bill comes out as one page on the roll, so the width is the size worth
        // checking here.
        QCOMPARE(roll.doc.pageCount(), 1);
        QVERIFY(near(roll.size().width(), mmToPoints(80)));
        QCOMPARE(roll.doc.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("单据打印"));
        const QString text = roll.text();
        QVERIFY2(text.contains(QStringLiteral("单号:") + o.form->bm.code), qPrintable(text.left(300)));
        // The fallback "?" makes a missing name fail, since an empty string would be found in any
        // text.
        QVERIFY2(text.contains(o.form->bm.tp.name.value_or(QStringLiteral("?"))), qPrintable(text + "|" + o.form->bm.tp.name.value_or("")));
        QVERIFY(text.contains(o.form->bm.cartGoodsList.first()->name));
        QVERIFY(!text.contains(QStringLiteral("┃")));
        QVERIFY(o.print->preview());
        // The preview fills its pages some time after the PDF is ready, so this is retried before
        // the shot is taken.
        QTRY_VERIFY(!o.print->preview()->pages().isEmpty());
        shot(h, QStringLiteral("bill_print_roll_%1").arg(dark ? "dark" : "light"));

        PAGE_TYPES[1].landscape = true; // the paper in use turns upright before the next template
        drive::press(o.templateButton(102));
        QVERIFY(o.settle());
        // Pressing the button stores the choice at once; the next print form opened starts from
        // it.
        QCOMPARE(SpUtil::getInt(QStringLiteral("selectBillTemplateId")).value_or(0), 102);
        QCOMPARE(o.print->pageIndex(), 4);
        // The flag sits in the global paper table, so it would outlast this bill if choosing a
        // template did not clear it.
        QVERIFY(!PAGE_TYPES[1].landscape);
        Pdf a4(*o.print->pdfBytes());
        // A4 is 210 by 297 mm, which is 595 by 842 points when upright.
        QVERIFY(near(a4.size().width(), 595) && near(a4.size().height(), 842));
        QVERIFY(a4.text().contains(o.form->bm.cartGoodsList.first()->name));
        QTRY_VERIFY(!o.print->preview()->pages().isEmpty());
        QTest::qWait(50);
        shot(h, QStringLiteral("bill_print_a4_%1").arg(dark ? "dark" : "light"));
    }

    // A remembered template that is gone: the first is loaded.
    void rememberedTemplate() {
        BillFormHost h;
        SpUtil::putInt(QStringLiteral("selectBillTemplateId"), 999);
        Opened o(h);
        QCOMPARE(o.print->currentTemplate()->id.value_or(0), 101);
    }
    // A remembered id that is still listed wins over the first template; 103 brings the 58 mm
    // roll, page index 0.
    void rememberedTemplateListed() {
        BillFormHost h;
        SpUtil::putInt(QStringLiteral("selectBillTemplateId"), 103);
        Opened o(h);
        QCOMPARE(o.print->currentTemplate()->id.value_or(0), 103);
        QCOMPARE(o.print->pageIndex(), 0);
    }

    // A new print size lays the bill out anew and is kept; a font file only
    // draws again.
    void fontSize() {
        BillFormHost h;
        Opened o(h);
        // At size 11 the 80 mm roll takes 18 double-width characters, counted as 36. At 11.5 just
        // 17 fit, so one step of the size brings the count to 34.
        QCOMPARE(PrintModel::instance().maxCharLength, 36);
        const int built = o.print->buildCount();
        drive::press(o.print->otherPanel()->stepper()->increaseButton());
        QVERIFY(o.settle());
        QCOMPARE(PrintModel::instance().printFontSize, 11.5);
        QCOMPARE(PrintModel::instance().maxCharLength, 34);
        QCOMPARE(SpUtil::getDouble(QStringLiteral("desktopFontSize"), 0), 11.5);
        // One press must cost exactly one layout; a second build set off by the same change would
        // show here.
        QCOMPARE(o.print->buildCount(), built + 1);
        QVERIFY(drive::shows(o.print->otherPanel(), QStringLiteral("11.5")));
    }

    // Deleting asks with the template's name and paper, then reloads; the
    // last one cannot go.
    void deleteTemplate() {
        BillFormHost h;
        Opened o(h);
        // The answer is queued before the press, because the question is answered as soon as it is
        // asked.
        h.dialogs.answers = {true};
        drive::press(o.print->deleteButton());
        QVERIFY(o.settle());
        // The form can be idle before the reload has begun, so the wait is for the new head of the
        // list: with 101 gone, 102 moves up.
        QVERIFY(waitUntil([&] { return !o.print->templateList().isEmpty() && o.print->templateList().first().id == 102; }));
        QCOMPARE(h.dialogs.questions, QStringList{QStringLiteral("确认删除模板80mm销售小票80mm连续打印纸吗？")});
        const SandboxRequest *del = nullptr;
        // Reading and deleting templates share one path, so the method has to be compared as well.
        for (const auto &r : h.sb.server().requests())
            if (r.method == QStringLiteral("DELETE") && r.path == QStringLiteral("other/template/prt/list"))
                del = &r;
        QVERIFY(del);
        QCOMPARE(QString::fromStdString(kelvo::compactJson(del->jsonBody())), QStringLiteral("{\"id\":101}"));
    }
    void lastTemplateStays() {
        BillFormHost h;
        // Done before Opened, so that the form's own list holds 101 and nothing else.
        removeTemplates(h.sb, {102, 103, 104, 105, 190});
        Opened o(h);
        QCOMPARE(o.print->templateList().size(), 1);
        h.sb.server().clearRequests();
        drive::press(o.print->deleteButton());
        // Gives a DELETE that should not be sent the time to reach the log before it is counted.
        QTest::qWait(20);
        QTRY_COMPARE(h.toasts.texts().last(), QStringLiteral("不能删除全部打印模板"));
        // The refusal comes before the question: neither a dialog nor a request may follow the
        // press.
        QVERIFY(h.dialogs.questions.isEmpty());
        QCOMPARE(billtest::requestsTo(h.sb, QStringLiteral("DELETE"), QStringLiteral("other/template/prt/list")), 0);
    }

    // No template: the loading text stays.
    void emptyList() {
        BillFormHost h;
        removeTemplates(h.sb, {101, 102, 103, 104, 105, 190});
        Opened o(h);
        QVERIFY(h.toasts.texts().contains(QStringLiteral("模板为空，无法加载打印数据!")));
        QVERIFY(o.print->loadingView()->isVisible());
        QVERIFY(drive::shows(o.print, QStringLiteral("正在加载模板打印信息...")));
        QVERIFY(!o.print->preview());
    }
    // A template whose detail is refused leaves the shown one and its PDF.
    void refusedDetail() {
        BillFormHost h;
        Opened o(h);
        // A copy, because the second load could replace the bytes behind the pointer and the
        // comparison would then prove nothing.
        const QByteArray before = *o.print->pdfBytes();
        // Deleted behind the form's back: its button for 102 is still there while the server no
        // longer has the detail.
        QVERIFY(QCoro::waitFor(PrintModel::instance().deleteTemplate(102)));
        drive::press(o.templateButton(102));
        QVERIFY(o.settle());
        QVERIFY(h.toasts.texts().contains(QStringLiteral("无法加载打印模板!")));
        QCOMPARE(o.print->currentTemplate()->id.value_or(0), 101);
        QCOMPARE(*o.print->pdfBytes(), before);
    }

    // "新建" opens the template editor on a blank template; closed unsaved,
    // the form's template is current again and the bill laid out with it.
    void newTemplateClosedUnsaved() {
        BillFormHost h;
        Opened o(h);
        drive::press(o.print->newButton());
        QVERIFY(waitUntil([&] { return h.win->findChild<PrintEditTemplatePage *>() != nullptr; }));
        // Making the editor's blank template current drops the lines kept for bills, this one
        // included.
        QVERIFY(PrintModel::instance().billRows(o.form->bm.id).isEmpty());
        Routes::inst().back();
        // The form lays the bill out again some time after the editor closes. Rows under the
        // bill's id show that this has begun; settle() then waits for its end.
        QVERIFY(waitUntil([&] { return !PrintModel::instance().billRows(o.form->bm.id).isEmpty(); }));
        QVERIFY(o.settle());
        QCOMPARE(PrintModel::instance().printTemplate.data.id.value_or(0), 101);
        QVERIFY(Pdf(*o.print->pdfBytes()).text().contains(o.form->bm.cartGoodsList.first()->name));
    }

    // The print button of the form: the stored printer prints the bill's
    // document under the bill type's name; the PDF is offered under it too.
    void printAndSave() {
        BillFormHost h;
        PrintingRecorder printing;
        // Stored before the form opens, so that the printer panel shows it and the print button
        // has a target.
        SpUtil::putObject(QStringLiteral("desktopBillPrinter"), PrintingRecorder::printer("ipp://counter", "前台").toJson());
        Opened o(h);
        QVERIFY(drive::shows(o.print->printerPanel(), QStringLiteral("前台")));
        drive::press(o.print->printButton()->printButton());
        QVERIFY(waitUntil([&] { return printing.jobs.size() == 1; }));
        QCOMPARE(printing.jobs.first().url, QStringLiteral("ipp://counter"));
        QCOMPARE(printing.jobs.first().args.jobName, QStringLiteral("销售单打印"));
        // The job carries the upright format of the template's paper, the 80 mm roll.
        QCOMPARE(printing.jobs.first().args.format, PAGE_TYPES[1].originalFormat());
        drive::press(o.print->printButton()->pdfButton());
        QVERIFY(waitUntil([&] { return !printing.shared.isEmpty(); }));
        QCOMPARE(printing.shared.first(), QStringLiteral("销售单打印.pdf"));
        QVERIFY(printing.sharedBytes.first().startsWith("%PDF"));
    }

    // One click on a template chooses it: its paper and its lines are shown.
    void oneClickChoosesATemplate() {
        BillFormHost h;
        h.win->resize(1600, 900);
        Opened o(h);
        QCOMPARE(o.print->pageIndex(), 1);
        QVERIFY(o.templateButton(102));
        drive::click(o.templateButton(102));
        // Both conditions are needed: the index may already have changed while the form is still
        // busy with the lines.
        QTRY_VERIFY_WITH_TIMEOUT(o.print->pageIndex() == 4 && !o.print->isBusy(), 20000);
        QCOMPARE(PrintModel::instance().printTemplate.data.id.value_or(0), 102);
        // The bytes are parsed anew on each try, with the null check first, until a page 210 mm
        // wide appears.
        QTRY_VERIFY_WITH_TIMEOUT(o.print->pdfBytes() && near(Pdf(*o.print->pdfBytes()).size().width(), mmToPoints(210)), 20000);
        QVERIFY(drive::shows(o.print, QStringLiteral("A4销售单")));
        drive::click(o.templateButton(103));
        QTRY_VERIFY_WITH_TIMEOUT(o.print->pageIndex() == 0 && !o.print->isBusy(), 20000);
        QCOMPARE(PrintModel::instance().printTemplate.data.id.value_or(0), 103);
    }

    // A paper narrower than the lines warns once per choice; the template's
    // own paper still lays the lines out.
    void narrowerPaperWarns() {
        BillFormHost h;
        // Starts on the A4 template, whose lines are wider than the roll chosen below.
        SpUtil::putInt(QStringLiteral("selectBillTemplateId"), 102);
        Opened o(h);
        QCOMPARE(o.print->pageIndex(), 4);
        const QString warning = QStringLiteral("纸张宽度小于模板宽度，超出部分将无法打印");
        QVERIFY(!h.toasts.texts().contains(warning));
        // At size 11 this is 100 on A4, while the 80 mm roll would give 36. The same count after
        // the change of paper shows that the template's paper still sets the layout.
        const int chars = PrintModel::instance().maxCharLength;
        drive::press(o.print->paperPanel()->paperButton());
        // The paper list opens as a modal route and names its rows by page index, so "paperRow1"
        // is the 80 mm roll.
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>(QStringLiteral("paperRow1")); }));
        drive::press(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("paperRow1")));
        QVERIFY(waitUntil([&] { return o.print->pageIndex() == 1; }));
        QVERIFY(o.settle());
        QCOMPARE(PrintModel::instance().maxCharLength, chars);
        QCOMPARE(h.toasts.texts().count(warning), 1);
        QVERIFY(near(Pdf(*o.print->pdfBytes()).size().width(), mmToPoints(80)));
        // A new print size lays the lines out again on the narrow roll. The count must stay at
        // one, since the warning belongs to the choice of paper and not to the layout.
        drive::press(o.print->otherPanel()->stepper()->decreaseButton());
        QVERIFY(o.settle());
        QCOMPARE(h.toasts.texts().count(warning), 1);
    }
};

// Q_OBJECT is used in a .cpp here, so the moc file made from it has to be included after the
// class.
KELVO_TEST_CLASS(TestPrintBillForm);
#include "tst_print_bill_form.moc"

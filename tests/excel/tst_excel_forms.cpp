/*
 * Drives the Excel import forms, their dialogs and the progress box as live widgets, and checks
 * their texts, what a press does and how they look. Window supplies the shown window that dialogs
 * open over, and clears away whatever is still open when it goes out of scope, so a test may end
 * with a dialog up. The recorders take the place of pickers, notices and toasts. A press starts
 * work that ends later in the event loop, so results are polled with the QTRY macros.
 */
#include "bill/bill_save_fixture.h"
#include "excel_fixture.h"
#include "forms/base/excel/excel_goods_form.h"
#include "forms/base/excel/excel_import_view.h"
#include "forms/base/excel/excel_tp_form.h"
#include "forms/form_routes_list.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/excel_dialogs.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/widget_helpers.h"

#include <QProgressBar>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace exceltest;

namespace {

// Creates the folder first, because QImage::save() does not make missing folders and would just
// return false.
QString shotPath(const QString &name) {
    QDir().mkpath(QStringLiteral("/tmp/shots/excel"));
    return QStringLiteral("/tmp/shots/excel/") + name + QStringLiteral(".png");
}

// A shown window in the look's ground that dialogs open over.
struct Window {
    // The layout makes content a child of the window, which then deletes it. Callers hand over a
    // plain new widget and must not delete it themselves.
    explicit Window(QWidget *content = nullptr) : win(std::make_unique<gallery::Screen>()) {
        ENV::isDesktopApp = true;
        auto *l = new QVBoxLayout(win.get());
        l->setContentsMargins(0, 0, 0, 0);
        if (content)
            l->addWidget(content);
        win->resize(1280, 760);
        DialogHost::setWindow(win.get());
        // Waits until the window is exposed, as grabs and clicks need it on screen. The result is
        // dropped, so a timeout shows up only in the test's own checks.
        win->show();
        (void)QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs);
    }
    // The open dialogs go first, while their window still exists: the member win is destroyed only
    // after this body has ended. The host pointer is then cleared so that it does not point to a
    // dead window.
    ~Window() {
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        DialogHost::setWindow(nullptr);
    }
    // A failed QVERIFY leaves only this function. The test is marked as failed, but the caller
    // goes on with its next statement.
    void shot(const QString &name) {
        QTest::qWait(600); // the dialogs' opening fades are over
        const QImage img = win->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(shotPath(name)));
    }
    std::unique_ptr<gallery::Screen> win;
};

// Index 0 is the title, 1 the note, and the steps begin at 2, so texts[3] below is the second
// step.
QStringList shownTexts(const ExcelImportView *v) {
    return QStringList{v->titleText()->text(), v->noteText()->text()} + v->stepTexts();
}

// Works only for buttons whose text widget is a SuperRichText; for another class the cast gives
// null.
QString buttonText(ExIconButton *b) { return qobject_cast<SuperRichText *>(b->textWidget())->text(); }

} // namespace

class TestExcelForms : public QObject {
    Q_OBJECT
private slots:
    void init() { billtest::setGarmentShop(); }
    // Runs after each function and data row, also after a failed one, so the dark look from
    // shots() does not leak into later tests.
    void cleanup() { gallery::useLook(false); }

    void partnerTexts_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("customers") << "客户";
        QTest::newRow("suppliers") << "供应商";
    }
    // Each text has the partner kind built in, so the expected strings are put together from the
    // title instead of being written out twice.
    void partnerTexts() {
        QFETCH(QString, title);
        ExcelTpForm form(title);
        const QStringList texts = shownTexts(form.view());
        QCOMPARE(texts[0], title + QStringLiteral("Excel导入"));
        QCOMPARE(texts[1], QStringLiteral("本模块主要用于快速批量创建") + title + QStringLiteral("，你可以将你原来的") + title
                               + QStringLiteral("资料通过excel录入，然后在此批量导入。"));
        QCOMPARE(texts[3], QStringLiteral("在刚打开的excel文件中，按照行列格式要求，批量粘贴或录入") + title + QStringLiteral("资料后保存"));
        QCOMPARE(buttonText(form.view()->downloadButton()), QStringLiteral("下载") + title + QStringLiteral("excel模板文件"));
        QCOMPARE(buttonText(form.view()->uploadButton()), QStringLiteral("上传带") + title + QStringLiteral("的excel文件"));

        // the download button writes that partner kind's template
        Window w(nullptr);
        UiRecorder ui;
        ui.savePath = tmpPath(QStringLiteral("tp_template.xlsx"));
        clickButton(form.view()->downloadButton());
        // The press gives back nothing to wait on, so the test polls until the suggested name
        // arrives.
        QTRY_COMPARE(ui.suggested, QStringList{title + QStringLiteral("导入模板.xlsx")});
        const XlsxSheet s = XlsxSheet::read(*ui.savePath);
        // The third title of the header row tells the two layouts apart: what a customer owes at
        // the start against what is owed to a supplier.
        QCOMPARE(s.text("C7"), title == u"客户" ? QStringLiteral("期初欠款") : QStringLiteral("期初应付"));
    }

    void routes_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("title");
        QTest::newRow("customers") << R"({"title":"客户"})" << "客户";
        QTest::newRow("suppliers") << R"({"title":"供应商"})" << "供应商";
        // Arguments without a title are valid and must still open a form.
        QTest::newRow("no title: the supplier layout") << "{}" << "供应商";
    }
    void routes() {
        QFETCH(QString, args);
        QFETCH(QString, title);
        // value() returns an empty builder for an unknown path, so the check has to come before
        // the call.
        const RouteBuilder build = FormRouteList::pageRoutes().value(QStringLiteral("/ExcelTpForm"));
        QVERIFY(build);
        // The builder hands out a widget without a parent; the unique_ptr takes ownership of it.
        std::unique_ptr<QWidget> screen(build(nlohmann::ordered_json::parse(args.toStdString())));
        auto *form = qobject_cast<ExcelTpForm *>(screen.get());
        QVERIFY(form);
        QCOMPARE(form->title(), title);
        // The goods form takes no arguments, and its route has to accept their absence.
        std::unique_ptr<QWidget> goods(FormRouteList::pageRoutes().value(QStringLiteral("/ExcelGoodsForm"))(std::nullopt));
        QVERIFY(qobject_cast<ExcelGoodsForm *>(goods.get()));
    }

    // The goods form's upload button starts the upload: a cancelled picker
    // tells the file is empty; each press starts one more.
    void goodsUploadButton() {
        ExcelGoodsForm form;
        QCOMPARE(shownTexts(form.view())[0], QStringLiteral("货品Excel导入"));
        QCOMPARE(buttonText(form.view()->uploadButton()), QStringLiteral("上传带货品的excel文件"));
        // With chosen left empty, the recorder acts as a picker that was cancelled.
        UiRecorder ui;
        Window w(nullptr);
        clickButton(form.view()->uploadButton());
        clickButton(form.view()->uploadButton());
        QTRY_COMPARE(ui.notices, (QStringList{"文件为空，无法导入", "文件为空，无法导入"}));
    }

    // The refused rows' outcome: the save button saves each time it is pressed.
    void outcomeDialog() {
        Window w(nullptr);
        int saves = 0;
        UploadOutcomeArgs args{.summary = "已完成导入，成功导入3个货品，请到货品资料模块中查看导入的货品",
                               .failure = "有2个货品导入失败，\n系统已为你生成了excel文件及失败原因，可下载查看，修改后，重新导入.",
                               .saveText = "查看未导入货品列表",
                               .backText = "返回",
                               .onSave = [&saves] { ++saves; }};
        auto showing = ExcelDialogs::showUploadOutcome(args);
        QTRY_VERIFY(ModalRoute::top());
        clickButton(buttonWithText(ModalRoute::top(), QStringLiteral("查看未导入货品列表")));
        // Looks the button up again on the top route, which also proves that the dialog is still
        // open after the first save.
        clickButton(buttonWithText(ModalRoute::top(), QStringLiteral("查看未导入货品列表")));
        QTRY_COMPARE(saves, 2);
        clickButton(buttonWithText(ModalRoute::top(), QStringLiteral("返回")));
        // Only the back button ends the dialog, and with it the task held in showing.
        QTRY_VERIFY(showing.isReady());
    }

    // The import dialog: "放弃" gives none; a refused file keeps it open.
    void importDialog() {
        Window w(nullptr);
        UiRecorder ui;
        ToastRecorder toasts;
        QStringList offered;
        ui.chosen = {QStringLiteral("/nowhere/lines.xlsx")};
        // Records the path and returns false, which refuses the file; the dialog must then stay
        // open for another try.
        auto showing = ExcelDialogs::showBillImportDialog([&](const QString &path) {
            offered << path;
            return false;
        });
        QTRY_VERIFY(ModalRoute::top());
        QVERIFY(ModalRoute::top()->findChild<MosraGrid *>());
        clickButton(buttonWithText(ModalRoute::top(), QStringLiteral("上传Excel文件")));
        QTRY_COMPARE(offered, QStringList{"/nowhere/lines.xlsx"});
        // A plain check is enough, since the line above has already waited for the file to be
        // offered.
        QVERIFY(!showing.isReady());
        clickButton(buttonWithText(ModalRoute::top(), QStringLiteral("放弃")));
        QTRY_VERIFY(showing.isReady());
        // The task is finished at this point, so waitFor() just fetches its result: an empty
        // optional, as the import was given up.
        QVERIFY(!QCoro::waitFor(showing).has_value());
    }

    // The progress box takes every press: the window under it gets none.
    void progressBlocks() {
        // Has no parent yet; the Window below takes it over and deletes it.
        auto *behind = new ExIconButton({.text = textView(QStringLiteral("后面"))});
        int pressed = 0;
        behind->setOnPressed([&pressed] { ++pressed; });
        Window w(behind);
        BlockingProgress *box = BlockingProgress::open(QStringLiteral("开始导入..."), 5);
        QTRY_VERIFY(ModalRoute::top());
        box->setProgress(3, 5, QStringLiteral("正在导入第 3 行数据..."));
        QCOMPARE(box->bar()->value(), 3);
        QCOMPARE(box->label()->text(), QStringLiteral("正在导入第 3 行数据..."));
        // Aims at the centre of the covered button, mapped to window coordinates, and then tries
        // Escape, the usual way to close a dialog.
        QTest::mouseClick(w.win.get(), Qt::LeftButton, {}, behind->mapTo(w.win.get(), behind->rect().center()));
        QTest::keyClick(w.win.get(), Qt::Key_Escape);
        // Nothing is expected to happen, so there is no condition to poll. The short wait gives a
        // stray press or close the time to show itself.
        QTest::qWait(50);
        QCOMPARE(pressed, 0);
        QVERIFY(ModalRoute::top());
        // The box goes away only when the code that opened it says so.
        box->close();
        QTRY_VERIFY(!ModalRoute::top());
    }

    void shots_data() {
        // Supplies the dark column that shots() fetches, one row for each look.
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Set before the widgets are built. Each block below has its own Window, whose end removes
        // the dialog before the next picture is taken.
        gallery::useLook(dark);
        ToastRecorder toasts;
        {
            Window w(new ExcelGoodsForm);
            w.shot("goods_form_" + look);
        }
        {
            Window w(new ExcelTpForm(QStringLiteral("客户")));
            w.shot("customer_form_" + look);
        }
        {
            Window w(new ExcelTpForm(QStringLiteral("供应商")));
            // The task stays in a variable until the picture is taken; nobody answers the dialog,
            // and the Window deletes it.
            auto showing = ExcelDialogs::showUploadOutcome(
                {.summary = "已完成导入，成功导入1个供应商。请到供应商资料模块中查看导入的货品",
                 .failure = "有1个往来单位导入失败，\n系统已为你生成了excel文件及失败原因，可下载查看，修改后，重新导入.",
                 .saveText = "查看未导入往来单位列表"});
            QTRY_VERIFY(ModalRoute::top());
            w.shot("supplier_outcome_" + look);
        }
        {
            Window w(nullptr);
            auto showing = ExcelDialogs::showBillImportDialog([](const QString &) { return false; });
            QTRY_VERIFY(ModalRoute::top());
            // The example grid takes the look's ground, as the form grids do.
            auto *example = ModalRoute::top()->findChild<MosraGrid *>();
            QVERIFY(example);
            QTRY_VERIFY(example->isVisible());
            const QImage painted = example->grab().toImage();
            // Takes a pixel 8 in from the bottom right corner, where the grid's ground is expected
            // rather than a cell.
            const QColor ground = painted.pixelColor(painted.width() - 8, painted.height() - 8);
            // Lightness runs from 0 to 255. The gap between 90 and 200 fails in both looks, so a
            // mid grey cannot pass; a failure prints the colour.
            QVERIFY2(dark ? ground.lightness() < 90 : ground.lightness() > 200, qPrintable(ground.name()));
            w.shot("bill_import_dialog_" + look);
        }
        {
            Window w(nullptr);
            // Five rows split into 3 accepted and 2 refused, with one failure text for each
            // refused row.
            auto showing = ExcelDialogs::showImportSummary(
                {.title = "单据货品excel导入",
                 .text = "导入完成，一共 5 行，导入成功 ┋3┋ 行，失败 ┋2┋ 行。",
                 .failures = {"第2行 货号和名称为空，不能导入",
                              "第4行 货号:NOPE-1，名称:没有的货品, 在货品资料中不存在，不能导入"}});
            QTRY_VERIFY(ModalRoute::top());
            w.shot("import_summary_" + look);
        }
        {
            Window w(nullptr);
            // Is not closed here; it sits on the route stack like a dialog, so the Window's
            // destructor removes it.
            BlockingProgress *box = BlockingProgress::open(QStringLiteral("开始导入..."), 5);
            box->setProgress(2, 5, QStringLiteral("正在导入第 2 行数据..."));
            w.shot("import_progress_" + look);
        }
    }
};

KELVO_TEST_CLASS(TestExcelForms);
#include "tst_excel_forms.moc"

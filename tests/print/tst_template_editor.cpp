#include "print/print_bill_form.h"
#include "print/preview/pdf_preview_custom.h"
#include "print/print_widgets.h"
#include "support/test_registry.h"
#include "template_editor_fixture.h"
#include "widgets/button/ex_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/list/context_menu.h"

#include <QScrollArea>
#include <QTest>

using namespace tpltest;

namespace {

QStringList groupNames(const QList<PrtFieldData> &groups) {
    QStringList out;
    for (const auto &g : groups)
        out << g.typeName.value_or(QString());
    return out;
}

// A text row is added through the text editor: the first catalogue field of its first group.
void addTextRow(EditorHost &e, int insertAt) {
    auto *f = e.insert<PrintEditFieldPage>(insertAt, 0);
    QVERIFY(f);
    drive::press(f->catalogueButton(1));
    drive::press(f->confirmButton());
    QVERIFY(waitUntil([&] { return !e.editor<PrintEditFieldPage>(); }));
}

} // namespace

class TestTemplateEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { printtest::resetEngine(); }

    // A new template: an empty white column with one insert button, the
    // paper, "请输入" and "全部"; saving it sends nothing.
    void newTemplate() {
        EditorHost e;
        e.open(blank());
        QCOMPARE(e.page->paperColumn()->width(), 226);
        QCOMPARE(e.page->insertButtons().size(), 1);
        QVERIFY(e.page->rowButtons().isEmpty());
        QVERIFY(drive::shows(e.page->paperMark(), QStringLiteral(" 纸张选择:80mm ")));
        QVERIFY(drive::shows(e.page->nameItem(), QStringLiteral("请输入")));
        QVERIFY(drive::shows(e.page->typeItem(), QStringLiteral("全部")));
        drive::press(e.page->saveButton());
        QTest::qWait(20);
        QTRY_COMPARE(e.h.toasts.texts().last(), QStringLiteral("打印模板为空，无法保存！"));
        QCOMPARE(billtest::requestsTo(e.h.sb, "POST", "other/template/prt/list"), 0);
        QVERIFY(e.page);
    }

    // The catalogue is asked once and split by its groups' first fields, in server order.
    void catalogueSplit() {
        EditorHost e;
        e.open(blank());
        QCOMPARE(billtest::requestsTo(e.h.sb, "GET", "other/template/prt/field"), 1);
        QCOMPARE(groupNames(e.page->textGroups()), (QStringList{"商户信息", "单据信息", "往来单位"}));
        QCOMPARE(groupNames(e.page->tableGroups()), (QStringList{"商品明细", "收付款明细", "费用明细"}));
        // A group without fields goes to the text rows.
        PrtFieldData empty;
        empty.typeName = QStringLiteral("空组");
        QList<PrtFieldData> list{empty, e.page->tableGroups().first()};
        QList<PrtFieldData> *textGroups = &e.page->textGroups();
        e.page->buildFieldList(list);
        QCOMPARE(groupNames(*textGroups), QStringList{"空组"});
        QCOMPARE(groupNames(e.page->tableGroups()), QStringList{"商品明细"});
    }

    // A bill type the firm does not hold is shown by its number.
    void unknownBillType() {
        EditorHost e;
        Firm::billConfigList[4].typeName = QStringLiteral("销售单");
        Firm::billConfigList.remove(99);
        PrtTemplateData t = blank();
        t.billTypeId = QStringLiteral("4,99");
        e.open(t);
        QCOMPARE(e.page->billTypeNames(), QStringLiteral("销售单,99"));
        QVERIFY(drive::shows(e.page->typeItem(), QStringLiteral("销售单,99")));
    }

    // The paper menu under the button: 58 mm narrows the column, the line
    // and the label follow.
    void paperMenu() {
        EditorHost e;
        e.open(*stored(101));
        const int rows = e.page->rowButtons().size();
        drive::press(e.page->paperButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("paperEntry0"); }));
        auto *menu = ModalRoute::top()->findChild<ContextMenuView *>();
        QVERIFY(menu);
        const QPoint under = e.page->paperButton()->mapTo(e.h.win.get(), e.page->paperButton()->rect().bottomLeft());
        QVERIFY(std::abs(menu->menuRect().top() - under.y()) <= 2);
        drive::press(ModalRoute::top()->findChild<QWidget *>("paperEntry0"));
        QVERIFY(waitUntil([&] { return e.page->paperColumn()->width() == 154; }));
        QVERIFY(drive::shows(e.page->paperMark(), QStringLiteral(" 纸张选择:58mm ")));
        QCOMPARE(e.page->rowButtons().size(), rows);
        QCOMPARE(PrintModel::instance().maxCharLength, 24);
    }

    // A paper change lays the rows out as they stand: a row inserted since
    // opening stays, a deleted one stays gone.
    void paperKeepsEditedRows() {
        EditorHost e;
        e.open(firstRows(101, 3));
        addTextRow(e, 0);
        QCOMPARE(PrintModel::instance().templateRowList.size(), 4);
        PrintRowPtr gone = PrintModel::instance().templateRowList.last();
        PrintModel::instance().deletePrintRow(gone);
        QVERIFY(e.choosePaper(0));
        QVERIFY(waitUntil([&] { return e.page->paperColumn()->width() == 154; }));
        QCOMPARE(PrintModel::instance().templateRowList.size(), 3);
        QVERIFY(!PrintModel::instance().templateRowList.contains(gone));
        QCOMPARE(e.page->rowButtons().size(), 3);
        for (const PrintRowPtr &r : PrintModel::instance().templateRowList)
            if (r->templateRow->rowType() != "image")
                for (const PrintCell &c : r->cells)
                    QVERIFY2(printdump::columnsOf(c.value) <= 24, qPrintable(c.value));
    }

    // A new row takes the order of the row it goes before (or one past the
    // last); saved, the rows after it move down one.
    void insertOrders_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<QList<qint64>>("orders");
        QTest::addColumn<int>("newIndex");
        QTest::newRow("before the first") << 0 << QList<qint64>{0, 1, 2, 3} << 0;
        QTest::newRow("before the second") << 1 << QList<qint64>{0, 1, 2, 3} << 1;
        QTest::newRow("after the last") << 3 << QList<qint64>{0, 1, 2, 3} << 3;
    }
    void insertOrders() {
        QFETCH(int, at);
        QFETCH(QList<qint64>, orders);
        QFETCH(int, newIndex);
        EditorHost e;
        e.open(firstRows(101, 3));
        QCOMPARE(rowOrders(), (QList<qint64>{0, 1, 2}));
        const QList<PrintRowPtr> before = PrintModel::instance().templateRowList;
        addTextRow(e, at);
        QCOMPARE(rowOrders(), orders);
        const PrintRowPtr added = PrintModel::instance().templateRowList.at(newIndex);
        QVERIFY(!before.contains(added));
        QCOMPARE(added->templateRow->fields.first()->title.value_or(""), QStringLiteral("商户名称"));
        QCOMPARE(e.page->rowButtons().size(), 4);
    }
    void insertOnEmpty() {
        EditorHost e;
        e.open(blank());
        addTextRow(e, 0);
        QCOMPARE(rowOrders(), QList<qint64>{0});
        QCOMPARE(e.page->insertButtons().size(), 2);
    }

    // An edited row is drawn anew in place, taller once it is double height.
    void editedRowRedrawn() {
        EditorHost e;
        e.open(*stored(101));
        int at = 0;
        while (PrintModel::instance().templateRowList.at(at)->templateRow->rowType() != QStringLiteral("text")
               || PrintRowWidget::lineHeight(*PrintModel::instance().templateRowList.at(at)) != 12)
            ++at;
        auto *view = e.page->rowButtons().at(at)->findChild<PrintRowWidget *>();
        QVERIFY(view);
        const int before = e.page->rowButtons().at(at)->height();
        auto *f = e.edit<PrintEditFieldPage>(at);
        QVERIFY(f);
        f->row()->templateRow->selectField = f->row()->templateRow->fields.first();
        f->row()->templateRow->selectField->height = 0;
        drive::press(f->toolButton(QStringLiteral("对上面选择的字符拉高一倍")));
        drive::press(f->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditFieldPage>(); }));
        view = e.page->rowButtons().at(at)->findChild<PrintRowWidget *>();
        QCOMPARE(view->height(), 24);
        QVERIFY2(waitUntil([&] { return e.page->rowButtons().at(at)->height() >= before + 12; }), qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(e.page->rowButtons().at(at)->height())));
    }

    // A row of an unknown type is shown and opens nothing.
    void unknownRowType() {
        EditorHost e;
        PrtTemplateData t = firstRows(101, 2);
        t.row[1].rowType = QStringLiteral("chart");
        e.open(t);
        QCOMPARE(e.page->rowButtons().size(), 2);
        drive::press(e.page->rowButtons().at(1));
        QTest::qWait(50);
        QTRY_VERIFY(!e.editor<PrintEditFieldPage>() && !e.editor<PrintEditTablePage>() && !e.editor<PrintEditImagePage>());
    }

    // Types that leave out the bill's own ask before saving; "放弃" sends
    // nothing, confirmed the body names the types and the rows in preview order.
    void saveAsksForTheBillType() {
        EditorHost e;
        Firm::billConfigList[5].typeName = QStringLiteral("销售退货单");
        Firm::billConfigList[1].typeName = QStringLiteral("进货单");
        PrtTemplateData t = firstRows(101, 3);
        t.billTypeId = QStringLiteral("1,4");
        e.open(t, 5);
        QCOMPARE(e.page->billTypeIds(), (QList<int>{1, 4}));
        const QString question = QStringLiteral("打印模板没有包含当前单据类型【销售退货单】，确认继续吗？\n如果保存后，请到进货单中去查看打印模板");
        drive::press(e.page->saveButton());
        QVERIFY(waitUntil([&] { return drive::dialogShows(question); }));
        QVERIFY(answer(false));
        QTest::qWait(30);
        QTRY_COMPARE(billtest::requestsTo(e.h.sb, "PUT", "other/template/prt/list"), 0);
        QVERIFY(e.page);

        const QStringList shown = printdump::linesOf(PrintModel::instance().templateRowList);
        drive::press(e.page->saveButton());
        QVERIFY(waitUntil([&] { return drive::dialogShows(question); }));
        QVERIFY(answer(true));
        QVERIFY(waitUntil([&] { return e.closed->isReady(); }));
        const std::any result = QCoro::waitFor(std::move(*e.closed));
        QVERIFY(std::any_cast<int>(&result));
        QCOMPARE(std::any_cast<int>(result), 0);
        const SandboxRequest *put = lastRequest(e.h.sb, "PUT", "other/template/prt/list");
        QVERIFY(put);
        const Json body = put->jsonBody();
        QCOMPARE(QString::fromStdString(body["bill_type_id"].get<std::string>()), QStringLiteral("1,4"));
        QCOMPARE(body["row"].size(), size_t(3));
        for (size_t i = 0; i < 3; ++i)
            QCOMPARE(body["row"][i]["row_order"].get<int>(), int(i));
        // The store holds what was sent.
        const auto again = stored(101);
        QCOMPARE(again->billTypeId, QStringLiteral("1,4"));
        QCOMPARE(again->row.size(), 3);
        QCOMPARE(shown.size(), 3);
    }

    // All types (none chosen) save without the question.
    void allTypesSaveAtOnce() {
        EditorHost e;
        e.open(firstRows(190, 2), 5);
        QVERIFY(e.page->billTypeIds().isEmpty());
        drive::press(e.page->saveButton());
        QVERIFY(waitUntil([&] { return e.closed->isReady(); }));
        const SandboxRequest *put = lastRequest(e.h.sb, "PUT", "other/template/prt/list");
        QVERIFY(put);
        QCOMPARE(QString::fromStdString(put->jsonBody()["bill_type_id"].get<std::string>()), QString());
    }

    // A table row whose columns leave no room on the paper is refused with a
    // message and nothing is sent; on a paper it fits it saves.
    void rowPastPaper_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("fits");
        // A barred column takes its two least columns and its bar: 4 × n + 2 of 24 on 58 mm, of 36 on 80 mm.
        QTest::newRow("five barred columns on 58 mm") << 0 << 5 << true;
        QTest::newRow("six barred columns on 58 mm") << 0 << 6 << false;
        QTest::newRow("six barred columns on 80 mm") << 1 << 6 << true;
    }
    void rowPastPaper() {
        QFETCH(int, paper);
        QFETCH(int, columns);
        QFETCH(bool, fits);
        EditorHost e;
        PrtTemplateData wide = blank();
        wide.name = QStringLiteral("宽表格小票");
        e.open(wide);
        QVERIFY(e.choosePaper(paper));
        addTextRow(e, 0);
        auto *t = e.insert<PrintEditTablePage>(1, 1);
        QVERIFY(t);
        const qint64 ids[] = {61, 62, 63, 64, 65, 71};
        for (int i = 0; i < columns; ++i)
            drive::press(t->catalogueButton(ids[i]));
        drive::press(t->toolButton(QStringLiteral("网格全边框")));
        drive::press(t->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditTablePage>() && e.page->rowButtons().size() == 2; }));

        const QString refusal = QStringLiteral("第2行比%1mm纸张宽，无法保存！请减少该行的列数或选择更宽的纸张").arg(PAGE_TYPES.at(paper).pageWidth);
        if (!fits) {
            drive::press(e.page->saveButton());
            QVERIFY(waitUntil([&] { return e.h.toasts.texts().contains(refusal); }));
            QCOMPARE(billtest::requestsTo(e.h.sb, "POST", "other/template/prt/list"), 0);
            QVERIFY(e.page && e.page->isVisible() && !e.closed->isReady());
            // On the wider roll the same rows go.
            QVERIFY(e.choosePaper(1));
        }
        drive::press(e.page->saveButton());
        QVERIFY2(waitUntil([&] { return e.closed->isReady(); }), qPrintable(e.h.toasts.texts().join(u'|')));
        QVERIFY(!e.h.toasts.texts().contains(refusal) || !fits);
        const SandboxRequest *post = lastRequest(e.h.sb, "POST", "other/template/prt/list");
        QVERIFY(post);
        const Json body = post->jsonBody();
        QCOMPARE(body["row"].size(), size_t(2));
        QCOMPARE(body["row"][1]["field"].size(), size_t(columns));
        // What was saved prints inside the paper: no line wider than its columns.
        for (const PrintRowPtr &r : PrintModel::instance().templateRowList)
            QVERIFY(PrintModel::rowColumns(*r) <= PrintModel::instance().maxCharLength);
    }

    // A refused save leaves the editor open with everything as it was.
    void refusedSave() {
        EditorHost e;
        e.open(firstRows(101, 3));
        e.h.sb.server().answerNext("PUT", "other/template/prt/list", SandboxReply::refusal(QStringLiteral("模板保存失败")));
        const QList<PrintRowPtr> rows = PrintModel::instance().templateRowList;
        drive::press(e.page->saveButton());
        QVERIFY(waitUntil([&] { return e.h.toasts.texts().contains(QStringLiteral("模板保存失败")); }));
        QTRY_VERIFY(e.page && e.page->isVisible());
        QVERIFY(!e.closed->isReady());
        QCOMPARE(PrintModel::instance().templateRowList, rows);
        QCOMPARE(e.page->rowButtons().size(), 3);
    }

    // The name: a confirmed text, also an empty one, is the name; the types:
    // an empty choice tells and keeps the old one.
    void nameAndTypes() {
        EditorHost e;
        e.open(firstRows(101, 2));
        drive::press(e.page->nameItem()->valueArea());
        QVERIFY(waitUntil([] { return drive::dialogShows(QStringLiteral("请输入模板名称")); }));
        QCOMPARE(editorText(), QStringLiteral("80mm销售小票"));
        QVERIFY(typeAndAnswer(QStringLiteral("门店小票")));
        QVERIFY(waitUntil([&] { return e.page->templateName() == QStringLiteral("门店小票"); }));
        QVERIFY(drive::shows(e.page->nameItem(), QStringLiteral("门店小票")));

        QCOMPARE(e.page->billTypeIds(), (QList<int>{4, 5, 6}));
        drive::press(e.page->typeItem()->valueArea());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<ExButton *>("billType4"); }));
        for (int t : {4, 5, 6})
            drive::press(ModalRoute::top()->findChild<ExButton *>(QStringLiteral("billType%1").arg(t)));
        drive::press(ModalRoute::top()->findChild<ExIconButton *>("saveButton"));
        QVERIFY(waitUntil([] { return drive::dialogShows(QStringLiteral("至少要选择一个单据类型！")); }));
        QCOMPARE(e.page->billTypeIds(), (QList<int>{4, 5, 6}));
    }
};

// The bill print form opens the editor from "新建", "编辑" and the preview's
// "编辑打印模板".
class TestTemplateEditorFromPrintForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { printtest::resetEngine(); }

    void opensTheEditor() {
        billform::BillFormHost h;
        auto *form = h.open(4);
        QVERIFY(form);
        clickButton(billform::button(form, QStringLiteral("打印")));
        QVERIFY(waitUntil([&] { return h.win->findChild<PrintBillForm *>() && !h.win->findChild<PrintBillForm *>()->isBusy()
                                    && h.win->findChild<PrintBillForm *>()->preview(); }, 15000));
        PrintBillForm *print = h.win->findChild<PrintBillForm *>();

        drive::press(print->newButton());
        QVERIFY(waitUntil([&] { return h.win->findChild<PrintEditTemplatePage *>(); }));
        auto *page = h.win->findChild<PrintEditTemplatePage *>();
        QVERIFY(waitUntil([&] { return page->isVisible(); }));
        QVERIFY(page->rowButtons().isEmpty());
        QVERIFY(drive::shows(page->typeItem(), QStringLiteral("全部")));
        drive::press(page->closeButton());
        QVERIFY(waitUntil([&] { return !h.win->findChild<PrintEditTemplatePage *>(); }));
        QVERIFY(waitUntil([&] { return !print->isBusy() && PrintModel::instance().printTemplate.data.id.value_or(0) == 101; }, kelvo::test::kPatienceMs));

        drive::press(print->editButton());
        QVERIFY(waitUntil([&] { return h.win->findChild<PrintEditTemplatePage *>(); }));
        page = h.win->findChild<PrintEditTemplatePage *>();
        QCOMPARE(page->rowButtons().size(), stored(101)->row.size());
        QCOMPARE(page->templateName(), QStringLiteral("80mm销售小票"));
        drive::press(page->closeButton());
        QVERIFY(waitUntil([&] { return !h.win->findChild<PrintEditTemplatePage *>(); }));

        drive::press(print->preview()->editButton());
        QVERIFY(waitUntil([&] { return h.win->findChild<PrintEditTemplatePage *>(); }));
    }
};

KELVO_TEST_CLASS(TestTemplateEditor);
KELVO_TEST_CLASS(TestTemplateEditorFromPrintForm);
#include "tst_template_editor.moc"

/*
 * Tests the supplier list form on the sandbox service: the first page and its columns, the search,
 * and adding, modifying and deleting from the list. A save normally changes the grid from the
 * record in its reply, without another list request; only a reply without a record makes the form
 * load again. The tests tell the two apart by counting the list requests sent. Pages and questions
 * opened by a form task are answered before that task is waited for.
 */
#include "suppliers/supplier_fixture.h"
#include "forms/base/tp/supplier_list_form.h"
#include "pages/base/supplier/supplier_info_page.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widgets/editor/search_editor.h"

using custscreen::Host;
using custscreen::waitFor;
using spltest::Json;
using spltest::shown;

namespace {

QList<SandboxRequest> lists(Host &h) { return custtest::sent(h.sb, "GET", "base/supplier/list"); }

SupplierInfoPage *topSupplierPage() {
    SupplierInfoPage *page = nullptr;
    // Finding the page is not enough: it also has to report itself loaded before a test may fill
    // its fields. The && order keeps both calls off a null pointer.
    waitFor([&] {
        return ModalRoute::top() && (page = ModalRoute::top()->findChild<SupplierInfoPage *>()) && page->loaded();
    });
    return page;
}

// Compares the raw id and not the displayed text, because the id column shows a tick for the
// default supplier and nothing for the others.
MosraRowPtr rowOf(SupplierListForm *form, int id) {
    for (const auto &row : form->gridController()->rows())
        if (spltest::rowJson(row, "id") == Json(id))
            return row;
    return {};
}

} // namespace

class TestSupplierListForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    void firstPageAndSearch() {
        Host h;
        auto *form = spltest::openTab(new SupplierListForm, "供应商资料");
        QCOMPARE(lists(h).size(), 1);
        QCOMPARE(spltest::queryText(lists(h).first()), QString("page=1&page_size=50&q=&desc=create_time"));
        // The form asks for 50 rows, so this equality holds only while the sandbox has no more
        // than 50 suppliers.
        QCOMPARE(form->gridController()->rows().size(), spltest::suppliers(h.sb).size());
        // What the columns show: status, the firm's default supplier, the creation minute.
        const int defaultId = *Firm::config->defaultSplId;
        MosraRowPtr def = rowOf(form, defaultId);
        QVERIFY(def);
        QCOMPARE(shown(def, "id"), QString("√"));
        QCOMPARE(shown(def, "status"), QString("启用"));
        // A date of 10 characters, a blank and a time of 5 make 16, so the seconds are not shown.
        QCOMPARE(shown(def, "create_time").size(), 16);
        for (const auto &row : form->gridController()->rows())
            if (row != def)
                QCOMPARE(shown(row, "id"), QString());
        QWidget *field = form->searchEditor()->editor()->input();
        field->setFocus();
        typeText(field, "广州");
        // The request count alone would be met while the old rows are still in the grid, so the
        // end of loading is awaited too.
        QVERIFY(waitFor([&] { return lists(h).size() == 2 && !form->gridController()->isLoading(); }));
        QCOMPARE(lists(h).last().queryValue("q"), QString("广州"));
        QCOMPARE(lists(h).last().queryValue("page"), QString("1"));
        QVERIFY(!form->gridController()->rows().isEmpty());
        // The service searches both name and phone, so a row may match by either.
        for (const auto &row : form->gridController()->rows())
            QVERIFY(shown(row, "name").contains("广州") || shown(row, "tel").contains("广州"));
    }

    void addModifyDelete() {
        Host h;
        auto *form = spltest::openTab(new SupplierListForm, "供应商资料");
        clickButton(form->addButton());
        SupplierInfoPage *page = topSupplierPage();
        QVERIFY(page);
        page->nameCtrl()->setText("列表新增的供应商");
        // Setting the controller's text moves no focus, so a field of the page is focused before
        // the shortcut is sent.
        custscreen::field(page->row("供应商名称"))->setFocus();
        custscreen::altS(page);
        // No to adding another one, so the page closes after this single save.
        QVERIFY(custscreen::answer(false));
        QVERIFY(waitFor([&] { return shown(form->gridController()->rows().first(), "name") == "列表新增的供应商"; }));
        // Keep the id now: the row is gone by the time the store is checked at the end.
        const int newId = spltest::rowJson(form->gridController()->rows().first(), "id").get<int>();
        // Still the first load only: the new row at the top came from the save's reply.
        QCOMPARE(lists(h).size(), 1);

        // Modify by double-click: the row's record opens, a save updates the row in place.
        auto modifying = form->modify(form->gridController()->rows().first());
        page = topSupplierPage();
        QCOMPARE(page->nameCtrl()->text(), QString("列表新增的供应商"));
        page->commentCtrl()->setText("改了备注");
        custscreen::field(page->row("备注"))->setFocus();
        custscreen::altS(page);
        QCoro::waitFor(std::move(modifying));
        QCOMPARE(shown(form->gridController()->rows().first(), "comment"), QString("改了备注"));

        // One with bills is refused and stays; the new one goes after the service said so.
        const int trading = spltest::suppliers(h.sb, true).first();
        MosraRowPtr tradingRow = rowOf(form, trading);
        QVERIFY(tradingRow);
        // Removal asks first, also for a supplier the service will refuse, so a yes is needed to
        // reach the refusal.
        auto refusing = form->remove(tradingRow);
        QVERIFY(custscreen::answer(true));
        QCoro::waitFor(std::move(refusing));
        QVERIFY(form->gridController()->rows().contains(tradingRow));
        // Counted after the refusal and with the new supplier still in the grid, so the delete
        // must bring it down by exactly one.
        const int before = form->gridController()->rows().size();
        auto removing = form->remove(form->gridController()->rows().first());
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("确认删除供应商【列表新增的供应商】"));
        QCoro::waitFor(std::move(removing));
        QCOMPARE(form->gridController()->rows().size(), before - 1);
        QVERIFY(!SandboxPartners::of(h.sb.server()).partner(newId));
    }

    // Saved without the record in the reply: the list is loaded again and shows it once.
    void savedWithoutRecordReloads() {
        Host h;
        auto *form = spltest::openTab(new SupplierListForm, "供应商资料");
        const int before = form->gridController()->rows().size();
        auto adding = form->addSupplier();
        SupplierInfoPage *page = topSupplierPage();
        page->nameCtrl()->setText("无回执的供应商");
        // Stands for a save that is accepted but returns no record. It must be queued before Alt+S
        // and serves one POST only.
        h.sb.server().answerNext("POST", "base/supplier/list", SandboxReply::ok(Json::array()));
        custscreen::field(page->row("供应商名称"))->setFocus();
        custscreen::altS(page);
        QVERIFY(custscreen::answer(false));
        QCoro::waitFor(std::move(adding));
        // With no record to insert, the form has to send a second list request; the rows are
        // compared once that load is over.
        QVERIFY(waitFor([&] { return lists(h).size() == 2 && !form->gridController()->isLoading(); }));
        QCOMPARE(form->gridController()->rows().size(), before);
        // The answer was canned, so nothing was stored: the list is what the service keeps.
        QCOMPARE(custtest::sent(h.sb, "POST", "base/supplier/list").size(), 1);
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        // The look has to be set before the host and the form exist, as they are built under it.
        custscreen::useLook(dark);
        Host h;
        h.main.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        auto *form = spltest::openTab(new SupplierListForm, "供应商资料");
        custscreen::shot(form, QStringLiteral("list_%1").arg(dark ? "dark" : "light"), "/tmp/shots/suppliers");
    }
};

KELVO_TEST_CLASS(TestSupplierListForm);
#include "tst_supplier_list_form.moc"

/*
 * Tests the supplier page: adding once from a picker, adding several in a row, editing a trading
 * supplier, and input or saves that are refused. openSupplier routes the page and returns it with
 * its task, which ends when the page closes and yields the saved supplier, or nothing when the
 * input is dropped. The continueAdd flag decides whether a new supplier's save asks to go on.
 * Tests act on the open page first and wait for the task last; request bodies and the partner
 * store show what was really sent and kept.
 */
#include "forms/report/statement/statement_detail_form.h"
#include "suppliers/supplier_fixture.h"
#include "model/supplier_info_model.h"
#include "model/supplier_list_model.h"
#include "model/tp_model.h"
#include "util/pub_function.h"
#include "widgets/editor/click_item.h"
#include "pages/base/supplier/supplier_info_page.h"
#include "support/test_registry.h"
#include "widgets/routes/preparing_page.h"

using custscreen::Host;
using custscreen::waitFor;
using spltest::Json;

namespace {

// The page pointer is for use only until the task has ended; afterwards read the task's result.
struct OpenSupplier {
    SupplierInfoPage *page;
    QCoro::Task<std::any> task;
};

OpenSupplier openSupplier(std::optional<SupplierData> data, bool continueAdd) {
    auto *page = new SupplierInfoPage(std::move(data), continueAdd);
    OpenSupplier out{page, FormRoutes::inst().to(page)};
    // The wait turns the event loop, during which the page may be closed and destroyed. The guard
    // then becomes null and ends the wait, where the raw pointer would dangle.
    QPointer<SupplierInfoPage> guard(page);
    waitFor([guard] { return !guard || guard->loaded(); });
    return out;
}

// The supplier as the list gives it.
SupplierData listed(int id) {
    SupplierListModel m;
    SupplierLoadArgs args{.id = id};
    const auto rows = QCoro::waitFor(m.loadList(1, std::move(args)));
    // QVERIFY returns from its function without a value, so it cannot be used in a helper that
    // returns one. qFatal ends the whole run instead.
    if (rows.isEmpty())
        qFatal("supplier %d not listed", id);
    return rows.first();
}

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its next lines still
// run.
void typeInto(QWidget *row, const QString &text) {
    QWidget *f = custscreen::field(row);
    QVERIFY(f);
    f->setFocus();
    typeText(f, text);
}

// The bodies are in the order they were sent, so last() is the latest save.
QList<Json> saves(Host &h) {
    QList<Json> out;
    for (const auto &r : custtest::sent(h.sb, "POST", "base/supplier/list"))
        out.append(custtest::bodyOf(r));
    return out;
}

int supplierCount(Host &h) { return spltest::suppliers(h.sb).size(); }

} // namespace

class TestSupplierPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // From a bill's picker: no question, the page closes at once with the supplier.
    void addFromPicker() {
        Host h;
        auto open = openSupplier(std::nullopt, false);
        QCOMPARE(QApplication::focusWidget(), custscreen::field(open.page->row("供应商名称")));
        // row() gives null for a row the page does not have. A new supplier has the opening
        // payable and no running one; for a trading supplier it is the other way round.
        QVERIFY(open.page->row("期初应付"));
        QVERIFY(!open.page->row("累计应付"));
        // The blanks around the name and after the comment are deliberate: the body below must
        // carry them untrimmed.
        typeInto(open.page->row("供应商名称"), " 义乌小商品 ");
        typeInto(open.page->row("电话"), "13588886666");
        typeInto(open.page->row("备注"), "袜子 ");
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        const auto *s = std::any_cast<SupplierData>(&result);
        QVERIFY(s && s->id);
        const Json body = saves(h).last();
        QStringList keys;
        for (const auto &[k, v] : body.items())
            keys << QString::fromStdString(k);
        // This compares the order of the keys as well as their presence.
        QCOMPARE(keys, QStringList({"id", "name", "tel", "debt", "discount", "comment", "status"}));
        // For an untouched form the id is null, the payable goes out as the text "0.0" and the
        // discount as the number 1.0.
        QCOMPARE(custtest::js(body), custtest::js(Json::parse(R"({"id":null,"name":" 义乌小商品 ","tel":"13588886666",)"
                                                              R"("debt":"0.0","discount":1.0,"comment":"袜子 ","status":1})")));
        // The bill forms' pickers find it among the partners.
        const auto tp = QCoro::waitFor(TpModel::loadTp(*s->id));
        QVERIFY(tp);
        QCOMPARE(tp->type, std::optional<int>(0));
        QCOMPARE(s->iniDebt, std::optional<double>(0));
    }

    // The question once; after a yes every save clears the page without asking.
    void continuousAdd() {
        Host h;
        ToastRecorder toasts;
        const int before = supplierCount(h);
        auto open = openSupplier(std::nullopt, true);
        typeInto(open.page->row("供应商名称"), "连续甲");
        open.page->debtCtrl()->setText(QString());
        custscreen::altS(open.page);
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("供应商保存成功！是否继续添加？"));
        QVERIFY(waitFor([&] { return open.page->continued; }));
        // A cleared payable is sent as the number 0, unlike a typed one, which goes out as text,
        // such as "120.5" below.
        QCOMPARE(custtest::js(saves(h).last()["debt"]), QString("0"));
        QCOMPARE(open.page->nameCtrl()->text(), QString());
        QVERIFY(waitFor([&] { return QApplication::focusWidget() == custscreen::field(open.page->row("供应商名称")); }));
        typeInto(open.page->row("供应商名称"), "连续乙");
        typeInto(open.page->row("期初应付"), "120.5");
        custscreen::altS(open.page);
        // The second request is counted before its reply has been handled; the emptied name field
        // shows that the save is finished.
        QVERIFY(waitFor([&] { return saves(h).size() == 2 && open.page->nameCtrl()->text().isEmpty(); }));
        // A question that must not come cannot be waited for, so it gets 100 ms to appear before
        // the check.
        QTest::qWait(100);
        QTRY_VERIFY(!ModalRoute::top()->findChild<ConfirmDialog *>());
        QVERIFY(open.page->isVisible());
        QCOMPARE(custtest::js(saves(h).last()["debt"]), QString("\"120.5\""));
        QCOMPARE(supplierCount(h), before + 2);
        // Leaving asks before it drops what is typed.
        QTest::keyClick(custscreen::field(open.page->row("供应商名称")), Qt::Key_Escape);
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("确认放弃输入的内容吗？"));
        // The result is empty although two suppliers were saved from this page: it tells how the
        // page was left, not what was stored.
        QVERIFY(!QCoro::waitFor(std::move(open.task)).has_value());
    }

    // A supplier that trades shows its payable and figures, and opens its statement.
    void tradingSupplier() {
        Host h;
        const int id = spltest::suppliers(h.sb, true).first();
        const SupplierData data = listed(id);
        auto open = openSupplier(data, true);
        QVERIFY(!open.page->row("期初应付"));
        QWidget *row = open.page->row("累计应付");
        QVERIFY(row);
        // A copy of the sandbox's own account for this supplier, so the expected figures follow
        // the store instead of being fixed here.
        const Json a = *SandboxPartners::of(h.sb.server()).account(id);
        auto *payable = row->findChild<SuperRichText *>("payable");
        // The payable comes from the list record, while the figures below it come from the
        // account.
        QCOMPARE(payable->text(), roundToTotal(data.debt.value_or(0)));
        auto *figures = row->findChild<SuperRichText *>("figures");
        QCOMPARE(figures->text(), QStringLiteral("交易%1单%2元\n付款%3笔%4元")
                                      .arg(a["bill_count"].get<int>())
                                      .arg(roundToTotal(a["bill_total"].get<double>()))
                                      .arg(a["acnt_count"].get<int>())
                                      .arg(roundToTotal(a["acnt_total"].get<double>())));
        clickButton(qobject_cast<ClickItem *>(row)->valueArea());
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<StatementDetailForm *>(); }));
        auto *statement = ModalRoute::top()->findChild<StatementDetailForm *>();
        QVERIFY(drive::shows(ModalRoute::top(), "交易明细"));
        QCOMPARE(statement->model().tpId, id);
        QCOMPARE(statement->model().name, *data.name);
        QCOMPARE(statement->partnerType(), 0);
        QVERIFY(drive::shows(statement, "供应商：" + *data.name));
        // Closed before its first page arrives: the late reply must find nothing to write into.
        ModalRoute::closeOwn(statement, {});
        // Editing: a save closes the page with the service's record.
        open.page->commentCtrl()->setText("改备注");
        custscreen::field(open.page->row("备注"))->setFocus();
        // The page was opened with continueAdd set, yet saving an existing supplier asks nothing,
        // so the task can be waited for directly.
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        const auto *s = std::any_cast<SupplierData>(&result);
        QVERIFY(s);
        QCOMPARE(s->comment, std::optional<QString>("改备注"));
        QCOMPARE(s->id, std::optional<int>(id));
    }

    void badInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty name") << "" << "0.0" << "必须输入供应商名";
        // Three blanks count as no name, even though blanks around a real name are kept.
        QTest::newRow("blank name") << "   " << "0.0" << "必须输入供应商名";
        // The limit applies to the size of the amount: 1000000000 is refused with either sign.
        QTest::newRow("too much") << "大额" << "1000000000" << "期初应付 金额过大，无法保存！";
        QTest::newRow("too much owed to us") << "大额" << "-1000000000" << "期初应付 金额过大，无法保存！";
    }
    void badInput() {
        QFETCH(QString, name);
        QFETCH(QString, debt);
        QFETCH(QString, toast);
        Host h;
        auto open = openSupplier(std::nullopt, true);
        // A negative figure cannot be typed: it comes as a loaded record would bring it.
        open.page->nameCtrl()->setText(name);
        open.page->debtCtrl()->setText(debt);
        custscreen::field(open.page->row("供应商名称"))->setFocus();
        custscreen::altS(open.page);
        QVERIFY(waitFor([&] { return h.toasted(toast); }));
        // The input is refused in the page itself, before a request is made.
        QVERIFY(saves(h).isEmpty());
        QVERIFY(open.page->isVisible());
        QCOMPARE(open.page->nameCtrl()->text(), name);
    }

    void minusCannotBeTyped() {
        Host h;
        auto open = openSupplier(std::nullopt, true);
        // Emptied first, so that the typed keys do not join the starting value. The minus is
        // ignored, 12.34 is taken, and the last 5 is dropped: the third decimal is cut off, not
        // rounded to 12.35.
        open.page->debtCtrl()->setText(QString());
        typeInto(open.page->row("期初应付"), "-12.345");
        QCOMPARE(open.page->debtCtrl()->text(), QString("12.34"));
    }

    // A refused save keeps the page and what was typed.
    void refusedSave() {
        Host h;
        auto open = openSupplier(std::nullopt, true);
        typeInto(open.page->row("供应商名称"), "被拒的供应商");
        // Serves the next POST only, so it has to be queued before Alt+S.
        h.sb.server().answerNext("POST", "base/supplier/list", SandboxReply::refusal(QStringLiteral("供应商暂不能保存")));
        custscreen::altS(open.page);
        QVERIFY(waitFor([&] { return h.toasted("供应商暂不能保存"); }));
        QVERIFY(open.page->isVisible());
        QCOMPARE(open.page->nameCtrl()->text(), QString("被拒的供应商"));
        // The question about adding another one belongs to a successful save and must not follow a
        // refusal.
        QVERIFY(!ModalRoute::top()->findChild<ConfirmDialog *>());
    }

    // Accepted without the record in the reply: saved, and saving again is no second supplier.
    void savedWithoutRecord() {
        Host h;
        ToastRecorder toasts;
        // The model is used without a page, so its return value can be checked directly.
        SupplierInfoModel m;
        m.nameCtrl = QStringLiteral("无回执供应商");
        h.sb.server().answerNext("POST", "base/supplier/list", SandboxReply::ok(Json::array()));
        const auto saved = QCoro::waitFor(m.saveSupplierInfo(std::nullopt));
        QVERIFY(saved);
        // Success and the record are told apart: the result is present, but its id is empty. The
        // name is then the one that was entered.
        QVERIFY(!saved->id);
        QCOMPARE(saved->name, std::optional<QString>("无回执供应商"));
        QCOMPARE(saves(h).size(), 1);
        QVERIFY(toasts.shown.isEmpty());
    }

    void shots_data() {
        // Two flags give four pictures, because a new and a trading supplier show different rows.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("trading");
        QTest::newRow("light new") << false << false;
        QTest::newRow("dark new") << true << false;
        QTest::newRow("light trading") << false << true;
        QTest::newRow("dark trading") << true << true;
    }
    void shots() {
        QFETCH(bool, dark);
        QFETCH(bool, trading);
        custscreen::useLook(dark);
        Host h;
        h.main.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        // Stays empty for a new supplier, which makes the page open as an add.
        std::optional<SupplierData> data;
        if (trading)
            data = listed(spltest::suppliers(h.sb, true).first());
        auto open = openSupplier(data, true);
        if (!trading) {
            typeInto(open.page->row("供应商名称"), "新的供应商");
            typeInto(open.page->row("电话"), "13800001111");
            custscreen::field(open.page->row("备注"))->setFocus();
        }
        custscreen::shot(open.page, QStringLiteral("page_%1_%2").arg(trading ? "trading" : "new", dark ? "dark" : "light"),
                         "/tmp/shots/suppliers");
    }
};

KELVO_TEST_CLASS(TestSupplierPage);
#include "tst_supplier_page.moc"

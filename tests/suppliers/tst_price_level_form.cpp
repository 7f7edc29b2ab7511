/*
 * Drives the price level form inside a test host and checks that the grid, the cached
 * Firm::priceLevelList and the sandbox server stay in step as levels are added, renamed and
 * removed. Adding, renaming and removing each open a question and finish only when it is answered.
 * So a test starts the action, answers with answerLevel() or custscreen::answer(), and only then
 * waits for the coroutine; waiting first would hang. Rows are looked up by the name they show.
 */
#include "suppliers/supplier_fixture.h"
#include "forms/base/price_level_form.h"
#include "model/price_level_model.h"
#include "network/dio_utils.h"
#include "pages/base/customer/customer_info_page.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widgets/dialog/price_level_dialog.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/media/widget_ui_presenter.h"

#include <QLineEdit>

using custscreen::Host;
using custscreen::waitFor;
using spltest::Json;
using spltest::shown;

namespace {

const QString kLevels = QStringLiteral("base/price/level");

// The name question of postLevel on top.
TextEditor *levelQuestion() {
    // Null while no modal is open. A modal with a BottomDataSheet is passed over, so an editor
    // inside a picker isn't taken for the name question.
    ModalRoute *top = ModalRoute::top();
    return top && !top->page()->findChild<BottomDataSheet *>() ? top->page()->findChild<TextEditor *>() : nullptr;
}

// The question can come up later than the action that asks it, so this waits for it before typing.
void answerLevel(const QString &text) {
    QVERIFY(waitFor([] { return levelQuestion() != nullptr; }));
    QLineEdit *field = levelQuestion()->field();
    field->setFocus();
    // The field may already hold text: the old name in a rename, or what a test typed before.
    // Clearing it first also lets an empty answer really be empty.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
    clickButton(ModalRoute::top()->page()->findChild<ExIconButton *>("okButton"));
}

// Keeps the cache's order, so the result can be held against rowNames() as it is. Each level must
// have a name.
QStringList cachedNames() {
    QStringList out;
    for (const auto &l : Firm::priceLevelList)
        out << *l.name;
    return out;
}

QStringList rowNames(PriceLevelForm *form) {
    QStringList out;
    for (const auto &row : form->gridController()->rows())
        out << shown(row, "name");
    return out;
}

// The first row showing the name; an empty pointer means none does.
MosraRowPtr rowNamed(PriceLevelForm *form, const QString &name) {
    for (const auto &row : form->gridController()->rows())
        if (shown(row, "name") == name)
            return row;
    return {};
}

} // namespace

class TestPriceLevelForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { WidgetUiPresenter::install(); }
    // Runs after each test function, so the dark look of a screenshot doesn't reach the next test.
    void cleanup() { custscreen::useLook(false); }

    // The cache is the list: nothing is asked for; what the columns show.
    void listsTheCache() {
        Host h;
        // Drops the requests made while the host started, so that those left belong to opening the
        // form.
        h.sb.server().clearRequests();
        auto *form = spltest::openTab(new PriceLevelForm, "报价类型");
        QVERIFY(custtest::sent(h.sb, "GET", kLevels).isEmpty());
        QCOMPARE(rowNames(form), cachedNames());
        const auto rows = form->gridController()->rows();
        // The names just matched in order, so index i is the same level in the grid and in the
        // cache.
        for (int i = 0; i < rows.size(); ++i) {
            const auto &l = Firm::priceLevelList[i];
            QCOMPARE(shown(rows[i], "type"), PriceLevelForm::typeLabel(*l.type));
            QCOMPARE(shown(rows[i], "sys"), *l.sys ? QString("√") : QString());
        }
        QCOMPARE(PriceLevelForm::typeLabel("P"), QString("进货价"));
        QCOMPARE(PriceLevelForm::typeLabel("R"), QString("零售价"));
        QCOMPARE(PriceLevelForm::typeLabel("S"), QString("批发价"));
    }

    // More levels than a page: one load, each level once, however far the grid goes.
    void oneLoad() {
        Host h;
        // A copy, because append() may move the list's storage and would leave a reference into it
        // dangling.
        const PriceLevelData model = Firm::priceLevelList.last();
        for (int i = 0; i < 60; ++i) {
            PriceLevelData l = model;
            // Ids 1000 to 1059 and numbered names keep the added levels apart from one another.
            l.id = 1000 + i;
            l.name = QStringLiteral("等级%1").arg(i);
            Firm::priceLevelList.append(l);
        }
        auto *form = spltest::openTab(new PriceLevelForm, "报价类型");
        QCOMPARE(form->gridController()->rows().size(), Firm::priceLevelList.size());
        QVERIFY(form->gridController()->isLastPage());
        // Asking the grid to build further must add no row: the whole cache came with the first
        // load.
        QCoro::waitFor(form->gridController()->buildGridData(false));
        QCOMPARE(form->gridController()->rows().size(), Firm::priceLevelList.size());
    }

    void addRenameDelete() {
        Host h;
        auto *form = spltest::openTab(new PriceLevelForm, "报价类型");
        // Needed twice: the grid must hold one more row after the add, and this many again after
        // the removal.
        const int before = form->gridController()->rows().size();
        // Add: an eleventh character cannot be typed; the new level is the last row and cached.
        clickButton(form->addButton());
        QVERIFY(waitFor([] { return levelQuestion() != nullptr; }));
        QLineEdit *field = levelQuestion()->field();
        field->setFocus();
        typeText(field, "一二三四五六七八九十多");
        QCOMPARE(field->text(), QString("一二三四五六七八九十"));
        // The question is still open with ten characters in it; answerLevel() clears them and
        // answers that same question.
        answerLevel("二批价");
        // The add was started by a click, so there is no coroutine here to wait for, and the new
        // row is the sign that it's done.
        QVERIFY(waitFor([&] { return form->gridController()->rows().size() == before + 1; }));
        const MosraRowPtr added = form->gridController()->rows().last();
        QCOMPARE(shown(added, "name"), QString("二批价"));
        QCOMPARE(shown(added, "type"), QString("批发价"));
        // The user gives only a name. The level goes out with a null id and type S, which is why
        // its row shows the wholesale label.
        QCOMPARE(custtest::js(custtest::bodyOf(custtest::sent(h.sb, "POST", kLevels).last())),
                 custtest::js(Json::parse(R"({"id":null,"name":"二批价","type":"S"})")));
        QCOMPARE(cachedNames().last(), QString("二批价"));
        // The goods rows price every level of the firm's, the new one too.
        {
            FetchArgs args{.url = QStringLiteral("base/goods/list"),
                           .getParam = QueryParams{{QStringLiteral("page"), QStringLiteral("1")},
                                                   {QStringLiteral("page_size"), QStringLiteral("3")},
                                                   {QStringLiteral("get_price"), QStringLiteral("true")}}};
            const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
            QVERIFY(reply.ok() && reply.data);
            const Json rows = reply.data->value("data", Json::array());
            QVERIFY(!rows.empty());
            QStringList priced;
            for (const auto &p : rows.at(0).value("price", Json::array()))
                priced << QString::fromStdString(p.value("price_name", std::string()));
            // With equal counts, no level may be missing from the goods' prices and none may come
            // twice.
            QCOMPARE(priced.size(), Firm::priceLevelList.size());
            QVERIFY2(priced.contains("二批价"), qPrintable(priced.join(',')));
        }

        // Rename a retail level: it stays retail.
        MosraRowPtr retail = rowNamed(form, "零售价");
        QVERIFY(retail);
        // Left running: it is held until the question has been answered.
        auto renaming = form->renameLevel(retail);
        answerLevel("门市价");
        QCoro::waitFor(std::move(renaming));
        QCOMPARE(shown(retail, "name"), QString("门市价"));
        QCOMPARE(shown(retail, "type"), QString("零售价"));
        QVERIFY(cachedNames().contains("门市价"));

        // A system level is refused: row and cache stay.
        MosraRowPtr sys = rowNamed(form, "批发价");
        auto refusing = form->removeLevel(sys);
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("确认删除【批发价】"));
        QCoro::waitFor(std::move(refusing));
        // The refusal comes only after the user has confirmed, as a toast.
        QVERIFY(h.toasted("系统报价类型【批发价】不能删除"));
        QVERIFY(form->gridController()->rows().contains(sys));
        QVERIFY(cachedNames().contains("批发价"));

        // The new one goes from the grid, the cache and the customer page's picker.
        auto removing = form->removeLevel(added);
        QVERIFY(custscreen::answer(true));
        QCoro::waitFor(std::move(removing));
        QCOMPARE(form->gridController()->rows().size(), before);
        QVERIFY(!cachedNames().contains("二批价"));
        auto *page = new CustomerInfoPage(std::nullopt, false);
        // Neither this task nor the picker's is waited for, as the page and the sheet stay open
        // until the test ends.
        auto open = FormRoutes::inst().to(page);
        QVERIFY(waitFor([page] { return page->loaded(); }));
        auto picking = page->pickPriceLevel();
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->page()->findChild<BottomDataSheet *>(); }));
        auto *sheet = ModalRoute::top()->page()->findChild<BottomDataSheet *>();
        QVERIFY(waitFor([sheet] { return sheet->itemCount() > 0; }));
        // A level known to exist must show first; otherwise a sheet that lists nothing useful
        // would pass the next check.
        QVERIFY(drive::shows(sheet, "VIP价"));
        QVERIFY(!drive::shows(sheet, "二批价"));
    }

    // A level customers use is refused; cancelling or an empty name sends nothing.
    void refusedAndCancelled() {
        Host h;
        auto *form = spltest::openTab(new PriceLevelForm, "报价类型");
        MosraRowPtr vip = rowNamed(form, "VIP价");
        QVERIFY(vip);
        // The refusal below needs a level in use, so the test first proves that some partner's
        // level_id is this row's id.
        bool used = false;
        for (const auto &p : SandboxPartners::of(h.sb.server()).all())
            used = used || p.value("level_id", Json()) == spltest::rowJson(vip, "id");
        QVERIFY(used);
        auto refusing = form->removeLevel(vip);
        QVERIFY(custscreen::answer(true));
        QCoro::waitFor(std::move(refusing));
        QVERIFY(h.toasted("报价类型【VIP价】已有客户使用，不能删除"));
        QVERIFY(form->gridController()->rows().contains(vip));
        auto adding = form->addLevel();
        answerLevel("");
        QCoro::waitFor(std::move(adding));
        // The host is new in this test, so this covers every POST to the level path since it
        // started.
        QVERIFY(custtest::sent(h.sb, "POST", kLevels).isEmpty());
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        // Set before the host is built, so that its widgets come up in the look being shot.
        custscreen::useLook(dark);
        Host h;
        h.main.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        auto *form = spltest::openTab(new PriceLevelForm, "报价类型");
        custscreen::shot(form, QStringLiteral("price_levels_%1").arg(dark ? "dark" : "light"), "/tmp/shots/suppliers");
    }
};

KELVO_TEST_CLASS(TestPriceLevelForm);
#include "tst_price_level_form.moc"

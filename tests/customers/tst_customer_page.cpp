/*
 * Drives the customer record page, its address page and its label page against a sandbox service,
 * and checks both what the user sees and what was sent. Each test body makes its own Host and
 * opens a page as a route, which yields a task that ends when the route closes; the std::any
 * inside is the page's result. Input arrives as typed text or straight through the controllers,
 * then a save or a close ends the page and the task is awaited. Awaiting a task whose page nothing
 * closes would hang the test.
 */
#include "customers/screen_fixture.h"
#include "model/cust_address_model.h"
#include "model/cust_info_model.h"
#include "widgets/button/switch_button.h"
#include "model/tp_model.h"
#include "pages/base/customer/info_address_page.h"
#include "pages/base/customer/info_label_page.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/ex_button.h"

#include <QClipboard>
#include <QGuiApplication>

using custscreen::Host;
using custscreen::waitFor;

namespace {

// Id of the sandbox customer whose record page shows 累计欠款 in place of 期初欠款, see tradingCustomer().
constexpr int kTradingCustomer = 2;

// A record page opened as the screens open it, once its loads ended.
struct OpenPage {
    // Not owned here: the route may close and take the page away while this struct is still held,
    // so use it only while the route is open.
    CustomerInfoPage *page;
    // Ends with the page's result once the route closes. It is moved into QCoro::waitFor, so it
    // can be awaited once.
    QCoro::Task<std::any> task;
};

// Starts the route first and then spins the event loop until the page reports its loads done. The
// result of the wait is dropped, so a page that never finishes loading is still returned and fails
// later in the test.
OpenPage openPage(std::optional<CustomerData> data, bool continueAdd) {
    auto *page = new CustomerInfoPage(std::move(data), continueAdd);
    OpenPage out{page, FormRoutes::inst().to(page)};
    // The wait runs the event loop, in which the page could be deleted; the QPointer then turns
    // null and ends the wait instead of leaving a dangling pointer to call.
    QPointer<CustomerInfoPage> guard(page);
    waitFor([guard] { return !guard || guard->loaded(); });
    return out;
}

// Waits until the top route holds a page of this type, then looks it up again, since the wait
// itself returns just a bool. Null when no such page came up in time.
template <class Page>
Page *topPage() {
    waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<Page *>(); });
    return ModalRoute::top() ? ModalRoute::top()->findChild<Page *>() : nullptr;
}

// Takes the editor inside a form row, focuses it and types into it, so the text takes the way of
// user input rather than that of setText(). A failed QVERIFY leaves only this helper; the calling
// test runs on.
void typeInto(QWidget *row, const QString &text) {
    QWidget *f = custscreen::field(row);
    QVERIFY(f);
    f->setFocus();
    typeText(f, text);
}

} // namespace

class TestCustomerPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and each data row, so the dark look set by shots() does not leak into
    // the next one.
    void cleanup() { custscreen::useLook(false); }

    // The bill's customer picker adds one: the page closes at once with it.
    void addFromPicker() {
        Host h;
        auto open = openPage(std::nullopt, false);
        // The name has the focus as soon as the page is loaded, so the user can type without a
        // click.
        QCOMPARE(QApplication::focusWidget(), custscreen::field(open.page->row("客户名称")));
        typeInto(open.page->row("客户名称"), "测试客户乙");
        // The discount is typed in tenths: 8 goes out as 0.8, checked in the request body below.
        typeInto(open.page->row("享受折扣"), "8");
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        // The pointer form of any_cast gives null for another type instead of throwing, so a page
        // that closed without a customer fails the check below and not by an exception.
        const auto *c = std::any_cast<CustomerData>(&result);
        QVERIFY(c && c->id);
        const Json body = custtest::bodyOf(custtest::sent(h.sb, "POST", "base/customer/list").last());
        // The two amounts travel differently: discount is a bare JSON number, while the untouched
        // opening debt is a string, which is why its expected text carries quotes.
        QCOMPARE(custtest::js(body["discount"]), QString("0.8"));
        QCOMPARE(custtest::js(body["ini_debt"]), QString("\"0.0\""));
        // Read back by the returned id, which shows that the id belongs to the stored customer and
        // not just to the page's result.
        const auto tp = QCoro::waitFor(TpModel::loadTp(*c->id));
        QVERIFY(tp);
        QCOMPARE(tp->name, std::optional<QString>("测试客户乙"));
    }

    // Three saves fail in turn on the same open page: no name, a debt that is too large, and a
    // refusal by the service. The first two must be stopped on the page, so no customer request
    // may exist until the third.
    void emptyNameAndBadDebt() {
        Host h;
        auto open = openPage(std::nullopt, false);
        custscreen::altS(open.page);
        QVERIFY(waitFor([&] { return h.toasted("必须输入客户名"); }));
        typeInto(open.page->row("客户名称"), "丙");
        open.page->debtCtrl()->setText("1000000000");
        // The amount is set in the model as well as in the editor, so the check meets it whichever
        // of the two the save reads.
        open.page->model.debtCtrl = "1000000000";
        custscreen::altS(open.page);
        QVERIFY(waitFor([&] { return h.toasted("期初欠款 金额过大，无法保存！"); }));
        QVERIFY(custtest::sent(h.sb, "POST", "base/customer/list").isEmpty());
        // A failed save keeps everything typed.
        open.page->model.debtCtrl = "0";
        // The refusal is queued before the save and answers just the next matching request.
        h.sb.server().answerNext("POST", "base/customer/list", SandboxReply::refusal("保存失败"));
        custscreen::altS(open.page);
        QVERIFY(waitFor([&] { return h.toasted("保存失败"); }));
        QCOMPARE(open.page->nameCtrl()->text(), QString("丙"));
        QVERIFY(ModalRoute::top());
        open.page->model.nameCtrl.clear();
        ModalRoute::closeOwn(open.page);
    }

    void leavingAsksFirst_data() {
        QTest::addColumn<bool>("byButton"); // the window's close, else Esc
        QTest::newRow("close button") << true;
        QTest::newRow("Esc") << false;
    }
    // A new customer's input is not dropped unasked, whichever way the window is left.
    void leavingAsksFirst() {
        QFETCH(bool, byButton);
        Host h;
        auto open = openPage(std::nullopt, false);
        typeInto(open.page->row("客户名称"), "未保存客户");
        // Leaves the page in the way the data row asks for. It is called twice, so both the
        // refused and the confirmed exit take the same path.
        const auto leave = [&] {
            if (byButton) {
                QWidget *close = open.page->findChild<QWidget *>(QStringLiteral("floatingClose"));
                QVERIFY(close);
                // The close button may show up a little after the page, and a press has to wait
                // for it.
                QTRY_VERIFY(close->isVisible());
                drive::press(close);
            } else {
                // The key goes to the focused widget, as from a real keyboard, so without a focus
                // there is nothing to send it to.
                QVERIFY(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        };
        // First try, answered with no: the dialog goes, the route stays open, which the unfinished
        // task proves, and the typed name is still there.
        leave();
        QString question;
        QVERIFY(custscreen::answer(false, &question));
        QVERIFY(question.contains("确认放弃输入的内容吗？"));
        QTRY_VERIFY(!ModalRoute::top()->findChild<ConfirmDialog *>());
        QVERIFY(!open.task.isReady());
        QCOMPARE(open.page->nameCtrl()->text(), QString("未保存客户"));
        // The dialog may have taken the focus, and the Esc variant needs it back inside the page
        // for the second try.
        custscreen::field(open.page->row("客户名称"))->setFocus();
        leave();
        QVERIFY(custscreen::answer(true));
        QTRY_VERIFY(open.task.isReady());
        QVERIFY(custtest::sent(h.sb, "POST", "base/customer/list").isEmpty());
    }

    // The continue question once; later saves clear the form silently.
    void continueAdding() {
        // With continueAdd set, a save of a new customer does not end the route. The first save
        // asks, and a yes empties the form and sets continued; the second save empties it again
        // with no dialog.
        Host h;
        auto open = openPage(std::nullopt, true);
        typeInto(open.page->row("客户名称"), "连续一");
        custscreen::altS(open.page);
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("客户保存成功！是否继续添加？"));
        QVERIFY(waitFor([&] { return open.page->nameCtrl()->text().isEmpty(); }));
        QVERIFY(open.page->continued);
        typeInto(open.page->row("客户名称"), "连续二");
        custscreen::altS(open.page);
        // The request count is awaited first. An empty name field alone would not show that the
        // second customer had been sent.
        QVERIFY(waitFor([&] { return custtest::sent(h.sb, "POST", "base/customer/list").size() == 2; }));
        QVERIFY(waitFor([&] { return open.page->nameCtrl()->text().isEmpty(); }));
        QVERIFY(!ModalRoute::top()->findChild<ConfirmDialog *>());
        ModalRoute::closeOwn(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        // Two customers were saved, yet closing the page by hand yields no customer: only a save
        // that closes the page returns one.
        QVERIFY(!std::any_cast<CustomerData>(&result));
    }

    void tradingCustomer() {
        Host h;
        const auto data = QCoro::waitFor(CustInfoModel::loadCustomerInfo(kTradingCustomer));
        // continueAdd is true here too, but saving an existing record closes the page at once and
        // asks nothing, unlike in continueAdding().
        auto open = openPage(data, true);
        QVERIFY(open.page->row("累计欠款"));
        QVERIFY(!open.page->row("期初欠款"));
        QVERIFY(open.page->findChild<ExButton *>("goReceipt"));
        QVERIFY(open.page->findChild<QWidget *>("callButton"));
        // Emptied first, so that the stored comment is just the typed text and not a mix with an
        // earlier one.
        open.page->commentCtrl()->setText(QString());
        typeInto(open.page->row("备注"), "改过");
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        const auto *c = std::any_cast<CustomerData>(&result);
        QVERIFY(c);
        QCOMPARE(c->comment, std::optional<QString>("改过"));
        QCOMPARE(custtest::js(custtest::storedCustomer(h.sb, kTradingCustomer)["comment"]), QString("\"改过\""));
    }

    // Alt+S while the labels load would clear them on the service.
    void saveWhileLoading() {
        Host h;
        const auto data = QCoro::waitFor(CustInfoModel::loadCustomerInfo(kTradingCustomer));
        // Holds back the label reply, so there is a stretch in which the customer's fields are
        // filled while loaded() is still false. openPage() cannot be used here because it waits
        // that stretch out.
        h.sb.server().delayNext("GET", "base/customer/label", 600);
        auto *page = new CustomerInfoPage(data, true);
        auto task = FormRoutes::inst().to(page);
        QVERIFY(waitFor([&] { return page->isVisible() && !page->nameCtrl()->text().isEmpty(); }));
        QVERIFY(!page->loaded());
        clickButton(page->findChild<QWidget *>("infoSave"));
        const bool told = waitFor([&] { return h.toasted("客户资料还在加载，请稍后保存"); });
        // The toasts seen so far go into the failure message, to tell a wrong toast from none.
        QStringList shown;
        for (const auto &t : h.toasts.shown)
            shown << t.text;
        QVERIFY2(told, qPrintable(shown.join('|') + " name=" + page->nameCtrl()->text()));
        QVERIFY(custtest::sent(h.sb, "POST", "base/customer/list").isEmpty());
        // The delayed reply is let in before the page closes, so it does not arrive after the test
        // has let go of the page.
        QVERIFY(waitFor([&] { return page->loaded(); }));
        ModalRoute::closeOwn(page);
        QCoro::waitFor(std::move(task));
    }

    // An address of a customer not saved yet goes out with its save.
    void addressOfNewCustomer() {
        Host h;
        auto open = openPage(std::nullopt, false);
        // The call runs up to the open address page and is suspended there. Its task has to be
        // kept and is awaited only after that page was saved.
        auto adding = open.page->addAddress();
        auto *addr = topPage<InfoAddressPage>();
        QVERIFY(addr);
        addr->linkmanCtrl()->setText("小李");
        addr->addressCtrl()->setText("浙江省杭州市西湖区文三路100号");
        clickButton(addr->findChild<QWidget *>("infoSave"));
        QCoro::waitFor(std::move(adding));
        // The address now lives in the page's model alone; with no customer id to attach it to, no
        // address request may have gone out yet.
        QCOMPARE(open.page->model.addrList.size(), 1);
        QVERIFY(open.page->addressRow(0));
        QVERIFY(custtest::sent(h.sb, "POST", "base/customer/address").isEmpty());
        typeInto(open.page->row("客户名称"), "带地址的客户");
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        // The value form of any_cast throws on another type, so a page closed without a customer
        // ends the test here.
        const int id = *std::any_cast<CustomerData>(result).id;
        const auto held = QCoro::waitFor(CustInfoModel::loadCustomerInfo(id));
        QCOMPARE(held->addr->size(), 1);
        QCOMPARE(held->addr->first().linkman, std::optional<QString>("小李"));
        // Nothing in this test set the mark: the first address of a customer becomes the default
        // by itself.
        QCOMPARE(held->addr->first().defAddress, std::optional<bool>(true));
    }

    // The address page edits a copy: a cancel leaves the record as it was;
    // a save moves the default mark.
    void addressEdits() {
        Host h;
        const auto data = QCoro::waitFor(CustInfoModel::loadCustomerInfo(kTradingCustomer));
        auto open = openPage(data, true);
        CustomerAddressData a;
        a.tpId = kTradingCustomer;
        a.linkman = "甲";
        a.address = "地址一";
        a.defAddress = true;
        a.id = QCoro::waitFor(CustAddressModel::postAddress(a));
        a.linkman = "乙";
        a.address = "地址二";
        // The id from the first post is dropped, so that the second post creates another address
        // instead of naming the first one.
        a.id.reset();
        a.id = QCoro::waitFor(CustAddressModel::postAddress(a));
        // Reloaded so that the model holds the addresses as the service keeps them after both
        // posts.
        open.page->model.addrList = QCoro::waitFor(CustAddressModel::loadAddressList(kTradingCustomer));
        const int n = open.page->model.addrList.size();
        QVERIFY(n >= 2);
        const QString before = *open.page->model.addrList[0].linkman;
        auto editing = open.page->editAddress(0);
        auto *addr = topPage<InfoAddressPage>();
        addr->linkmanCtrl()->setText("取消的改动");
        QWidget *first = addr->findChildren<TextEditor *>().first()->input();
        // Esc has to reach a widget of the address page; its first editor takes the focus for
        // that.
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Escape);
        QCoro::waitFor(std::move(editing));
        QCOMPARE(*open.page->model.addrList[0].linkman, before);
        // The loop does not stop at a hit, so this ends as the highest index without the default
        // mark, or -1 when each address has it.
        int firstNotDefault = -1;
        for (int i = 0; i < n; ++i)
            if (!open.page->model.addrList[i].defAddress.value_or(false))
                firstNotDefault = i;
        QVERIFY(firstNotDefault >= 0);
        editing = open.page->editAddress(firstNotDefault);
        addr = topPage<InfoAddressPage>();
        addr->findChild<FSwitch *>("defaultSwitch")->handleTap();
        QVERIFY(addr->defAddress);
        clickButton(addr->findChild<QWidget *>("infoSave"));
        QCoro::waitFor(std::move(editing));
        // Exactly one address may carry the mark: the one just edited has gained it and any
        // earlier holder has lost it.
        for (int i = 0; i < n; ++i)
            QCOMPARE(open.page->model.addrList[i].defAddress.value_or(false), i == firstNotDefault);
        QVERIFY(open.page->addressRow(firstNotDefault)->findChild<QWidget *>("defaultMark"));
        ModalRoute::closeOwn(open.page);
    }

    // The numbers are text lengths in characters, and an empty refusal means the save must
    // succeed. The limits are inclusive: 100 passes and 101 is refused. There is no row for an
    // address of 251, since the editor cuts it before a save could see it.
    void addressChecks_data() {
        QTest::addColumn<int>("linkman");
        QTest::addColumn<int>("tel");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("limits") << 100 << 100 << 250 << "";
        QTest::newRow("receiver 101") << 101 << 5 << 5 << "收货人名称太长";
        QTest::newRow("telephone 101") << 5 << 101 << 5 << "电话输入太长";
        QTest::newRow("empty receiver") << 0 << 5 << 5 << "收货人不能为空";
        QTest::newRow("empty address") << 5 << 5 << 0 << "详细地址不能为空";
        // -1 stands for three spaces. The emptiness check does not trim, so a blank receiver is
        // accepted.
        QTest::newRow("blank receiver") << -1 << 5 << 5 << "";
    }
    void addressChecks() {
        QFETCH(int, linkman);
        QFETCH(int, tel);
        QFETCH(int, address);
        QFETCH(QString, refusal);
        Host h;
        auto *page = new InfoAddressPage(CustomerAddressData{}, std::nullopt);
        auto task = FormRoutes::inst().to(page);
        QVERIFY(waitFor([&] { return page->isVisible(); }));
        page->linkmanCtrl()->setText(linkman < 0 ? QString("   ") : QString(linkman, u'人'));
        page->telCtrl()->setText(QString(tel, u'1'));
        page->addressCtrl()->setText(QString(address, u'址'));
        QCoro::waitFor(page->save());
        // An accepted save closes the page with the address as its result. A refused one leaves
        // the page open, so it must be closed here before its task can end.
        if (refusal.isEmpty()) {
            const std::any result = QCoro::waitFor(std::move(task));
            QVERIFY(std::any_cast<CustomerAddressData>(&result));
        } else {
            QVERIFY(h.toasted(refusal));
            ModalRoute::closeOwn(page);
            QCoro::waitFor(std::move(task));
        }
        // The address field itself stops at 250.
        auto *again = new InfoAddressPage(CustomerAddressData{}, std::nullopt);
        auto task2 = FormRoutes::inst().to(again);
        QVERIFY(waitFor([&] { return again->isVisible(); }));
        // The address is the third editor on the page; a new editor placed before it would shift
        // this index.
        auto *field = again->findChildren<TextEditor *>().at(2);
        field->pasteText(QString(251, u'址'));
        QCOMPARE(field->text().size(), 250);
        ModalRoute::closeOwn(again);
        QCoro::waitFor(std::move(task2));
    }

    void recognition() {
        Host h;
        auto *page = new InfoAddressPage(CustomerAddressData{}, std::nullopt);
        auto task = FormRoutes::inst().to(page);
        QVERIFY(waitFor([&] { return page->isVisible(); }));
        // The clipboard is shared by the whole process, so it is emptied rather than assumed
        // empty. The page must then tell the user and send no recognition request.
        QGuiApplication::clipboard()->clear();
        QCoro::waitFor(page->recognise());
        QVERIFY(h.toasted("你没有复制任何地址信息，无法识别！"));
        QVERIFY(custtest::sent(h.sb, "GET", "base/cloud/address").isEmpty());
        QGuiApplication::clipboard()->setText("收货人 张三 13912345678 浙江省杭州市西湖区文三路100号");
        QCoro::waitFor(page->recognise());
        QCOMPARE(page->linkmanCtrl()->text(), QString("张三"));
        QCOMPARE(page->telCtrl()->text(), QString("13912345678"));
        QCOMPARE(page->addressCtrl()->text(), QString("浙江省杭州市西湖区文三路100号"));
        // The source text is used up once its parts have been spread over the three fields.
        QVERIFY(page->pasteText.isEmpty());
        ModalRoute::closeOwn(page);
        QCoro::waitFor(std::move(task));
    }

    void labels() {
        Host h;
        auto *page = new InfoLabelPage({CustomerLabelData{.id = 1, .name = QStringLiteral("批发商")},
                                        CustomerLabelData{.id = 99, .name = QStringLiteral("旧标签")}});
        // The given labels count before the groups arrive.
        QCOMPARE(page->selectList.size(), 2);
        auto task = FormRoutes::inst().to(page);
        // The chip is awaited as well as the load, because the chips are what the test clicks.
        QVERIFY(waitFor([&] { return page->loaded() && page->chip("零售店"); }));
        clickButton(page->chip("零售店"));
        QVERIFY(waitFor([&] { return page->chosen(2); }));
        // A refused deletion keeps the chip; an accepted one takes it.
        h.sb.server().answerNext("DELETE", "base/customer/label", SandboxReply::refusal("删除失败"));
        // The queued refusal is spent on this call, so the identical call below gets the sandbox's
        // ordinary answer.
        QCoro::waitFor(page->deleteLabel(2));
        QVERIFY(page->chosen(2));
        QVERIFY(page->chip("零售店"));
        QCoro::waitFor(page->deleteLabel(2));
        QVERIFY(waitFor([&] { return !page->chip("零售店"); }));
        QVERIFY(!page->chosen(2));
        // The new label is not clicked afterwards, yet it appears in the result: adding a label
        // also chooses it.
        QCoro::waitFor(page->addLabel("地区", "绍兴"));
        QVERIFY(waitFor([&] { return page->chip("绍兴"); }));
        custscreen::altS(page);
        const std::any result = QCoro::waitFor(std::move(task));
        const auto *items = std::any_cast<QList<PubSelectItem>>(&result);
        QVERIFY(items);
        QStringList names;
        for (const auto &i : *items)
            names << i.name;
        // The given labels come first in their order, id 99 included, and the added one last; the
        // deleted 零售店 is gone.
        QCOMPARE(names, QStringList({"批发商", "旧标签", "绍兴"}));
    }

    void labelsChosenOnRecordPage() {
        Host h;
        auto open = openPage(std::nullopt, false);
        auto choosing = open.page->selectLabel();
        auto *labels = topPage<InfoLabelPage>();
        QVERIFY(waitFor([&] { return labels->loaded() && labels->chip("月结"); }));
        clickButton(labels->chip("月结"));
        custscreen::altS(labels);
        QCoro::waitFor(std::move(choosing));
        QCOMPARE(open.page->model.labelList.size(), 1);
        typeInto(open.page->row("客户名称"), "有标签的客户");
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        const int id = *std::any_cast<CustomerData>(result).id;
        // Asks the sandbox's own store, so the label is known to have reached the service and not
        // only the page's model.
        QCOMPARE(SandboxPartners::of(h.sb.server()).labelsOf(id).size(), 1);
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // Set before the Host is built, so the window and pages are created in the chosen look.
        custscreen::useLook(dark);
        Host h;
        h.main.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        auto fresh = openPage(std::nullopt, false);
        custscreen::shot(fresh.page, "record_new_" + look);
        ModalRoute::closeOwn(fresh.page);
        QCoro::waitFor(std::move(fresh.task));
        const auto data = QCoro::waitFor(CustInfoModel::loadCustomerInfo(kTradingCustomer));
        auto trading = openPage(data, true);
        custscreen::shot(trading.page, "record_trading_" + look);
        auto editing = trading.page->editAddress(0);
        if (auto *addr = topPage<InfoAddressPage>()) {
            custscreen::shot(addr, "address_" + look);
            ModalRoute::closeOwn(addr);
        }
        // Each sub-page is closed and its task awaited before the next one opens, so the record
        // page is on top again for the next step.
        QCoro::waitFor(std::move(editing));
        auto choosing = trading.page->selectLabel();
        auto *labels = topPage<InfoLabelPage>();
        QVERIFY(waitFor([&] { return labels->loaded(); }));
        custscreen::shot(labels, "labels_" + look);
        ModalRoute::closeOwn(labels);
        QCoro::waitFor(std::move(choosing));
        ModalRoute::closeOwn(trading.page);
        QCoro::waitFor(std::move(trading.task));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output must be included after it.
KELVO_TEST_CLASS(TestCustomerPage);
#include "tst_customer_page.moc"

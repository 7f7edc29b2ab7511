// The promotion goods page over the garment shop, driven through the window.
#include "staff/staff_fixture.h"

#include "pages/base/goods/goods_info_page.h"
#include "pages/mall/multi_select_goods_page.h"
#include "pages/mall/promote/promote_goods_page.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/list/lazy_list.h"
#include "widgets/routes/form_routes.h"

#include <QScrollBar>
#include <memory>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;

// The goods page opened as its callers open it, its result kept.
struct GoodsHost : custscreen::Host {
    // Taken from the route on top when open() runs, and not cleared when the page closes, so it
    // may be read only while that page is still open.
    PromoteGoodsPage *page = nullptr;
    // Shared with the opener, which resumes when the window goes, maybe after the host.
    std::shared_ptr<std::optional<std::any>> closed = std::make_shared<std::optional<std::any>>();
    // Refers into the optional behind `closed`, so `closed` has to be declared first: members are
    // initialised in the order of their declaration.
    std::optional<std::any> &result = *closed;

    void open(QList<int> ids, int type) {
        main.win->resize(1280, 800);
        // asked() counts from here, so its first entry is the first page of this opening.
        sb.server().clearRequests();
        auto *p = new PromoteGoodsPage(std::move(ids), type);
        // The lambda captures nothing and takes both values as parameters. The closure object is
        // gone at the end of this statement, while a coroutine's parameters are copied into its
        // frame and last until it finishes.
        [](std::shared_ptr<std::optional<std::any>> into, QWidget *screen) -> QCoro::Task<> {
            auto opening = FormRoutes::inst().to(screen);
            *into = co_await std::move(opening);
        }(closed, p);
        page = stafftest::topPage<PromoteGoodsPage>();
        settle();
    }
    // The first pause lets a request that a click has queued get started; without it the wait
    // could find nothing pending and end too early. The result of waitFor is not checked, so a
    // timeout shows only in the checks that follow.
    void settle() {
        QTest::qWait(20);
        waitFor([this] { return !page || (!page->isLoading && DioUtils::pendingCalls() == 0); });
        QTest::qWait(20);
    }
    // Empty in two cases: the page is still open, or it closed with something other than a list of
    // ids. A test that expects nothing back therefore waits for `result` first. The pointer form
    // of any_cast gives null instead of throwing.
    std::optional<QList<int>> handedBack() const {
        if (!result)
            return std::nullopt;
        const auto *ids = std::any_cast<QList<int>>(&*result);
        return ids ? std::optional<QList<int>>(*ids) : std::nullopt;
    }
    // The bodies of the goods requests, each as its ids.
    QList<QList<int>> asked() {
        QList<QList<int>> out;
        for (const auto &r : custtest::sent(sb, "POST", "base/goods/raw_goods_list")) {
            QList<int> ids;
            // Const on purpose of lookup: a const nlohmann object does not create a key on [], so
            // "goods_id_list" must be in the body.
            const Json body = custtest::bodyOf(r);
            for (const auto &id : body["goods_id_list"])
                ids << id.get<int>();
            out << ids;
        }
        return out;
    }
    // The loaded rows only, which can be fewer than the ids in the page's list. A row without an
    // id counts as 0.
    QList<int> rowIds() const {
        QList<int> out;
        for (const auto &g : page->dataList)
            out << g.id.value_or(0);
        return out;
    }
    // Each round loads at most the next page, and the maximum is read anew because the list grows.
    // The limit of ten rounds keeps a page that never reports its end from hanging the test.
    void scrollToEnd() {
        for (int i = 0; i < 10 && !page->noMore; ++i) {
            QScrollBar *bar = page->listView()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QTest::qWait(30);
            settle();
        }
    }
    // Shelved goods of the firm, in catalogue order.
    QList<int> worldGoods(int count) {
        // Gives fewer than `count` ids when the firm has fewer goods.
        QList<int> out;
        for (const Json &g : SandboxWorld::of(sb.server()).goods().all())
            if (out.size() < count)
                out << g.value("id", 0);
        return out;
    }
    // False both for a widget that does not exist and for one that is hidden. isVisibleTo ignores
    // whether the window itself is shown, so only the page's own hiding counts.
    bool shown(const char *name) const {
        auto *w = page->findChild<QWidget *>(QString::fromLatin1(name));
        return w && w->isVisibleTo(page);
    }
};

} // namespace

class TestPromoteGoodsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this after each test function and each of its data rows, also after a failed
    // one, so a dark look from shots() does not reach the next test.
    void cleanup() { custscreen::useLook(false); }

    void titles_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("taking part") << 1 << "添加参与的货品";
        QTest::newRow("left out") << 2 << "添加不参与的货品";
        QTest::newRow("all goods") << 0 << "全部货品";
    }
    void titles() {
        QFETCH(int, type);
        GoodsHost h;
        h.open({}, type);
        QVERIFY(h.page);
        QFETCH(QString, title);
        QVERIFY(drive::shows(h.page, title));
    }

    // Empty: the add tile and "没有数据", no clear or add-more, nothing asked; saving hands back none.
    void emptyList() {
        GoodsHost h;
        h.open({}, 1);
        QVERIFY(drive::shows(h.page, "共 0 款货品"));
        QVERIFY(h.shown("promoteGoodsAdd"));
        QVERIFY(drive::shows(h.page, "添加货品"));
        QVERIFY(!h.shown("promoteGoodsClear"));
        QVERIFY(!h.shown("promoteGoodsAddMore"));
        QVERIFY(drive::shows(h.page, "没有数据"));
        QVERIFY(h.asked().isEmpty());
        drive::press(h.page->saveButton());
        QVERIFY(waitFor([&] { return h.result.has_value(); }));
        // An empty list is not the same as no result: saving with no goods answers the caller,
        // closing without saving does not.
        QCOMPARE(h.handedBack(), std::optional<QList<int>>(QList<int>{}));
    }

    // 45 ids: counted at once, asked 20, 20 and 5 at a time; rows in the list's
    // order; an id the service leaves out is not shown but stays in the list.
    void pagesOfTwenty() {
        GoodsHost h;
        QList<int> ids = h.worldGoods(44);
        std::reverse(ids.begin(), ids.end()); // the service answers by ascending id
        // Index 7 lies in the first page, so that page asks for 20 ids and shows 19 rows.
        ids.insert(7, 987654);
        h.sb.server().delayNext("POST", "base/goods/raw_goods_list", 300);
        h.open(ids, 2);
        QVERIFY(drive::shows(h.page, "共 45 款货品"));
        h.settle();
        QCOMPARE(h.asked(), QList<QList<int>>{ids.mid(0, 20)});
        QList<int> expected = ids.mid(0, 20);
        expected.removeOne(987654);
        QCOMPARE(h.rowIds(), expected);
        h.scrollToEnd();
        // The pages are cut by position in the id list, not by rows shown: the second starts at
        // index 20 although only 19 rows stood above it.
        QCOMPARE(h.asked(), (QList<QList<int>>{ids.mid(0, 20), ids.mid(20, 20), ids.mid(40, 5)}));
        expected = ids;
        expected.removeOne(987654);
        QCOMPARE(h.rowIds(), expected);
        // The count is the length of the list, 45, and not the 44 rows.
        QVERIFY(drive::shows(h.page, "共 45 款货品"));
        drive::press(h.page->saveButton());
        QVERIFY(waitFor([&] { return h.result.has_value(); }));
        QCOMPARE(h.handedBack(), std::optional<QList<int>>(ids));
    }

    // A removed row: the next page starts at the first id not yet asked for;
    // closed without "保存", the caller's list is unchanged.
    void removedRowShiftsNothing() {
        GoodsHost h;
        const QList<int> ids = h.worldGoods(45);
        h.open(ids, 1);
        QCOMPARE(h.rowIds().size(), 20);
        QWidget *remove = nullptr;
        // The rows are built after the goods arrive, so the remove button is waited for. findChild
        // takes the first match, which the test expects to belong to the first row.
        QVERIFY(waitFor([&] { return (remove = h.page->findChild<QWidget *>("goodsRemove")) && remove->isVisible(); }));
        // Read before the press, since the rows move up afterwards.
        const int removed = h.rowIds().first();
        drive::press(remove);
        QCOMPARE(h.rowIds().size(), 19);
        QVERIFY(!h.rowIds().contains(removed));
        QVERIFY(drive::shows(h.page, "共 44 款货品"));
        QCOMPARE(h.asked().size(), 1); // nothing reloaded
        h.scrollToEnd();
        // After the removal the list's index 20 holds what was ids[21]. A page cut from the
        // shortened list at 20 would skip ids[20], so the request must still begin there. value()
        // gives an empty list if the request was not sent.
        QCOMPARE(h.asked().value(1), ids.mid(20, 20));
        QCOMPARE(h.asked().value(2), ids.mid(40, 5));
        // 19 rows left of the first page, then 20 and 5.
        QCOMPARE(h.rowIds().size(), 44);
        ModalRoute::closeOwn(h.page);
        QVERIFY(waitFor([&] { return h.result.has_value(); }));
        QCOMPARE(h.handedBack(), std::nullopt);
    }

    // Goods picked come first, each id once.
    void picked() {
        // Runs in two parts: the picker is first opened only to learn the ids of its first three
        // rows, then the page is opened anew with two of them and the picker is used for real.
        GoodsHost h;
        h.open({}, 1);
        drive::press(h.page->addButton());
        MultiSelectGoodsPage *picker = nullptr;
        // More than two rows are needed because three are read below.
        QVERIFY(waitFor([&] {
            return ModalRoute::top() && (picker = ModalRoute::top()->findChild<MultiSelectGoodsPage *>()) &&
                   picker->rowCount() > 2 && !picker->isLoading;
        }));
        QTest::qWait(50);
        const int a = picker->rows()[0].id.get(), b = picker->rows()[1].id.get(), c = picker->rows()[2].id.get();
        // the list is b, c; a and b picked: a, b, c
        ModalRoute::closeOwn(picker);
        QVERIFY(waitFor([&] { return !ModalRoute::top()->findChild<MultiSelectGoodsPage *>(); }));
        ModalRoute::closeOwn(h.page);
        // The first opener must have written its value before the reset below, or that value would
        // land in the second opening's result.
        QVERIFY(waitFor([&] { return h.result.has_value(); }));

        GoodsHost &g = h;
        // open() does not empty the result itself, and both openings of this host share it.
        g.result.reset();
        g.open({b, c}, 1);
        QCOMPARE(g.rowIds(), (QList<int>{b, c}));
        drive::press(g.page->addMoreButton());
        picker = nullptr;
        QVERIFY(waitFor([&] {
            return ModalRoute::top() && (picker = ModalRoute::top()->findChild<MultiSelectGoodsPage *>()) &&
                   picker->rowCount() > 2 && !picker->isLoading;
        }));
        QTest::qWait(50);
        // Rows 0 and 1 are a and b, provided the picker lists the goods in the same order as the
        // first time.
        for (int i : {0, 1})
            drive::press(picker->listView()->rowWidget(i)->findChild<ExCheckBox *>(QStringLiteral("goodsCheck"))->box());
        drive::press(picker->saveButton());
        QVERIFY(waitFor([&] { return !ModalRoute::top()->findChild<MultiSelectGoodsPage *>(); }));
        g.settle();
        // The picks a, b go before the list b, c, and the second b is dropped. The id list and the
        // loaded rows are checked apart, as the rows come from a new request.
        QCOMPARE(g.page->goodsIdList(), (QList<int>{a, b, c}));
        QCOMPARE(g.rowIds(), (QList<int>{a, b, c}));
        QVERIFY(drive::shows(g.page, "共 3 款货品"));
    }

    void appendGoodsList_data() {
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<QList<int>>("result");
        QTest::newRow("picked first") << QList<int>{7, 3} << QList<int>{3, 5} << QList<int>{7, 3, 5};
        QTest::newRow("repeats in the pick") << QList<int>{4, 4, 2} << QList<int>{2} << QList<int>{4, 2};
        QTest::newRow("nothing picked") << QList<int>{} << QList<int>{1, 2} << QList<int>{1, 2};
        QList<int> many;
        // i runs from 0 to 999, so the values are 1 to 999 and then 1 once more: 1000 entries, 999
        // of them different.
        for (int i = 0; i < 1000; ++i)
            many << 1 + i % 999; // half of them again at the end
        QList<int> unique;
        for (int i = 1; i <= 999; ++i)
            unique << i;
        QTest::newRow("1000 into 999") << many << QList<int>{} << unique;
    }
    void appendGoodsList() {
        QFETCH(QList<int>, picked);
        QFETCH(QList<int>, list);
        // appendGoodsList is static and needs no window. QTEST compares its answer with the
        // "result" column of the current row.
        QTEST(PromoteGoodsPage::appendGoodsList(picked, list), "result");
    }

    // "清空" asks first; cancelled it keeps every goods.
    void clearing() {
        GoodsHost h;
        const QList<int> ids = h.worldGoods(3);
        h.open(ids, 1);
        QVERIFY(h.shown("promoteGoodsClear"));
        drive::press(h.page->clearButton());
        QString question;
        QVERIFY(custscreen::answer(false, &question));
        QVERIFY(question.contains("确认清空当前所有货品吗?"));
        // The page goes on only after the question has closed, so the checks wait for it.
        h.settle();
        QCOMPARE(h.page->goodsIdList(), ids);
        QCOMPARE(h.rowIds(), ids);
        drive::press(h.page->clearButton());
        QVERIFY(custscreen::answer(true));
        h.settle();
        QVERIFY(h.page->goodsIdList().isEmpty());
        QVERIFY(h.rowIds().isEmpty());
        QVERIFY(drive::shows(h.page, "共 0 款货品"));
        QVERIFY(h.shown("promoteGoodsAdd"));
    }

    // More than 999 goods stay on the page with the mode's toast; 999 come back.
    void atMost999_data() {
        // An empty toast marks a row where saving is expected to succeed.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("toast");
        QTest::newRow("1000 taking part") << 1 << 1000 << "添加参与货品不能超过999个";
        QTest::newRow("1000 left out") << 2 << 1000 << "添加不参与的货品不能超过999个";
        QTest::newRow("999 taking part") << 1 << 999 << "";
        QTest::newRow("999 left out") << 2 << 999 << "";
    }
    void atMost999() {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(QString, toast);
        GoodsHost h;
        QList<int> ids;
        for (int i = 0; i < count; ++i)
            ids << 100000 + i;
        h.open(ids, type);
        drive::press(h.page->saveButton());
        // Gives a page that wrongly accepts the list time to close, so that the check for no
        // result means something.
        QTest::qWait(50);
        if (toast.isEmpty()) {
            QVERIFY(waitFor([&] { return h.result.has_value(); }));
            // With no list handed back this compares 0 with the count, so the test fails instead
            // of reading an empty optional.
            QCOMPARE(h.handedBack().value_or(QList<int>{}).size(), count);
        } else {
            QVERIFY(h.toasted(toast));
            QVERIFY(!h.result);
            QCOMPARE(stafftest::topPage<PromoteGoodsPage>(), h.page);
        }
    }

    // A row: code and name without a separator; a press on them opens the goods card.
    void row() {
        GoodsHost h;
        h.open({2051}, 1);
        auto *name = h.page->findChild<SuperRichText *>("goodsName");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("T2401男士纯棉圆领T恤"));
        drive::press(h.page->findChild<QWidget *>("goodsCaption"));
        auto *card = stafftest::topPage<GoodsInfoPage>();
        QVERIFY(card);
        QCOMPARE(card->goodsId(), 2051);
        ModalRoute::closeOwn(card);
        // The card has to be gone before the goods page can be the top page again.
        QVERIFY(waitFor([] { return !stafftest::topPage<GoodsInfoPage>(200); }));
        QCOMPARE(stafftest::topPage<PromoteGoodsPage>(), h.page);
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        {
            // The inner scope destroys the first host, with its window and sandbox, before the
            // second is built.
            GoodsHost h;
            h.open({}, 1);
            custscreen::shot(h.page, "goods_page_empty_" + look, gallery::dir("promote"));
        }
        GoodsHost h;
        h.open(h.worldGoods(8), 2);
        custscreen::shot(h.page, "goods_page_filled_" + look, gallery::dir("promote"));
    }
};

KELVO_TEST_CLASS(TestPromoteGoodsPage);
#include "tst_promote_goods_page.moc"

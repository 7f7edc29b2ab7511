// The goods-page designer over the garment shop and a sister firm without a record.
#include "mall_pages_fixture.h"
#include "pages/mall/mall_goods_design_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/common_widget.h"

using custscreen::waitFor;

namespace {

// Opens the designer in its tab and returns once the page has asked for its record. Without a
// server hook it also waits until the record is loaded.
struct GoodsPageHost : mallpages::TabHost {
    MallGoodsDesignPage *page = nullptr;
    // The server hook is copied to the base, not moved, because the body still tests it; a
    // moved-from function could read as empty.
    explicit GoodsPageHost(std::function<void(SandboxWorld &)> prepare = {}, std::function<void(SandboxServer &)> server = {})
        : mallpages::TabHost(709, "商品页设计", "MallGoodsDesignPage", std::move(prepare), server) {
        // The member page hides the base's function template of the same name, so the call has to
        // be qualified.
        page = this->TabHost::page<MallGoodsDesignPage>();
        QVERIFY(page);
        QVERIFY(waitFor([this] { return !sent("GET", "mall/widget/goods").isEmpty(); }));
        // A hook may refuse the load, and then loaded() might not turn true. Such a test does its
        // own waiting, as noRecordOrFailedLoad() does with pendingCalls().
        if (!server)
            QVERIFY(waitFor([this] { return page->loaded(); }));
        settle();
    }
    FSwitch *toggle(const char *key) { return page->switchRow(key)->findChild<FSwitch *>(); }
};

// The eight switches on the page. The record sent on saving has nine keys, one more than these.
const char *const kGoodsPageFlags[] = {"show_swiper", "show_name", "show_comment", "show_price",
                              "show_stock",  "show_promote", "show_attr", "show_photos"};

} // namespace

class TestMallGoodsDesign : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // Null shows as on; switching off "货品属性" sends false and every other key as it came.
    void switchOffAttributes() {
        GoodsPageHost h;
        // A copy, so the save cannot change what the sent body is compared with.
        const Json stored = h.mall().goodsPage;
        QVERIFY(stored["show_promote"].is_null());
        for (const char *key : kGoodsPageFlags)
            QCOMPARE(h.toggle(key)->value(), std::string(key) != "show_stock");
        drive::press(h.toggle("show_attr"));
        QVERIFY(waitFor([&h] { return !h.toggle("show_attr")->value(); }));
        drive::press(h.page->saveButton());
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains(QStringLiteral("确认保存当前页面配置信息吗?")));
        QVERIFY(waitFor([&h] { return !h.sent("POST", "mall/widget/goods").isEmpty() && !h.page->saving(); }));
        const Json sent = h.lastBody("POST", "mall/widget/goods")["goods_widget"];
        // The whole record is sent, not just the changed flag. The loop below then compares each
        // stored key, with show_attr alone replaced by false.
        QCOMPARE(sent.size(), size_t(9));
        Json expected = stored;
        expected["show_attr"] = false;
        for (const auto &[k, v] : expected.items())
            QVERIFY2(sent[k] == v, k.c_str());
        // The switch shows on for null, but an untouched flag must go back as null and not as
        // true.
        QVERIFY(sent["show_promote"].is_null());
        QVERIFY(h.mall().goodsPage["show_attr"] == Json(false));
        QVERIFY(h.main.tabs->findChild<MallGoodsDesignPage *>()); // the tab stays
    }

    // Refusing the question sends nothing.
    void refused() {
        GoodsPageHost h;
        drive::press(h.toggle("show_name"));
        drive::press(h.page->saveButton());
        QVERIFY(custscreen::answer(false));
        // Leaves time for an unwanted POST to arrive, since its absence cannot be waited for.
        QTest::qWait(80);
        QTRY_VERIFY(h.sent("POST", "mall/widget/goods").isEmpty());
    }

    // A firm without a record shows every switch on and saves the flags null; a failed load saves nothing.
    void noRecordOrFailedLoad_data() {
        QTest::addColumn<bool>("failed");
        QTest::newRow("no record yet") << false;
        QTest::newRow("load refused") << true;
    }
    void noRecordOrFailedLoad() {
        QFETCH(bool, failed);
        GoodsPageHost h([](SandboxWorld &w) { w.mall().goodsPage = Json::object(); },
                        [failed](SandboxServer &s) {
                            if (failed)
                                s.answerNext("GET", "mall/widget/goods", SandboxReply::refusal(QStringLiteral("网络繁忙")));
                        });
        // The host skips its loaded() wait here because a hook is passed in both rows, so this
        // waits for the answer, whether record or refusal.
        QVERIFY(waitFor([&h] { return DioUtils::pendingCalls() == 0; }));
        // Both rows show every switch on, so the switches do not tell a failed load from an empty
        // record. Only the save does.
        for (const char *key : kGoodsPageFlags)
            QVERIFY(h.toggle(key)->value());
        drive::press(h.page->saveButton());
        // After a refused load the save ends in a toast with nothing posted, so the defaults on
        // screen cannot overwrite the stored record.
        if (failed) {
            QTest::qWait(80);
            QTRY_VERIFY(h.toasted(QStringLiteral("商品页设计没有加载成功，请重新打开后再保存")));
            QVERIFY(h.sent("POST", "mall/widget/goods").isEmpty());
            return;
        }
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&h] { return !h.sent("POST", "mall/widget/goods").isEmpty(); }));
        const Json sent = h.lastBody("POST", "mall/widget/goods")["goods_widget"];
        QCOMPARE(sent.size(), size_t(9));
        // Nothing was toggled, so all nine values stay null although the switches read as on.
        for (const auto &[k, v] : sent.items())
            QVERIFY2(v.is_null(), k.c_str());
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        // The look is set before the host builds the page, and cleanup() turns it back to light
        // after each row.
        custscreen::useLook(dark);
        GoodsPageHost h;
        custscreen::shot(h.page, QStringLiteral("mall-goods-page-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMallGoodsDesign);
#include "tst_mall_goods_design.moc"

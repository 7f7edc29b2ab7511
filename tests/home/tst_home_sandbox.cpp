/*
 * Checks the home tab's model calls end to end: a request goes out through the client code, the
 * sandbox answers it, and the result is compared with what the sandbox's store holds. Each test
 * gets its own signed-in sandbox from init() and gives it up in cleanup(). The tests block on each
 * coroutine with QCoro::waitFor, so the steps within a test run strictly in order.
 */
#include "home_fixture.h"
#include "model/common_model.h"
#include "model/home_model.h"
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/env.h"

#include <QTest>

// The home tab's calls answered by the sandbox from its store, over HTTP.
class TestHomeSandbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

    // A failed call gives default totals here instead of stopping the test, so the fallbacks in
    // the comparisons decide the outcome.
    DesktopTotalData totals() {
        const auto t = QCoro::waitFor(HomeModel::desktopTotal());
        return t.value_or(DesktopTotalData());
    }

private Q_SLOTS:
    void init() {
        QCoro::waitFor(ENV::initEnvironment());
        sb = std::make_unique<TestSandbox>();
        QVERIFY(hometest::signInFirm(*sb));
    }
    void cleanup() { sb.reset(); }

    // The figures follow the store: today's sales and the stock as it holds them.
    void totalsAreThoseOfTheStore() {
        const DesktopTotalData t = totals();
        // Sums are rounded to two decimals before the compare, so 10.456 becomes 10.46. The
        // fallback of -1 keeps a missing figure from passing as a total of zero.
        QCOMPARE(t.todaySaleTotal.value_or(-1), std::round(hometest::todayTotal(sb->server(), 4) * 100) / 100);
        QCOMPARE(t.todayPurTotal.value_or(-1), std::round(hometest::todayTotal(sb->server(), 1) * 100) / 100);
        double qty = 0;
        for (const auto &s : SandboxStock::of(sb->server()).allSkus())
            qty += s.qty;
        QCOMPARE(t.stockQty.value_or(-1), qty);
        // The seven days take in today and yesterday; the 0.01 leaves room for figures rounded one
        // by one.
        QVERIFY(t.sevenSaleTotal.value_or(0) >= t.todaySaleTotal.value_or(0) + t.yesterdaySaleTotal.value_or(0) - 0.01);
        QVERIFY(t.warnCount.has_value());
    }

    // A posted sale moves today's sales and receipts by itself; a draft moves nothing.
    void aPostedSaleMovesTheTotals() {
        // Taken before the sale, since the checks below are on differences: sales of 1000.25 here
        // have to be 1321.75 afterwards.
        const DesktopTotalData before = totals();
        QVERIFY(hometest::postSale(sb->server(), 321.5));
        const DesktopTotalData after = totals();
        QCOMPARE(after.todaySaleTotal.value_or(0), std::round((before.todaySaleTotal.value_or(0) + 321.5) * 100) / 100);
        QCOMPARE(after.receiptTotal.value_or(0), std::round((before.receiptTotal.value_or(0) + 321.5) * 100) / 100);
        QCOMPARE(after.stockQty.value_or(0), before.stockQty.value_or(0) - 1);
        QCOMPARE(after.todayPurTotal, before.todayPurTotal);
    }

    // The next GET of the totals is refused, which has to give an empty result and the refusal's
    // text in a toast. The recorder is created before the call so that it catches that toast.
    void aRefusalIsNoFigures() {
        ToastRecorder toasts;
        sb->server().answerNext("GET", "home/block/desktop_total", SandboxReply::refusal("统计服务繁忙"));
        QVERIFY(!QCoro::waitFor(HomeModel::desktopTotal()));
        QVERIFY(toasts.texts().contains("统计服务繁忙"));
    }

    // The help search answers a flat, numbered list; the groups of one kind otherwise.
    void helpSearchAndGroups() {
        const auto groups = QCoro::waitFor(CommonModel::getHelpList({.typeName = QStringLiteral("电脑端")}));
        QCOMPARE(groups.size(), 1);
        QVERIFY(groups[0].items.get().size() >= 4);
        QueryParams q;
        q.set(QStringLiteral("page"), 1);
        q.set(QStringLiteral("page_size"), 20);
        q.set(QStringLiteral("q"), QStringLiteral("开单"));
        FetchArgs args{.url = QStringLiteral("other/help/list"), .getParam = q};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        const Json *data = replyData(reply);
        // An empty list has to fail here, as the loop below would pass without checking anything.
        QVERIFY(data && data->is_array() && !data->empty());
        for (const auto &e : *data) {
            QVERIFY(e.contains("id") && e.contains("video"));
            const QString text = QString::fromStdString(e["title"].get<std::string>() + e["content"].get<std::string>());
            QVERIFY(text.contains("开单"));
        }
    }

    // The pictures and clips the home tab shows are in the object store.
    void homeObjectsAreStored() {
        SandboxCos &cos = sb->cos();
        // The name doubles as the failure message, so a failed run tells which object is missing.
        for (const char *name : {"sys/help/desktop_start.jpg", "sys/help/desktop_start.mp4", "sys/help/feature_intro.mp4",
                                 "sys/download/android_app.png", "sys/news/multi_device.jpg", "sys/ad/mall-open-2024.png"})
            QVERIFY2(cos.contains(QString::fromLatin1(name)), name);
        // Advertisements name host and path only.
        for (const auto &ad : sandboxData("other/sys_ad.json")["data"])
            QVERIFY(!QString::fromStdString(ad["open_url"].get<std::string>()).contains("://"));
    }
};

KELVO_TEST_CLASS(TestHomeSandbox);
#include "tst_home_sandbox.moc"

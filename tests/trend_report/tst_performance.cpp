/*
 * Runs the staff performance form, its ring chart and a member's detail page against the sandbox.
 * The form tests compare the summary with the sums of the grid's cells and the sort key with the
 * last item of the latest query. Choosing a measure goes through pick(), which presses the button,
 * clicks an entry and returns after the reload. The ring is also tested without a form, by
 * painting it into an image and reading single pixels. The detail page is opened either by a
 * double click in the grid or directly with a member built from JSON.
 */
#include "json/number_text.h"
#include "clock/clock.h"
#include "support/test_registry.h"
#include "util/report_chart_theme.h"
#include "trend_fixture.h"
#include "util/sp_util.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/list/list_sheet.h"

#include <QImage>
#include <QtMath>
#include <cmath>

using namespace trendtest;

namespace {

// Callers pass type 5 with negative quantity and total for a return and type 4 for a sale; time
// and customer are the same for all bills.
Json bill(int id, int type, double qty, double total, double profit) {
    return {{"id", id}, {"type_id", type}, {"profit", profit}, {"qty", qty}, {"total", total},
            {"account_time", "2024-05-03 10:00:00"}, {"tp_id", 2}, {"tp_name", "四季青"}};
}

// Waits until a sheet is on the route stack and gives null if none appears in time. With several,
// the last in the stack wins.
ListSheet *openSheet() {
    ListSheet *sheet = nullptr;
    waitUntil([&sheet] {
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *s = r->findChild<ListSheet *>())
                sheet = s;
        return sheet != nullptr;
    });
    return sheet;
}
} // namespace

// The staff performance form and a member's detail, driven over the sandbox.
class TestPerformance : public QObject {
    Q_OBJECT

    std::unique_ptr<TrendHost> h_;
    TrendHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }
    // A new copy at each call, so sizes taken before and after an action can be compared.
    QList<SandboxRequest> asked() { return requestsOf(sb(), "report/performance/list"); }

    // Picks entry `index` of the measure list by a click on it.
    void pick(PerformanceForm *form, int index) {
        // Taken before the click, so that the wait below needs a new request and cannot pass on an
        // old one.
        const int before = int(asked().size());
        drive::press(form->measureButton());
        ListSheet *sheet = openSheet();
        // A failed check leaves only this helper; the test that called it goes on, with the
        // failure recorded.
        QVERIFY(sheet);
        QList<QWidget *> entries = sheet->findChildren<QWidget *>("measureEntry");
        QCOMPARE(entries.size(), 6);
        drive::press(entries[index]);
        QTRY_VERIFY(asked().size() > before);
        // The request alone does not mean the rows are in; callers read them right after this.
        QVERIFY(TrendHost::waitIdle(form->gridController()));
    }

private Q_SLOTS:
    void init() {
        SpUtil::remove(QString::fromLatin1(PerformanceForm::kLayoutKey));
        h_ = std::make_unique<TrendHost>();
    }
    // Ends the host before init() builds the next one, so that two hosts do not exist at once.
    void cleanup() { h_.reset(); }

    // The first load carries the combo's range and the sales amount; the summary, ring and
    // grid are the reply's, whose profit column adds up to the overall totals' sales profit.
    void firstLoadAndSummary() {
        auto *form = h().open<PerformanceForm>("PerformanceForm");
        QVERIFY(form);
        // open() has waited for the grid, so the first request is expected to be in the list by
        // now.
        const SandboxRequest first = asked().first();
        // The last 30 days from the first day's start to today's end, as every report counts them.
        const QDate today = Clock::today();
        // Both days come from the app's clock. With 10 July as today the range starts on 10 June.
        // The sort key comes last, which measures() relies on.
        QCOMPARE(itemsOf(first), (QStringList{"start_time=" + today.addDays(-30).toString("yyyy-MM-dd") + " 00:00:00.000",
                                              "end_time=" + today.toString("yyyy-MM-dd") + " 23:59:59.000",
                                              "desc=sale_total"}));
        QCOMPARE(form->dateCombo()->start(), today.addDays(-30).startOfDay());
        const int n = int(form->staffRows().size());
        QVERIFY(n > 1);
        QCOMPARE(form->countText()->text(), "统计人数\n┋" + QString::number(n) + "┋");
        double sales = 0, profit = 0;
        GridDriver grid{form->grid()};
        for (int i = 0; i < n; ++i) {
            // Added up from the grid's cells and not from `staffRows()`, so the summary is checked
            // against what the grid holds.
            sales += grid.number("sale_total", i);
            profit += grid.number("profit", i);
        }
        QCOMPARE(form->totalText()->text(), "总销售金额\n┋" + roundToTotal(sales) + "┋");
        int positive = 0;
        // Members without positive sales have no section, so the ring may have fewer sections than
        // there are staff.
        for (const PerformanceData &r : form->staffRows())
            positive += r.saleTotal.get() > 0;
        QCOMPARE(form->ringChart()->sectionCount(), positive);
        const auto overall = QCoro::waitFor(DioUtils::instance().fetch<>(FetchArgs{
            .url = "report/center/overall",
            .getParam = QueryParams{{"page", 1}, {"page_size", 50}, {"start_time", form->dateCombo()->start()},
                                    {"end_time", form->dateCombo()->end()}, {"show_sale", true}}}));
        QVERIFY(overall.ok());
        // A missing `sale_profit` would read as 0. The comparison allows a cent, since the left
        // side is a sum over many rows.
        QVERIFY(sameMoney(profit, (*replyData(overall))[0].value("sale_profit", 0.0)));
    }

    // The list of measures; a new one sorts largest first, the chosen one again turns the order.
    void measures() {
        auto *form = h().open<PerformanceForm>("PerformanceForm");
        drive::press(form->measureButton());
        ListSheet *sheet = openSheet();
        QVERIFY(sheet);
        QList<SuperRichText *> texts = sheet->findChildren<SuperRichText *>("measureText");
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts.first()->shownText(), QStringLiteral("销售销售金额\n按销售总金额进行排序"));
        // Only the measure now in use carries the hint; the next line checks that it is the first
        // entry, the default.
        QCOMPARE(sheet->findChildren<SuperRichText *>("toggleHint").size(), 1);
        QVERIFY(sheet->findChildren<QWidget *>("measureEntry").first()->findChild<SuperRichText *>("toggleHint"));
        // Closed before pick() runs, as openSheet() could otherwise return this sheet instead of
        // the new one.
        ModalRoute::closeOwn(sheet);
        QTest::qWait(50);

        pick(form, 3);
        // Entry 3 is the number of sales bills. It was not the measure in use, so the order starts
        // at largest first.
        QCOMPARE(itemsOf(asked().last()).last(), QStringLiteral("desc=sale_bill_count"));
        int count = 0;
        for (const PerformanceData &r : form->staffRows())
            count += r.saleBillCount.get();
        QCOMPARE(form->totalText()->text(), "总销售笔数\n┋" + roundToTotal(count) + "┋");
        QVERIFY(drive::shows(form, "销售笔数"));
        pick(form, 3);
        QCOMPARE(itemsOf(asked().last()).last(), QStringLiteral("asc=sale_bill_count"));
        QVERIFY(form->ascending());
        const auto rows = form->staffRows();
        // Neighbours may be equal, since several members can have the same number of bills.
        for (int i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].saleBillCount.get() <= rows[i].saleBillCount.get());
        // The order was ascending until now; another measure does not take that over but starts
        // descending again.
        pick(form, 0);
        QCOMPARE(itemsOf(asked().last()).last(), QStringLiteral("desc=sale_total"));
    }

    // Shares of the total: equal when the total is 0; a member at 0 among others has no section.
    void shares() {
        const auto row = [](double sale) {
            Json j{{"back_total", 0.0}, {"id", 1}, {"name", "甲"}, {"profit", 0.0}, {"return_money", 0.0},
                   {"sale_bill_count", 1}, {"sale_qty", 1.0}, {"sale_total", sale}};
            return PerformanceData::fromJson(j);
        };
        // With a total of 0 each member gets 1, which makes the sections equal and avoids dividing
        // by zero.
        QCOMPARE(PerformanceForm::shares({row(0), row(0)}, "sale_total", 0), (QList<double>{1, 1}));
        // 30 / 40 is 0.75 and 10 / 40 is 0.25; the member at 0 keeps its place in the list, so the
        // shares still match the rows by index.
        QCOMPARE(PerformanceForm::shares({row(30), row(0), row(10)}, "sale_total", 40), (QList<double>{0.75, 0, 0.25}));
        ReportCharts::RingChart ring(100, 40, 10);
        // Of four sections two remain: the ring drops the zero and the negative one and keeps the
        // order of the rest.
        ring.setSections({{0.75, Qt::red}, {0, Qt::blue}, {-0.1, Qt::green}, {0.25, Qt::black}});
        QCOMPARE(ring.sectionValues(), (QList<double>{0.75, 0.25}));
    }

    // The ring as painted: sections clockwise from the top in their shares,
    // the space between them and the hole left clear (the card shows through).
    void ringPaintsItsShares() {
        ReportCharts::RingChart ring(100, 40, 10);
        ring.setSections({{0.75, QColor(Qt::red)}, {0, QColor(Qt::green)}, {0.25, QColor(Qt::blue)}});
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        // Starting from clear pixels, an alpha of 0 later means that nothing was painted there.
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which the default flags would paint
        // over the gaps and the hole.
        ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // A point of the ring `degrees` clockwise from twelve o'clock.
        const auto at = [&image](double degrees) {
            // Radius 45 is the middle of the band between 40 and 50. Image y grows downwards,
            // hence the minus: 0 degrees gives (50, 5) and 90 degrees gives (95, 50).
            const double a = qDegreesToRadians(degrees);
            return image.pixelColor(QPoint(int(std::lround(50 + 45 * std::sin(a))), int(std::lround(50 - 45 * std::cos(a)))));
        };
        // Red takes 0.75 of the circle, from 0 to 270 degrees. The samples stay 20 degrees away
        // from the joins, so the gaps do not touch them.
        for (const double d : {20.0, 90.0, 180.0, 250.0})
            QCOMPARE(at(d), QColor(Qt::red));
        for (const double d : {290.0, 340.0})
            QCOMPARE(at(d), QColor(Qt::blue));
        // The joins at twelve and at nine o'clock (three quarters round) are gaps.
        QCOMPARE(at(0).alpha(), 0);
        // 0.75 * 360 is 270, where red meets blue; the green section of 0 lies between them and
        // must not be painted.
        QCOMPARE(at(270).alpha(), 0);
        QCOMPARE(image.pixelColor(50, 50).alpha(), 0);
        // 200 staff: each section narrower than the gap still shows, with less space around it.
        QList<ReportCharts::RingSection> many;
        // Each section gets 1.8 degrees, about 1.4 pixels of arc at radius 45.
        for (int i = 0; i < 200; ++i)
            many.append({1.0, i % 2 ? QColor(Qt::red) : QColor(Qt::blue)});
        ring.setSections(many);
        image.fill(Qt::transparent);
        ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int painted = 0;
        // 720 samples half a degree apart; more than 200 of them must be over half opaque.
        for (int step = 0; step < 720; ++step)
            painted += at(step / 2.0).alpha() > 128;
        QVERIFY2(painted > 200, qPrintable(QString::number(painted)));
        ring.setSections({});
        // Cleared again, or the pixels of the 200 sections would still be there and hide that an
        // empty ring paints nothing.
        image.fill(Qt::transparent);
        ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(at(90).alpha(), 0);
    }

    // A double click opens the member's detail of the form's period: its query, figures and bills.
    void memberDetail() {
        auto *form = h().open<PerformanceForm>("PerformanceForm");
        // Copied before the click, so the comparisons below do not depend on the form's rows
        // staying as they are. It is row 0, the one clicked next.
        const PerformanceData top = form->staffRows().first();
        GridDriver{form->grid()}.doubleClick("name", 0);
        auto *page = floating<PerformanceInfoPage>();
        QVERIFY(page);
        QVERIFY(loaded(page));
        // The period is read from the form, so the detail must ask for the same range that the
        // grid shows.
        QCOMPARE(itemsOf(requestsOf(sb(), "report/performance/info").first()),
                 (QStringList{"page=1", "page_size=10", "start_time=" + form->periodStart()->toString(kTime),
                              "end_time=" + form->periodEnd()->toString(kTime), "owner_id=" + QString::number(*top.id)}));
        QVERIFY(drive::shows(page, top.name.get() + "业绩"));
        // The number in the heading is the member's whole bill count, while the list holds just
        // the first page of 10.
        QCOMPARE(textOf(page, "billsHeading"), "历史单据  (共" + QString::number(top.saleBillCount.get()) + "单)");
        QVERIFY(drive::shows(page, "销售金额：" + realQText(top.saleTotal.get())));
        QVERIFY(!page->detail().goodsList.value_or(QList<PerformanceInfoDataGoodsList>()).isEmpty());
        QCOMPARE(page->findChild<ReportCharts::RingChart *>("goodsRing")->sectionCount(),
                 int(page->detail().goodsList->size()));
        QCOMPARE(page->rowCount(), 10);

        // The next page as scrolled; a refused one shows its message and keeps the bills.
        sb().server().answerNext("GET", "report/performance/info", SandboxReply::refusal("统计服务繁忙"));
        // Jumping to the end asks for page 2. The refusal was queued after the first page had
        // loaded, as that load would have taken it otherwise.
        page->scrollController()->setValue(page->scrollController()->maximum());
        QTRY_VERIFY(h().toasts.texts().contains("统计服务繁忙"));
        QCOMPARE(page->rowCount(), 10);
        QVERIFY(!page->rowViews().isEmpty());
    }

    // A return shows its quantity and amount unsigned; a profit of 0 reads "+0" in orange-red; 9 bills end the list.
    void billRows() {
        Json bills = Json::array({bill(91, 5, -3, -150, -20), bill(92, 4, 2, 100, 0)});
        // Ids 93 to 99 bring the list to 9 bills, one short of the page size of 10, so the page
        // knows that there are no more.
        for (int i = 0; i < 7; ++i)
            bills.push_back(bill(93 + i, 4, 1, 50, 10));
        sb().server().answerNext("GET", "report/performance/info",
                                 SandboxReply::ok(Json{{"bill_list", bills}, {"goods_list", Json::array()},
                                                       {"tp_list", Json::array()}}));
        Json member{{"back_total", 150.0}, {"id", 1}, {"name", "张三"}, {"profit", 50.0}, {"return_money", 0.0},
                    {"sale_bill_count", 8}, {"sale_qty", 9.0}, {"sale_total", 0.0}};
        // Without a period both times go out as empty values and the period line is left with its
        // separator.
        auto opening = Routes::inst().to(new PerformanceInfoPage(PerformanceData::fromJson(member), std::nullopt, std::nullopt));
        Q_UNUSED(opening);
        auto *page = floating<PerformanceInfoPage>();
        QVERIFY(loaded(page));
        QCOMPARE(page->rowCount(), 9);
        QVERIFY(page->noMore);
        const QStringList items = itemsOf(requestsOf(sb(), "report/performance/info").last());
        QCOMPARE(items, (QStringList{"page=1", "page_size=10", "start_time=", "end_time=", "owner_id=1"}));
        QCOMPARE(textOf(page, "periodLine"), QStringLiteral(" ~ "));
        QTRY_VERIFY(page->rowViews().size() >= 2);
        QWidget *back = page->rowViews().at(0);
        // -3 and -150 lose their sign in the quantity and the amount, but the profit of -20 keeps
        // it.
        QCOMPARE(textOf(back, "billQty"), "数量：┋" + roundToQty(3) + "┋");
        QCOMPARE(textOf(back, "billTotal"), "金额：┋" + roundToTotal(150) + "┋");
        QCOMPARE(textOf(back, "billProfit"), "利润：┋" + roundToTotal(-20, {.sign = true}) + "┋");
        auto *zero = page->rowViews().at(1)->findChild<SuperRichText *>("billProfit");
        QCOMPARE(zero->text(), "利润：┋" + roundToTotal(0, {.sign = true}) + "┋");
        // The line above has the same formatter on both sides, so the plus sign is checked here as
        // plain text.
        QVERIFY(zero->text().contains("+0"));
        // The ┋ marks split the text into spans: 0 is the label and 1 the figure, which has the
        // gain colour even at 0.
        QCOMPARE(zero->spans().at(1).style.color, ReportChartColor::profitGain());
        // Tests whether the footer is hidden within the page, so it passes even when the footer is
        // scrolled out of view.
        QVERIFY(page->countFooter()->isVisibleTo(page));
        QCOMPARE(page->countFooter()->text(), QStringLiteral("全部共9条数据"));
        // The values differ, but a total of 0 makes them equal shares, as on the form.
        QCOMPARE(PerformanceInfoPage::shares({30, 20}, 0), (QList<double>{1, 1}));
    }
};

// As the class has Q_OBJECT in a .cpp file, its moc output is included after it.
KELVO_TEST_CLASS(TestPerformance);
#include "tst_performance.moc"

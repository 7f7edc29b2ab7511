/*
 * Opens the bill totals form in a sandboxed host of its own for each test, works its controls as a
 * user would, and checks both the requests that reach the sandbox and what the grid shows. A test
 * starts with openType, whose opening already sends one query, so a reply that must be exact is
 * queued before it. It then changes a box, preset or filter, waits for the grid controller to fall
 * idle and reads the last recorded request or the rows. The drill-down test goes one step further,
 * from a double-clicked row to the arguments of the bill list form.
 */
#include "report_centre_fixture.h"
#include "clock/clock.h"
#include "sandbox/books_http.h"
#include "support/test_registry.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/widget_helpers.h"

using namespace reportc;

namespace {


// The time is appended as it stands, so it must bring its own leading space: 1 December 2026 with
// " 00:00:00.000" gives "2026-12-01 00:00:00.000".
QString dayOfText(const QDate &d, const char *time) { return d.toString(Qt::ISODate) + QLatin1String(time); }

// One amount fills both total and cart_total, so a price worked out from either comes to the same
// figure.
Json billRow(const char *date, double qty, double cartTotal) {
    return Json{{"date", date}, {"qty", qty}, {"total", cartTotal}, {"cart_total", cartTotal}, {"sum_round", 0.0},
                {"profit", 1.0}, {"type_id", 4}};
}

} // namespace

// The totals of one bill type driven over the sandbox: the query it sends, the
// dimensions, the figures it shows and the bill centre it opens.
class TestBillTotalForm : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportHost> h_;
    ReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    // Tests read requests and rows straight after this call, so they count on open coming back
    // once the first load is over.
    BillTotalForm *openType(int typeId) {
        return h().open<BillTotalForm>(QStringLiteral("/BillTotalForm"), Json{{"typeId", typeId}});
    }

private Q_SLOTS:
    // The request counts checked below start from nothing only because each test gets a new host.
    void init() { h_ = std::make_unique<ReportHost>(); }
    // Without this reset, the next init would build its host while the old one still lived, since
    // make_unique runs before the assignment frees it.
    void cleanup() { h_.reset(); }

    // The left menu's "销售统计": the first page's query, its heading, and page 2 when scrolled.
    void firstPageOfTheSales() {
        BillTotalForm *form = openType(4);
        QVERIFY(form);
        // Headed as the menu entry that opened it.
        QCOMPARE(form->heading(), Firm::findModule(QStringLiteral("BillTotalForm"), Json{{"typeId", 4}}).name.value_or(""));
        QVERIFY(drive::shows(form, form->heading()));
        const QList<SandboxRequest> sent = reportRequests(sb(), kBill);
        QCOMPARE(sent.size(), 1);
        // 2592000 seconds are 30 days of 86400, so a form opened on 31 March asks from 1 March.
        const QDate from = Clock::now().addSecs(-2592000).date();
        QStringList expected{"page=1", "page_size=50", "type_id=4", "start_time=" + dayOfText(from, " 00:00:00.000"),
                             "end_time=" + dayOfText(Clock::today(), " 23:59:59.000"), "grp_date=true"};
        QStringList items = queryItems(sent.first());
        // The signature and timestamp are left out of the comparison. What remains must match in
        // order as well as in content, because the lists are compared item by item.
        items.removeIf([](const QString &i) { return i.startsWith("sign=") || i.startsWith("timestamp="); });
        QCOMPARE(items, expected);
    }

    void scrollingAsksTheNextPage() {
        BillTotalForm *form = openType(4);
        // A year by day holds more than a page of days: this one once it is 100 days old,
        // else the last, which the world's year of business then mostly covers.
        pickPreset(form, Clock::today().dayOfYear() > 100 ? QStringLiteral("今年") : QStringLiteral("去年"));
        QVERIFY(ReportHost::waitIdle(form->gridController()));
        // A full page must be there first; with fewer than 50 rows there would be no second page
        // to ask for.
        QCOMPARE(form->gridController()->rows().size(), 50);
        QCOMPARE(reportRequests(sb(), kBill).last().queryValue("page"), QString("1"));
        // Qt counts 120 to a wheel notch, so -12000 is 100 notches downwards, far enough to pass
        // the end of a page in one event.
        QWheelEvent wheel(QPointF(200, 200), form->grid()->grid()->mapToGlobal(QPointF(200, 200)), QPoint(),
                          QPoint(0, -12000), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Stops at the first request that is not for page 1, since scrolling on could fetch page 3
        // and fail the check for 2. The limit of ten keeps a grid that never pages from hanging
        // the test.
        for (int i = 0; i < 10 && reportRequests(sb(), kBill).last().queryValue("page") == "1"; ++i) {
            QCoreApplication::sendEvent(form->grid()->grid(), &wheel);
            QTest::qWait(50);
        }
        QTRY_COMPARE(reportRequests(sb(), kBill).last().queryValue("page"), QString("2"));
    }

    // Each type's dimension boxes and the columns a tick shows.
    void dimensionsByType_data() {
        QTest::addColumn<int>("typeId");
        // Position among the dimension boxes: 0 is the date, 1 店铺, 2 仓库, 3 the partner, 4 业务员 and
        // 5 货品.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("partnerBox");
        QTest::addColumn<QStringList>("fields"); // the dimension columns then shown
        QTest::addColumn<QString>("grp");        // the key then sent besides grp_date
        const QStringList date{"date"};
        QTest::newRow("sale, 仓库") << 4 << 2 << "客户" << (date + QStringList{"whse_name"}) << "grp_whse";
        // One box and one key can bring two columns: for types 7 and 11 grp_whse shows
        // whse_ex_name beside whse_name.
        QTest::newRow("transfer, 仓库") << 7 << 2 << "客户" << (date + QStringList{"whse_name", "whse_ex_name"})
                                      << "grp_whse";
        QTest::newRow("assembly, 仓库") << 11 << 2 << "客户" << (date + QStringList{"whse_name", "whse_ex_name"})
                                      << "grp_whse";
        QTest::newRow("purchase, 供应商") << 1 << 3 << "供应商" << (date + QStringList{"tp_name"}) << "grp_tp";
        QTest::newRow("purchase return, 供应商") << 2 << 3 << "供应商" << (date + QStringList{"tp_name"}) << "grp_tp";
        // The key is still sent although no column appears, so the expected fields stay at the
        // date alone.
        QTest::newRow("transfer, 客户 shows nothing") << 7 << 3 << "客户" << date << "grp_tp";
        QTest::newRow("sale, 货品") << 4 << 5 << "客户" << (date + QStringList{"goods_code", "goods_name", "unit_name"})
                                  << "grp_goods";
        QTest::newRow("sale, 业务员") << 4 << 4 << "客户" << (date + QStringList{"owner_name"}) << "grp_owner";
        QTest::newRow("sale, 店铺") << 4 << 1 << "客户" << QStringList{"date", "shop_name"} << "grp_shop";
    }
    void dimensionsByType() {
        QFETCH(int, typeId);
        QFETCH(int, box);
        QFETCH(QString, partnerBox);
        QFETCH(QStringList, fields);
        QFETCH(QString, grp);
        BillTotalForm *form = openType(typeId);
        QVERIFY(form);
        QVERIFY(drive::shows(form->dimensions(), partnerBox));
        tick(form->dimensions(), box);
        QVERIFY(ReportHost::waitIdle(form->gridController()));
        // Serves as filter and as order: figure columns such as qty are passed over, and the
        // wanted fields are sorted by it, so the grid must show its dimensions in this sequence.
        const QStringList dims{"date", "shop_name", "whse_name", "whse_ex_name", "tp_name", "owner_name",
                               "goods_code", "goods_name", "unit_name"};
        QStringList showing;
        for (const QString &f : shownFields(form->gridController()))
            if (dims.contains(f))
                showing << f;
        QStringList want = fields;
        std::sort(want.begin(), want.end(), [&dims](const QString &a, const QString &b) {
            return dims.indexOf(a) < dims.indexOf(b);
        });
        QCOMPARE(showing, want);
        // In the service's order of the grouping keys.
        const QStringList order{"grp_shop", "grp_date", "grp_tp", "grp_whse", "grp_goods", "grp_owner"};
        QStringList sentKeys{"grp_date", grp};
        // For 店铺 the pair grp_date, grp_shop becomes grp_shop, grp_date, as their places are 1 and
        // 0. A key missing from the list would get -1 and sort first.
        std::sort(sentKeys.begin(), sentKeys.end(), [&order](const QString &a, const QString &b) {
            return order.indexOf(a) < order.indexOf(b);
        });
        QCOMPARE(keysWith(reportRequests(sb(), kBill).last(), "grp_"), sentKeys);
        // The partner column must be headed with the text of its box, 供应商 in both purchase rows.
        if (fields.contains("tp_name"))
            QCOMPARE(titleOf(form->gridController(), "tp_name"), partnerBox);
    }

    void untickingAllHidesTheDate() {
        BillTotalForm *form = openType(4);
        // The date box starts ticked, so a single press clears it and leaves no grouping at all.
        tick(form->dimensions(), 0);
        QVERIFY(ReportHost::waitIdle(form->gridController()));
        QVERIFY(!shown(form->gridController(), "date"));
        QVERIFY(keysWith(reportRequests(sb(), kBill).last(), "grp_").isEmpty());
        // One request from opening and one from the press; a change must not load twice.
        QCOMPARE(reportRequests(sb(), kBill).size(), 2);
    }

    // 均价 is the row's own 成交金额 ÷ 数量, empty without a quantity, and no sum.
    void averagePriceOfEachRow() {
        // The first row gives 7 ÷ 2 = 3.5. The second has quantity 0 and must show an empty cell,
        // not infinity or 0.
        sb().server().answerNext("GET", kBill,
                                 SandboxReply::ok(Json::array({billRow("2026-12-01", 2, 7), billRow("2026-12-02", 0, 5)})));
        BillTotalForm *form = openType(4);
        FormGridController *c = form->gridController();
        QCOMPARE(c->rows().size(), 2);
        QCOMPARE(cellText(c, 0, "price"), QString("3.5"));
        QCOMPARE(cellText(c, 1, "price"), QString());
        QCOMPARE(c->rows()[0]->cell("price")->value().toDouble(), 3.5); // in the row: print and export carry it
        for (const MosraColumnPtr &col : c->columns())
            if (col->field == "price")
                QVERIFY(!col->showTotal);
    }

    void aRefusalShowsItsMessage() {
        ToastRecorder toasts;
        // Set before the form opens, because the refused query is the one sent on opening.
        Toast::setPresenter(&toasts);
        sb().server().answerNext("GET", kBill, SandboxReply::refusal("统计服务繁忙"));
        BillTotalForm *form = openType(4);
        QTRY_VERIFY(toasts.texts().contains("统计服务繁忙"));
        QCOMPARE(form->gridController()->rows().size(), 0);
        tick(form->dimensions(), 5); // still usable: the next change loads
        QVERIFY(ReportHost::waitIdle(form->gridController()));
        // The refused request and the one from the tick; a silent retry would make three.
        QCOMPARE(reportRequests(sb(), kBill).size(), 2);
        QCOMPARE(reportRequests(sb(), kBill).last().queryValue("grp_goods"), QString("true"));
    }

    // The bill centre gets the row's groups, else the report's period and filter.
    void drillDownCarriesPeriodAndFilter_data() {
        QTest::addColumn<bool>("byDate");
        QTest::newRow("by date") << true;
        QTest::newRow("no date") << false;
    }
    void drillDownCarriesPeriodAndFilter() {
        QFETCH(bool, byDate);
        // a sale of today by 李小梅 in that state: the report's period holds one whatever the day
        books_http::Json sale =
            books_http::billBody(4, books_http::plainSku(SandboxWorld::of(sb().server())), 1, 10, Clock::today());
        // Must equal the status set in the filter below, or the sale would not count towards the
        // rows.
        sale["status"] = 2;
        QVERIFY(books_http::post(QStringLiteral("bill/info"), sale).ok);
        BillTotalForm *form = openType(4);
        OwnerData owner;
        owner.id = 2;
        owner.name = QStringLiteral("李小梅");
        // Written straight into the form's filter; the tick of 仓库 further down starts the load
        // that carries it.
        form->filter().owner = owner;
        form->filter().status = 2;
        if (!byDate)
            tick(form->dimensions(), 0);
        tick(form->dimensions(), 2); // 仓库
        QVERIFY(ReportHost::waitIdle(form->gridController()));
        FormGridController *c = form->gridController();
        QVERIFY(!c->rows().isEmpty());
        // Taken before the double-click, so the expected ids are those of the row as it was
        // clicked.
        const Json row = gridRowMap(*c->rows().first());
        ReportHost::doubleClick(form->grid(), 0, "qty");
        BillListForm *centre = h().billCentre();
        QVERIFY(centre);
        const BillListFormArgs &a = centre->formArgs();
        QCOMPARE(a.typeIdList, std::optional<QList<int>>(QList<int>{4}));
        // The warehouse comes from the row, being a grouping, while owner and status come from the
        // filter.
        QCOMPARE(a.whseId, std::optional<int>(row["whse_id"].get<int>()));
        QCOMPARE(a.ownerId, std::optional<int>(2));
        QCOMPARE(a.billStatus, std::optional<int>(2));
        // Neither grouped nor filtered on, so they must stay unset rather than arrive as 0.
        QVERIFY(!a.tpId && !a.goodsId && !a.shopId);
        if (byDate) {
            QCOMPARE(a.date, std::optional<QDate>(QDate::fromString(QString::fromStdString(row["date"]), Qt::ISODate)));
        } else {
            // A row without a date stands for the whole period, so first and last day take the
            // place of the single date.
            QVERIFY(!a.date);
            QCOMPARE(a.firstDay, std::optional<QDate>(form->beginTime().date()));
            QCOMPARE(a.lastDay, std::optional<QDate>(Clock::today()));
            QCOMPARE(centre->model()->drawerData.minDate->date(), form->beginTime().date());
        }
    }

private:
    // The menu is opened before its card is searched for the entry. A failing check leaves only
    // this helper, so a null button is not pressed, but the calling test runs on.
    static void pickPreset(BillTotalForm *form, const QString &entry) {
        drive::press(form->dateCombo()->menuButton());
        QVERIFY(form->dateCombo()->menu()->isShown());
        ExIconButton *b = buttonWithText(form->dateCombo()->menu()->card(), entry);
        QVERIFY2(b, qPrintable(entry));
        drive::press(b);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
KELVO_TEST_CLASS(TestBillTotalForm);
#include "tst_bill_total_form.moc"

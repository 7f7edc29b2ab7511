/*
 * Checks the phone's shared list screen by comparing it with what the models return for the same
 * records. A table of cases pairs a route with a coroutine that loads the expected rows; one
 * data-driven test opens the route and follows it through cards, total, search, tap and Esc.
 * Further tests cover serial number tracking, pull to reload, adding goods and the statistics tab,
 * and a second class saves screenshots in the light and dark looks. Screens open through the route
 * singleton and answer later, so the steps poll for a state before acting, and a test has to close
 * what it opened before it looks for the next page.
 */
#include "pages/bill/bill_info_page.h"
#include "phone/signed_in_phone.h"
#include "phone/phone_fixture.h"

#include "forms/report/goods/goods_jxc_list_form.h"
#include "model/attr_model.h"
#include "model/bill/subject_model.h"
#include "model/goods_class_model.h"
#include "model/mall_model.h"
#include "model/owner_model.h"
#include "model/report_model.h"
#include "model/shop_model.h"
#include "model/sku_model.h"
#include "util/firm.h"
#include "model/cust_list_model.h"
#include "model/cust_total_model.h"
#include "model/finance_model.h"
#include "model/goods_list_model.h"
#include "model/goods_total_model.h"
#include "model/stock_model.h"
#include "model/supplier_list_model.h"
#include "model/unit_model.h"
#include "model/warehouse_model.h"
#include "json/json_convert.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/home/home_report_page.h"
#include "pages/list/phone_list_page.h"
#include "pages/list/phone_lists.h"
#include "sandbox_bills.h"
#include "sandbox_world.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/page_view.h"
#include "widgets/list/list_accessories.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QDir>
#include <QLineEdit>

using namespace phonetest;
using Json = nlohmann::ordered_json;

namespace {

// What the desktop screen's model answers for the list's first page.
struct Expected {
    // One object per row in the order the model gave them; the test compares them with the cards
    // by position, so reordering here fails it.
    QList<Json> rows;
    // Empty when the model gives no total of its own, in which case the test adds up the rows
    // instead.
    std::optional<Json> totals;
};

// Works for any record type with a toJson(), so typed rows can be read by key just as the list's
// own rows are.
template <class T>
Expected recordsOf(const QList<T> &list) {
    // An empty list gives no rows and no totals, which the list test rejects at its first check.
    Expected e;
    for (const T &r : list)
        e.rows.append(r.toJson());
    return e;
}

// Goes back whole days and then to the start of that day, so a range from daysBack(30) to today's
// dayEnd covers 31 calendar days, today included.
QDateTime daysBack(int days) { return TimeUtils::dayStart(Clock::now().addDays(-days)); }

// One row of the table. The strings are tested with *ptr for emptiness, so an absent value has to
// be "" and not null.
struct ListCase {
    // Also the name the opened page must report from listName().
    const char *route;
    // Parsed as JSON for the route. It also goes into the test row's name unless it is exactly
    // "{}", which keeps two cases of one route apart.
    const char *args;
    const char *path;      // the request the list sends
    const char *titleKey;
    const char *figure;    // a figure of the card; "" none
    // Picks the rounding in figureText(): 'q' quantity, 'p' price, 'n' whole number, and any other
    // letter the money total. The cases with 's' have neither figure nor total, so their letter is
    // not used to format anything.
    char kind;
    const char *totalKey;  // "" no total
    const char *opens;     // the screen a tap opens; "" none
    // Run by the test before the list is opened. The lambdas capture nothing, so their coroutines
    // depend on no state outside their own frames.
    std::function<QCoro::Task<Expected>()> desktop;
    const char *tapKey = ""; // the card tapped is the first whose value here is not 0; "" the figure's
};

// Built once on first use. The data rows carry an index into this list, so its order has to stay
// fixed for the whole run.
const QList<ListCase> &cases() {
    static const QList<ListCase> all{
        {"CustomerListPage", "{}", "base/customer/list", "name", "debt", 't', "debt", "CustomerInfoPage",
         []() -> QCoro::Task<Expected> {
             // The model is a local of the coroutine, so it lives in the frame and stays valid
             // while the load is awaited.
             CustListModel m;
             co_return recordsOf(co_await m.loadCustomerList(1, 20, QString()));
         }},
        {"SupplierListPage", "{}", "base/supplier/list", "name", "debt", 't', "debt", "SupplierInfoPage",
         []() -> QCoro::Task<Expected> {
             SupplierListModel m;
             SupplierLoadArgs args{.pageSize = 20, .searchStr = QString()};
             co_return recordsOf(co_await m.loadList(1, std::move(args)));
         }},
        {"StockQueryPage", "{}", "report/stock/list", "name", "stock_qty", 'q', "stock_qty", "StockQueryInfoPage",
         []() -> QCoro::Task<Expected> {
             // The page size of 20 has to match the list's first page, because the test compares
             // the row count exactly.
             co_return recordsOf(co_await StockModel::loadStockList(0, 1, 20, QString(), true, QStringLiteral("id"), 0));
         }},
        {"WarehouseListPage", "{}", "", "name", "", 's', "", "WarehouseInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await WarehouseModel::loadList()); }},
        {"UnitListPage", "{}", "", "name", "", 's', "", "UnitInfoPage",
         []() -> QCoro::Task<Expected> {
             LoadUnitArgs args{.pageSize = 20};
             co_return recordsOf(co_await UnitModel::loadList(1, std::move(args)));
         }},
        {"SubjectListPage", R"({"parCode": "10", "title": "结算账户"})", "base/subject/list", "name", "", 's', "",
         "SubjectInfoPage",
         []() -> QCoro::Task<Expected> {
             SubjectModel m;
             // This load leaves its result in m.items, so the rows are collected from there once
             // the await is over. The code "10" is the same as parCode in the case's arguments.
             co_await m.loadSubjectList(QStringLiteral("10"));
             Expected e;
             for (const auto &item : m.items)
                 e.rows.append(item->toJson());
             co_return e;
         }},
        {"CustTotalListPage", "{}", "report/cust_sale/list", "name", "total", 't', "total", "CustomerInfoPage",
         []() -> QCoro::Task<Expected> {
             CustTotalModel m;
             // The range is passed through the model's drawerData and has to be set before the
             // call, which takes just page, size and search.
             m.drawerData.startTime = daysBack(30);
             m.drawerData.endTime = TimeUtils::dayEnd(Clock::now());
             const std::optional<CustSaleListData> d = co_await m.getCustSaleList(1, 20, QString());
             // Without a reply the rows stay empty, and the test stops at its check for rows
             // before any card is compared.
             Expected e = d ? recordsOf(d->ls) : Expected{};
             if (d)
                 e.totals = d->toJson();
             co_return e;
         }},
        {"GoodsTotalListPage", R"({"totalType": "进货"})", "report/goods_pur/list", "name", "total", 't', "total",
         "GoodsInfoPage",
         []() -> QCoro::Task<Expected> {
             GoodsTotalModel m;
             const std::optional<GoodsPurListData> d = co_await m.getGoodsPurchaseList(1, 20, QString());
             Expected e = d ? recordsOf(d->ls) : Expected{};
             if (d)
                 e.totals = d->toJson();
             co_return e;
         }},
        {"GoodsJxcListPage", "{}", "report/goods_jxc/list", "goods_name", "sale_qty", 'q', "final_qty",
         "GoodsJxcInfoPage",
         []() -> QCoro::Task<Expected> {
             const QList<GoodsJxcListData> rows =
                 co_await StockModel::getGoodsJxcList(daysBack(30), TimeUtils::dayEnd(Clock::now()), std::nullopt, 1, 20);
             // Rows go through the form's rowOf() instead of toJson(), so that they carry keys
             // such as goods_name and final_qty that this case looks up.
             Expected e;
             for (const GoodsJxcListData &d : rows)
                 e.rows.append(GoodsJxcListForm::rowOf(d));
             co_return e;
         }},
        {"FinancePage", R"({"title": "利润表"})", "report/finance/total", "subject_name", "total", 't', "net",
         "FinanceDetailPage",
         []() -> QCoro::Task<Expected> {
             FinanceModel m;
             FinanceModel::TotalArgs args{.startTime = daysBack(365), .endTime = TimeUtils::dayEnd(Clock::now())};
             co_await m.getFinanceTotal(std::move(args));
             // Income comes first and expenses follow, because cards are matched by position. The
             // net figure is the model's own profit, so the test does not add the two groups
             // together, which would count expenses as gains.
             Expected e = recordsOf(m.incomeList);
             e.rows += recordsOf(m.expenseList).rows;
             e.totals = Json{{"net", m.profit}};
             co_return e;
         }},
        {"GoodsListPage", R"({"mall": 0})", "base/goods/list", "name", "stock_qty", 'q', "stock_qty", "GoodsInfoPage",
         []() -> QCoro::Task<Expected> {
             GoodsListModel m;
             LoadPageArgs args{.getPrice = true, .showClass = true};
             const QList<GoodsListData> goods = co_await m.loadPageData(1, 20, std::move(args));
             Expected e;
             for (const GoodsListData &g : goods)
                 e.rows.append(GoodsListModel::gridRow(g));
             co_return e;
         }},
        {"MallGoodsListPage", R"({"mall": 1})", "base/goods/list", "name", "def_price", 'p', "stock_qty",
         "GoodsInfoPage",
         []() -> QCoro::Task<Expected> {
             GoodsListModel m;
             LoadPageArgs args{.getPrice = true, .showClass = true};
             const QList<GoodsListData> goods = co_await m.loadPageData(1, 20, std::move(args));
             Expected e;
             for (const GoodsListData &g : goods)
                 e.rows.append(GoodsListModel::gridRow(g));
             co_return e;
         }},
        {"FinancePage", R"({"title": "资产负债"})", "report/finance/total", "subject_name", "total", 't', "net",
         "FinanceDetailPage",
         []() -> QCoro::Task<Expected> {
             FinanceModel m;
             FinanceModel::TotalArgs args{.startTime = daysBack(365), .endTime = TimeUtils::dayEnd(Clock::now())};
             co_await m.getFinanceTotal(std::move(args));
             // Makes the same call as the profit case but reads the other two lists, assets before
             // liabilities, with equity as the net figure.
             Expected e = recordsOf(m.assetList);
             e.rows += recordsOf(m.liabilityList).rows;
             e.totals = Json{{"net", m.equity}};
             co_return e;
         }},
        {"OwnerListPage", "{}", "", "name", "", 's', "", "OwnerInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await OwnerModel::loadList()); }},
        {"ShopListPage", "{}", "base/shop/list", "name", "", 's', "", "DialogCard",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await ShopModel::loadList()); }},
        {"GoodsClassListPage", "{}", "", "name", "", 's', "", "PhoneListPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await GoodsClassModel::loadItemList(0)); }, "son_count"},
        {"SkuListPage", R"({"typeId": 2})", "", "group_name", "", 's', "", "SkuInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await SkuModel::loadGroupList(1, 20, 2)); }},
        {"AttrListPage", "{}", "", "name", "", 's', "", "AttrInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await AttrModel::loadAttrType(1, 20)); }},
        {"PriceLevelPage", "{}", "", "name", "", 's', "", "DialogCard",
         []() -> QCoro::Task<Expected> { co_return recordsOf(Firm::priceLevelList); }},
        {"BillTotalPage", R"({"typeId": 4})", "report/center/bill", "date", "cart_total", 't', "cart_total", "",
         []() -> QCoro::Task<Expected> {
             // typeId repeats the 4 of the route's arguments; the two must change together.
             // Grouping by date gives rows with a date as their title, and such a row has no
             // single record to open, so the case names no screen.
             BillTotalArgs args{.page = 1, .pageSize = 20, .typeId = 4, .startTime = daysBack(30),
                                .endTime = TimeUtils::dayEnd(Clock::now()), .grouping = {.grpDate = true}};
             co_return recordsOf(co_await ReportModel::billTotal(std::move(args)));
         }},
        {"OverallTotalPage", "{}", "", "date", "sale_total", 't', "sale_total", "",
         []() -> QCoro::Task<Expected> {
             OverallTotalArgs args{.page = 1, .pageSize = 20, .startTime = daysBack(30),
                                   .endTime = TimeUtils::dayEnd(Clock::now())};
             // Grouped by date because the case uses date as the title, with sales switched on
             // because sale_total is both its figure and its total.
             args.grouping.grpDate = true;
             args.showSale = true;
             co_return recordsOf(co_await ReportModel::overallTotal(std::move(args)));
         }},
        {"CouponListPage", "{}", "", "name", "reduce", 't', "", "CouponInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await MallModel::getCouponList(1, 20, 2)); }},
        {"LimitListPage", "{}", "", "name", "", 's', "", "LimitInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await MallModel::getLimitList(1, 20)); }},
        {"ReachListPage", "{}", "", "name", "", 's', "", "ReachInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await MallModel::getReachList(1, 20)); }},
        {"SpecialListPage", "{}", "", "name", "", 's', "", "SpecialInfoPage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await MallModel::getSpecialList(1, 20)); }},
        {"ShareListPage", "{}", "", "create_time", "count", 'n', "", "GoodsSharePage",
         []() -> QCoro::Task<Expected> { co_return recordsOf(co_await MallModel::getShareList(1, 20)); }},
    };
    return all;
}

// Reads a number whether it is stored as one or in another form that JsonConvert accepts. A
// missing key, a null and an unconvertible value all give 0, so a misspelt key looks like a zero
// figure and not like an error.
double numberIn(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? 0 : JsonConvert::convert<double>(*it).value_or(0);
}

// Gives an empty string for a missing key or a value that is not a string; numbers are not turned
// into text here.
QString textIn(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Formats the expected value with the shared rounding helpers so it can be compared with the card
// as text.
QString figureText(char kind, double v) {
    switch (kind) {
    case 'q': return roundToQty(v);
    case 'p': return roundToPrice(v);
    // The cast drops the fraction and does not round: 3.9 would show as 3.
    case 'n': return QString::number(qint64(v));
    default: return roundToTotal(v);
    }
}

QString shown(QWidget *root, const QString &name) {
    auto *t = root ? root->findChild<SuperRichText *>(name) : nullptr;
    return t ? t->text() : QStringLiteral("<none>");
}

// The list on top once its first page is in.
PhoneListPage *loadedList(PhoneApp &app) {
    // Null if no such page appears. The result of the second wait is dropped, so a list still
    // loading after its 20 seconds is returned too, and the caller's checks on its rows have to
    // catch that.
    PhoneListPage *page = waitForPage<PhoneListPage>(app, 10000);
    if (page)
        QTest::qWaitFor([page] { return !page->isLoading && page->listProvider->count.has_value(); }, 20000);
    return page;
}

// A route that is closing can still be on the stack, so a closed one counts as no page.
QWidget *topPage() {
    ModalRoute *top = ModalRoute::top();
    return top && !top->isClosed() ? top->page() : nullptr;
}

// Esc as the user presses it: to the widget with the focus, else to the route on top.
void pressEscape() {
    // Focus may still sit in a page beneath the route on top, for instance in the search field
    // after a card was tapped. A key sent there would miss the new screen, so it goes to the top
    // route unless the focus lies inside it. With no focused widget, a route has to be open.
    QWidget *to = QApplication::focusWidget();
    if (!to || (ModalRoute::top() && !ModalRoute::top()->isAncestorOf(to)))
        to = ModalRoute::top();
    QTest::keyClick(to, Qt::Key_Escape);
}

// The page's runtime class name, or an empty string without an open page. A PreparingPage gets a
// prefix, so it cannot equal the name of the screen it stands for.
QString topName() {
    QWidget *p = topPage();
    if (auto *standIn = qobject_cast<PreparingPage *>(p))
        return QStringLiteral("stand-in ") + standIn->screenName();
    return p ? QString::fromLatin1(p->metaObject()->className()) : QString();
}

} // namespace

// The shared phone list over the sandbox, opened by route name as the phone opens it.
class TestPhoneLists : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so a case does not inherit searches or
    // open routes from the one before.
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    // Each list: the desktop model's rows as cards with their figures, the whole result's total,
    // a search that narrows the rows, a tap that opens the row's record, Esc back to the list and out.
    void list_data() {
        // Carries the index instead of the case itself, so ListCase needs no registration as a
        // meta type.
        QTest::addColumn<int>("at");
        for (int i = 0; i < cases().size(); ++i) {
            const QString args = QString::fromUtf8(cases()[i].args);
            // Appends the arguments where there are some: FinancePage appears twice and its rows
            // are told apart by their titles.
            const QString name = QString::fromLatin1(cases()[i].route) + (args == QLatin1String("{}") ? QString() : u' ' + args);
            QTest::newRow(qPrintable(name)) << i;
        }
    }
    void list() {
        QFETCH(int, at);
        const ListCase &c = cases()[at];
        // Blocks until the models have answered, before the list is opened, so their requests
        // cannot be mistaken for the list's.
        const Expected want = QCoro::waitFor(c.desktop());
        // With no rows the card loop would check nothing and the choice of a search term would
        // index an empty list.
        QVERIFY2(!want.rows.isEmpty(), "the demo firm has rows for the list");
        // Counted after the model's load, which may use the same path; just a request beyond this
        // number proves that the list asked for itself. An empty path skips the count.
        const qsizetype asked = *c.path ? requestsTo(*sb, QString::fromLatin1(c.path)).size() : 0;

        // Outlives the test function should it stop early.
        auto closed = std::make_shared<bool>(false);
        // Everything the coroutine needs comes in as a parameter by value, because parameters are
        // kept in its frame while captures would belong to the lambda object. It sets the flag
        // once the route's task finishes, that is, when the list has closed.
        auto openBody = [](QString route, RouteArgs args, std::shared_ptr<bool> done) -> QCoro::Task<> {
            auto opening = Routes::inst().toNamed(route, std::move(args));
            co_await std::move(opening);
            *done = true;
        };
        // Started but not awaited: the test goes on working with the open list and looks at
        // *closed to see whether the opener has resumed.
        auto open = openBody(QString::fromLatin1(c.route), Json::parse(c.args), closed);
        PhoneListPage *page = loadedList(*app);
        QVERIFY(page);
        QCOMPARE(page->listName(), QString::fromLatin1(c.route));
        if (*c.path)
            QVERIFY(requestsTo(*sb, QString::fromLatin1(c.path)).size() > asked);

        // The cards: the desktop's rows in its order, with its figures.
        QCOMPARE(page->rowCount(), int(want.rows.size()));
        // Card widgets can arrive later than the row data, so an exact row count does not yet mean
        // there is a card to read.
        QTRY_VERIFY(!page->rowViews().isEmpty());
        const QList<QWidget *> cards = page->rowViews();
        // At most five cards are compared, fewer if fewer have widgets. The number of views may be
        // smaller than rowCount(), so the bound comes from the views.
        for (int i = 0; i < std::min<qsizetype>(cards.size(), 5); ++i) {
            QCOMPARE(shown(cards[i], "cardTitle"), textIn(want.rows[i], c.titleKey));
            if (*c.figure)
                QCOMPARE(shown(cards[i], QStringLiteral("figure_") + c.figure),
                         figureText(c.kind, numberIn(want.rows[i], c.figure)));
        }

        // The total: the reply's own over the whole result, else the sum of every row once all are in.
        if (*c.totalKey) {
            // Checked first because the lines below read its text.
            QVERIFY(page->totalView());
            double total = 0;
            if (want.totals) {
                total = numberIn(*want.totals, c.totalKey);
            } else {
                // Adds the unrounded values and rounds once for the display: 10.4 and 20.3 give
                // 30.7, which is then formatted.
                for (const Json &r : want.rows)
                    total += numberIn(r, c.totalKey);
            }
            // Polled since the total may be filled in after the first page. Either format will do,
            // money or quantity, because a column such as stock_qty is totalled too and the case's
            // letter describes the card's figure.
            QTRY_VERIFY2(page->totalView()->text().contains(figureText(c.kind == 'n' ? 'q' : 't', total)) ||
                             page->totalView()->text().contains(figureText('q', total)),
                         qPrintable(page->totalView()->text() + " / " + QString::number(total)));
            // The count of rows is checked just when no further page remains; until then the rows
            // at hand are not the whole result.
            if (!want.totals && page->noMore)
                QVERIFY(page->totalView()->text().contains(QStringLiteral("共 %1 条").arg(want.rows.size())));
        }

        // A search for one row's name narrows the list to the rows that hold it.
        const int before = page->rowCount();
        // Without a key of its own a case uses its figure, and with neither the first card is
        // tapped.
        const char *tapKey = *c.tapKey ? c.tapKey : c.figure;
        // Takes the third row, or the last of a shorter list: 20 rows give index 2, two rows give
        // 1, one row gives 0.
        qsizetype pick = std::min<qsizetype>(2, want.rows.size() - 1);
        if (*c.tapKey)
            for (qsizetype i = 0; i < want.rows.size(); ++i)
                if (numberIn(want.rows[i], c.tapKey) != 0) {
                    // The search has to keep the row that will be tapped. For goods classes that
                    // is one with a son_count above or below 0, so it is chosen here and found
                    // again by the same key after the search.
                    pick = i;
                    break;
                }
        // Trimmed to match what page->search() is compared with. It must not be empty, since an
        // empty term is contained in every text and the checks below would pass without proving
        // anything.
        const QString term = textIn(want.rows[pick], c.titleKey).trimmed();
        QVERIFY(!term.isEmpty());
        const qsizetype sentBefore = *c.path ? requestsTo(*sb, QString::fromLatin1(c.path)).size() : 0;
        QLineEdit *field = page->searchEditor()->field();
        drive::click(field);
        drive::typeText(field, term);
        QTest::keyClick(field, Qt::Key_Return);
        // Both conditions count: the term alone may be set while the old rows are still shown, and
        // the list is also idle before the search has begun.
        QTRY_VERIFY_WITH_TIMEOUT(page->search() == term && !page->isLoading, 20000);
        // A request that takes the search is sent again; one that does not is narrowed here, unasked.
        if (*c.path) {
            const qsizetype sent = requestsTo(*sb, QString::fromLatin1(c.path)).size();
            // The page's own kind decides which is right. A list that sends its search must have
            // made another request, while one that filters locally must leave the count unchanged.
            if (page->kind().searchSent)
                QVERIFY(sent > sentBefore);
            else
                QCOMPARE(sent, sentBefore);
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->rowCount() >= 1, 20000);
        QVERIFY(page->rowCount() <= before);
        // A match may come from a field other than the title, so the whole row is searched as text
        // if the title does not hold the term. dump() leaves Chinese characters unescaped by
        // default, which lets the UTF-8 term be found as it is.
        for (int i = 0; i < page->rowCount(); ++i)
            QVERIFY2(textIn(page->shownRow(i), c.titleKey).contains(term, Qt::CaseInsensitive) ||
                         page->shownRow(i).dump().find(term.toStdString()) != std::string::npos,
                     qPrintable(QString::fromStdString(page->shownRow(i).dump())));
        // Rows must drop out unless the first title holds the term as well. With titles A, B and C
        // the term is C, A does not contain it, and fewer than three rows must remain. Where the
        // titles share the text, an unchanged count is accepted.
        if (before > 1 && want.rows.size() > 1)
            QVERIFY(page->rowCount() < before || textIn(want.rows[0], c.titleKey).contains(term));

        // A tap on a card with a figure opens its record; Esc comes back to the list.
        QTRY_VERIFY(!page->rowViews().isEmpty());
        // A list whose cards open nothing is finished here, after one Esc has closed it.
        if (!*c.opens) {
            pressEscape();
            QTRY_VERIFY(*closed);
            return;
        }
        // Falls back to the first card if no shown row has a value. View i and shownRow(i)
        // describe the same row, so one index serves both.
        int tap = 0;
        if (*tapKey)
            for (int i = 0; i < page->rowViews().size(); ++i)
                if (numberIn(page->shownRow(i), tapKey) != 0) {
                    tap = i;
                    break;
                }
        // Kept so that the return can be checked against this very route and not just another
        // list.
        ModalRoute *listRoute = ModalRoute::top();
        drive::press(page->rowViews()[tap]);
        // The press returns before the screen is there, so wait for a different route that also
        // has an open page.
        QTRY_VERIFY_WITH_TIMEOUT(ModalRoute::top() != listRoute && topPage(), 20000);
        QTRY_COMPARE(topName(), QString::fromLatin1(c.opens));
        // A name asked for again starts from the row's.
        if (topName() == QLatin1String("DialogCard")) {
            TextEditor *editor = nullptr;
            // The assignment sits inside the polled condition, so the search is repeated until the
            // dialog's editor exists.
            QTRY_VERIFY((editor = ModalRoute::top()->findChild<TextEditor *>()));
            QCOMPARE(editor->text(), textIn(page->shownRow(tap), c.titleKey));
            // The question takes no Esc: its cancel button.
            drive::press(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("cancelButton")));
        } else {
            pressEscape();
        }
        QTRY_VERIFY_WITH_TIMEOUT(ModalRoute::top() == listRoute, 20000);
        // Coming back may load the list again; Esc is held back until that is over.
        QTRY_VERIFY(!page->isLoading);
        // Proves that the first Esc or the cancel button closed the record alone and did not take
        // the list with it.
        QVERIFY(!*closed);

        // Esc again closes the list and the opener goes on.
        pressEscape();
        QTRY_VERIFY(*closed);
    }

    // A serial number's bills: nothing asked before one is typed, each bill opening the bill screen.
    void serials() {
        // Replaces the session made by init(). The app goes first, because it works against the
        // sandbox that the next line destroys, and the device is forgotten before the new app
        // starts.
        app.reset();
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
        app = std::make_unique<PhoneApp>();
        QVERIFY(app->signIn(QStringLiteral("13800138200"), demo::adminPassword));
        // A serial number on a posted bill's line.
        QString sn;
        // Takes the serial from the sandbox's own electronics firm, so the search is sure to have
        // a bill to find if the signed-in account sees that firm's bills.
        for (const Json &bill : SandboxWorld::of(sb->server(), SandboxWorld::Firm::electronics).bills().documents()) {
            // Skips bills with a status below 1, and all the rest once a serial has been found.
            // The inner loops test sn again because a single bill may hold several.
            if (bill.value("status", 0) < 1 || !sn.isEmpty())
                continue;
            for (const Json &row : bill.value("rows", Json::array()))
                for (const Json &d : row.value("details", Json::array()))
                    if (const QStringList sns = SandboxBills::serialsOf(d); !sns.isEmpty() && sn.isEmpty())
                        sn = sns.first();
        }
        QVERIFY(!sn.isEmpty());
        auto opening = Routes::inst().toNamed(QStringLiteral("SnTrackPage"));
        PhoneListPage *page = loadedList(*app);
        QVERIFY(page);
        QCOMPARE(page->rowCount(), 0);
        QVERIFY(requestsTo(*sb, QStringLiteral("bill/goods/sn_track")).isEmpty());
        QTRY_VERIFY(page->emptyView()->isVisible());

        QLineEdit *field = page->searchEditor()->field();
        drive::click(field);
        drive::typeText(field, sn);
        QTest::keyClick(field, Qt::Key_Return);
        // A request alone is not enough, since it is recorded before its rows are shown; the list
        // must also be idle and hold rows.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(*sb, QStringLiteral("bill/goods/sn_track")).isEmpty() && !page->isLoading &&
                                     page->rowCount() > 0,
                                 20000);
        // Checks that the serial went out as a query value, so the rows come from the server's
        // search and not from a filter here.
        QCOMPARE(requestsTo(*sb, QStringLiteral("bill/goods/sn_track")).last().queryValue("sn_code"), sn);
        for (int i = 0; i < page->rowCount(); ++i)
            QCOMPARE(textIn(page->shownRow(i), "sn_code"), sn);
        QTRY_VERIFY(!page->rowViews().isEmpty());
        // Copied before the tap so the comparison does not depend on what the list does while the
        // bill is open.
        const Json first = page->shownRow(0);
        drive::press(page->rowViews().first());
        QTRY_COMPARE(topName(), QStringLiteral("BillInfoPage"));
        auto *bill = qobject_cast<BillInfoPage *>(topPage());
        QVERIFY(bill);
        // The two defaults differ on purpose of the comparison: if both sides lacked the key, 0
        // against -1 would still fail.
        QCOMPARE(bill->arguments().value("typeId", 0), first.value("type_id", -1));
        QCOMPARE(bill->arguments().value("billId", 0), first.value("id", -1));
        // The right class with the right arguments could still be an empty shell, so wait until
        // the bill has loaded at least once.
        QTRY_VERIFY(bill->loadCount() >= 1);
        pressEscape();
        // Compares pointers: the list must be the same instance, not a new one opened in its
        // place.
        QTRY_VERIFY(app->page<PhoneListPage>() == page);
    }

    // Pulled down from its top over a card, the list asks for page 1 again and the card opens nothing.
    void pullReloads() {
        auto opening = Routes::inst().toNamed(QStringLiteral("CustomerListPage"));
        PhoneListPage *page = loadedList(*app);
        QVERIFY(page && page->rowCount() > 0);
        QTRY_VERIFY(!page->rowViews().isEmpty());
        // Taken after the first load, so a larger number later can come from the pull.
        const qsizetype before = requestsTo(*sb, QStringLiteral("base/customer/list")).size();
        ModalRoute *route = ModalRoute::top();
        QWidget *card = page->rowViews().first();
        const QPoint from = card->rect().center();
        // Sends the events straight to the card, where a finger would land, with matching local
        // and global positions. That way the list has to tell a pull from a tap by itself.
        const auto send = [card](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at), QPointF(card->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(card, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Moves down in eight steps of 12 pixels, ending 96 below the start, so the drag arrives
        // as a run of moves and not as one jump.
        for (int step = 1; step <= 8; ++step)
            send(QEvent::MouseMove, from + QPoint(0, 12 * step), Qt::LeftButton);
        // Released where the last move ended. The buttons argument is empty because Qt reports the
        // state after the release.
        send(QEvent::MouseButtonRelease, from + QPoint(0, 96), Qt::NoButton);
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo(*sb, QStringLiteral("base/customer/list")).size() > before && !page->isLoading,
                                 20000);
        // Page 1 shows that the list started over; a request for a later page would also have
        // raised the count.
        QCOMPARE(requestsTo(*sb, QStringLiteral("base/customer/list")).last().queryValue("page"), QStringLiteral("1"));
        QTRY_VERIFY(page->rowCount() > 0);
        // Gives a wrongly triggered tap time to open its screen before the route on top is
        // compared.
        drive::settle();
        QCOMPARE(ModalRoute::top(), route);
    }

    // {"addFlag": true} starts a new goods over the goods list; closing it leaves the list.
    void goodsListAdds() {
        auto opening = Routes::inst().toNamed(QStringLiteral("GoodsListPage"), Json{{"addFlag", true}});
        QTRY_VERIFY_WITH_TIMEOUT(app->page<GoodsEditPage>(), 20000);
        ModalRoute *editor = ModalRoute::top();
        QCOMPARE(ModalRoute::stack().size() >= 2, true);
        // The entry just below the top must be the list, which shows that the editor was opened
        // over it and did not replace it.
        QVERIFY(qobject_cast<PhoneListPage *>(ModalRoute::stack()[ModalRoute::stack().size() - 2]->page()));
        pressEscape();
        QTRY_VERIFY(app->page<PhoneListPage>());
        // The back button of the title bar closes the list.
        PhoneListPage *page = app->page<PhoneListPage>();
        auto *back = page->findChild<QWidget *>(QStringLiteral("backButton"));
        QVERIFY(back);
        QTRY_VERIFY(back->isVisible());
        drive::press(back);
        QTRY_VERIFY(!app->page<PhoneListPage>());
    }

    // Every icon of the statistics tab opens a working screen, none a stand-in.
    void statisticsTab() {
        HomeNavigator *home = app->home();
        QVERIFY(home);
        drive::press(home->tabButton(3));
        HomeReportPage *report = nullptr;
        // Assigned inside the condition, so the tab's page is looked up again on each try; it may
        // not exist right after the press.
        QTRY_VERIFY((report = qobject_cast<HomeReportPage *>(home->tabView()->page(3))) && report->isVisible());
        const QList<ModuleHorzIcon *> icons = report->findChildren<ModuleHorzIcon *>();
        // Guards the loop below, which would pass without testing anything if no icons were found.
        QVERIFY(icons.size() >= 20);
        for (ModuleHorzIcon *icon : icons) {
            // Each icon has to start from the bare tab, otherwise topPage() could return the
            // screen of the icon before it.
            QVERIFY(!ModalRoute::top() || ModalRoute::top()->isClosed());
            drive::press(icon->button());
            QTRY_VERIFY_WITH_TIMEOUT(topPage(), 20000);
            QVERIFY2(!topName().startsWith(QStringLiteral("stand-in")), qPrintable(topName()));
            ModalRoute *route = ModalRoute::top();
            // Closing may delete the route, so the wait goes through a QPointer, which turns null
            // then. A deleted route and one marked closed both count as gone.
            QPointer<ModalRoute> gone(route);
            pressEscape();
            QTRY_VERIFY_WITH_TIMEOUT(!gone || gone->isClosed(), 20000);
            QTRY_VERIFY(!ModalRoute::top() || ModalRoute::top()->isClosed());
        }
    }
};

// One list of the shared screen and the statistics tab at 390 × 844, in both looks.
class TestPhoneListShots : public QObject {
    Q_OBJECT

    void save(PhoneApp &app, const QString &name, bool dark) {
        // Polls with fresh grabs until something is painted; the picture that gets saved is taken
        // afterwards.
        QTRY_VERIFY(gallery::notBlank(app.app->grab().toImage())); // painted
        const QImage img = app.app->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        // The image is in device pixels, so the ratio is divided out: at a ratio of 2 a grab of
        // 780 × 1688 counts as 390 × 844.
        QCOMPARE(img.size() / img.devicePixelRatio(), QSize(390, 844));
        QVERIFY(img.save(gallery::dir("phone_lists") + "/" + name + (dark ? "-dark" : "-light") + ".png"));
    }

private Q_SLOTS:
    // The theme provider is shared by the whole process, so a dark run would otherwise carry over
    // into later tests.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        // Set before the app is built, so its widgets start out in the look being tested.
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // Declared before the app and so destroyed after it, which keeps the server side alive as
        // long as the app runs.
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn());
        // The home's label strip asks for more than a phone's width; the window keeps the phone's.
        app.app->setMinimumSize(390, 844);
        // The minimum is lowered first, because a widget cannot be resized below its minimum size.
        app.app->resize(390, 844);
        HomeNavigator *home = app.home();
        drive::press(home->tabButton(3));
        QTRY_VERIFY(home->tabView()->page(3) && home->tabView()->page(3)->isVisible());
        // The tab bar laid out again at the phone's width, its captions shown.
        QTRY_VERIFY(!home->tabButton(3)->visibleRegion().isEmpty() && cutTexts(app.app.get()).isEmpty());
        save(app, "statistics-tab", dark);

        auto opening = Routes::inst().toNamed(QStringLiteral("CustTotalListPage"));
        PhoneListPage *page = loadedList(app);
        QVERIFY(page && page->rowCount() > 0);
        QTRY_VERIFY(!page->rowViews().isEmpty());
        save(app, "cust-total-list", dark);
        // The first list must be gone before the second is opened, since loadedList() looks by
        // class and could return the old page.
        ModalRoute::closeOwn(page);
        QTRY_VERIFY(!app.page<PhoneListPage>());

        auto stock = Routes::inst().toNamed(QStringLiteral("StockQueryPage"));
        page = loadedList(app);
        QVERIFY(page && page->rowCount() > 0);
        QTRY_VERIFY(!page->rowViews().isEmpty());
        save(app, "stock-query-list", dark);
    }
};

KELVO_TEST_CLASS(TestPhoneLists);
KELVO_TEST_CLASS(TestPhoneListShots);

#include "tst_phone_lists.moc"

// The coupon, limited-time, reduction and special-price block editors on the garment shop, driven through the window.
#include "clock/clock.h"
#include "customers/screen_fixture.h"
#include "entity/mall/limit_info_entity.h"
#include "entity/mall/reach_info_entity.h"
#include "model/mall_model.h"
#include "pages/mall/mall_home_design_page.h"
#include "pages/mall/promote/limit_info_page.h"
#include "pages/mall/promote/reach_info_page.h"
#include "pages/mall/view/coupon_view_page.h"
#include "pages/mall/view/promote_view_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "sandbox_mall.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/env.h"
#include "widgets/button/switch_button.h"
#include "widgets/common_widget.h"
#include "widgets/editor/number_editor.h"
#include "widgets/list/list_sheet.h"

#include <QScrollArea>
#include <QScrollBar>

namespace block_editor_test {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;
using custscreen::waitFor;

// Row ids of two blocks the sandbox starts with. They return as `home_id` in the saved bodies, so
// both must match the sandbox's data.
constexpr int kCouponBlock = 103;
constexpr int kLimitBlock = 104; // scheme 4, 3 × 2

// Runs one editor page as the route would. open() starts run(), which waits until the page closes
// and then stores the closing value in `result`; the tests tell from it whether a save closed the
// editor.
struct EditorHost : custscreen::Host {
    InfoPageState *page = nullptr;
    // Empty while the page is open. Once it has closed, the inner value is whatever the page
    // handed back, which may be nothing. open() does not clear it, so a host serves for one page.
    std::optional<std::any> result;
    QCoro::Task<> task;

    // idle() gives `task` a finished coroutine to hold until open() replaces it. The requests made
    // so far are dropped, so sent() counts from the opened editor on.
    EditorHost() : task(idle()) {
        main.win->resize(1280, 900);
        Firm::data.firmId = 10001;
        sb.server().clearRequests();
    }
    // The routes must close before the members go, because run() writes to `result` when its page
    // closes. The pause after each close lets the waiting coroutine take its turn.
    ~EditorHost() {
        ENV::isDesktopApp = true;
        while (ModalRoute::top()) {
            ModalRoute::top()->close();
            QTest::qWait(50);
        }
    }
    template <class Page>
    Page *open(Page *p) {
        page = p;
        task = run(p);
        // The coroutine runs up to its first wait when it is called, but the page appears later. A
        // visible save button is the sign that it can be worked with.
        waitFor([p] { return p->saveButton() && p->saveButton()->isVisible(); });
        QTest::qWait(50);
        return p;
    }
    QCoro::Task<> run(InfoPageState *p) { result = co_await Routes::inst().to(p); }
    static QCoro::Task<> idle() { co_return; }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    // Reads the block as the designer would. The pointer is used without a check, so `id` has to
    // be a block the sandbox holds.
    MallHomeData row(int id) { return MallHomeData::fromJson(*mall().block(id)); }
    // The first cast works on a pointer and gives null for another type instead of throwing. A
    // page closed without a value or with something other than a bool therefore counts as not
    // saved.
    bool closedWithTrue() const { return result && std::any_cast<bool>(&*result) && std::any_cast<bool>(*result); }
    void save(QWidget *button) {
        drive::press(button);
        // The first pause lets a request get started. Without it the number of pending calls could
        // still be 0 from before the press, and the wait would end too early.
        QTest::qWait(30);
        // Ends in each of the three cases the tests need: the page has closed, the server has
        // refused, or nothing was sent because the editor itself refused.
        waitFor([this] { return result || DioUtils::pendingCalls() == 0; });
        QTest::qWait(30);
    }
    // The scheme sheet once it shows its rows (none for an empty list).
    static ListSheet *sheet() {
        ListSheet *s = nullptr;
        waitFor([&s] { return ModalRoute::top() && (s = ModalRoute::top()->findChild<ListSheet *>()); });
        QTest::qWait(30);
        return s;
    }
    static QStringList rows(ListSheet *s) {
        QStringList out;
        // Entries are named by number without gaps, so the first missing number ends the list. A
        // null sheet gives an empty list.
        for (int i = 0; s && s->entries()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(i)); ++i)
            out << s->entries()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(i))->findChild<SuperRichText *>()->text();
        return out;
    }
    static void pickRow(ListSheet *s, int i) {
        drive::click(s->entries()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(i)));
        // Done when the sheet is no longer on top, whether nothing or another route lies there.
        // The pause leaves the editor time to take over the pick.
        waitFor([] { return !ModalRoute::top() || !ModalRoute::top()->findChild<ListSheet *>(); });
        QTest::qWait(50);
    }
    // The preview draws one empty card per cell, so the count is columns × rows: 2 for 2 × 1 and
    // 18 for 3 × 6.
    static int cards(QWidget *preview) { return int(preview->findChildren<EmptyColumnGoodsWidget *>().size()); }
};

// The row of a scheme in the sandbox's list (newest first) with this id.
int rowOfScheme(const QStringList &rows, const QString &name) {
    // What follows the name must be a line break, or "(" where "(已停用)" is added. A scheme whose
    // longer name merely begins the same way is thus not taken. The result is -1 when nothing
    // matches.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].startsWith(name + QLatin1Char('\n')) || rows[i].startsWith(name + QStringLiteral("(")))
            return i;
    return -1;
}

class TestPromoteViewPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both settings are global. phoneAdd() switches the desktop flag off, and a test that fails
    // half-way must not leave the next one in the phone layout.
    void cleanup() {
        ENV::isDesktopApp = true;
        custscreen::useLook(false);
    }

    // A new special-price block: the tile, 2 × 1 empty cards, the refusal; a pick, then POST.
    void newSpecialBlock() {
        EditorHost h;
        // A reference into the sandbox's own data, so the dates set here are what the list answers
        // with. Fixed days make the texts compared below exact.
        Json &scheme = *h.mall().scheme(Kind::special, 1);
        scheme["begin_date"] = "2026-03-01 00:00:00";
        scheme["end_date"] = "2026-03-10 23:59:59";
        // Without a home row the editor makes a new block: it saves by POST with a null `home_id`.
        // With a row, as in storedLimitBlock(), it saves by PUT.
        auto *page = h.open(new SpecialViewPage(MallSpecialEntity{}, std::nullopt));
        QCOMPARE(page->tileText()->text(), QStringLiteral("选择特价促销方案"));
        QCOMPARE(page->colsEditor()->value(), 2);
        QCOMPARE(page->rowsEditor()->value(), 1);
        QCOMPARE(EditorHost::cards(page->preview()), 2);
        h.save(page->saveButton());
        QVERIFY(h.toasted(QStringLiteral("请先选择促销方案")));
        // The refusal comes from the editor itself, before anything is sent.
        QVERIFY(h.sent("POST", "mall/special/widget_info").isEmpty());

        drive::click(page->tile());
        ListSheet *s = EditorHost::sheet();
        QVERIFY(s);
        // value(0) gives an empty request when none was sent, so a missing request fails the
        // comparison instead of reading past the end.
        QCOMPARE(custtest::queryOf(h.sent("GET", "mall/special/list").value(0)),
                 (custtest::Query{{"page", "1"}, {"page_size", "100"}}));
        const QStringList rows = EditorHost::rows(s);
        QCOMPARE(rows.size(), int(h.mall().schemes(Kind::special).size()));
        const QString name = QString::fromStdString(scheme["name"].get<std::string>());
        const int at = rowOfScheme(rows, name);
        QVERIFY(at >= 0);
        // The sheet writes the days with spaces around "~" and a mark at both ends; the tile below
        // writes the same days without either.
        QCOMPARE(rows[at], name + QStringLiteral("\n┋2026-03-01 ~ 2026-03-10┋"));
        EditorHost::pickRow(s, at);
        QTRY_COMPARE(page->tileText()->text(), name + QStringLiteral("\n2026-03-01~2026-03-10"));
        // the list is held: a second opening asks nothing
        drive::click(page->tile());
        QVERIFY(EditorHost::sheet());
        QCOMPARE(h.sent("GET", "mall/special/list").size(), 1);
        ModalRoute::top()->dismiss();
        QTest::qWait(50);

        const auto blocks = h.mall().blocks.size();
        h.save(page->saveButton());
        QVERIFY(h.closedWithTrue());
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
        QCOMPARE(custtest::js(custtest::bodyOf(h.sent("POST", "mall/special/widget_info").value(0))),
                 QStringLiteral(R"({"home_id":null,"id":1,"goods_cols":2,"goods_rows":1})"));
        // One row more, so the save added a block and did not change one already there.
        QCOMPARE(h.mall().blocks.size(), blocks + 1);
        // the home page shows it as the designer will read it
        const auto list = QCoro::waitFor(MallModel::getWidgetList(1, 100));
        // Read through the model and not from the sandbox's JSON, so this also covers how the
        // stored block is turned back into MallHomeData. The new block is expected last.
        QVERIFY(list && !list->isEmpty());
        const MallHomeData &last = list->last();
        QCOMPARE(last.typeId, Opt<int>(9));
        QVERIFY(last.widget["name"] == Json(name.toStdString()));
        QCOMPARE(last.goodsCols, Opt<int>(2));
    }

    // The steppers stop at 1 and 3, 1 and 6; the preview follows.
    void steppers() {
        EditorHost h;
        auto *page = h.open(new ReachViewPage(MallReachEntity{}, std::nullopt));
        // More presses than the ranges have steps: four for 1 to 3 and seven for 1 to 6. The
        // surplus presses show that the editors stop at the limits, both upwards here and
        // downwards below.
        for (int i = 0; i < 4; ++i)
            drive::press(page->colsEditor()->plusButton());
        for (int i = 0; i < 7; ++i)
            drive::press(page->rowsEditor()->plusButton());
        QTest::qWait(50);
        QCOMPARE(page->colsEditor()->value(), 3);
        QCOMPARE(page->rowsEditor()->value(), 6);
        QCOMPARE(page->homeData().goodsCols, Opt<int>(3));
        // 3 columns × 6 rows, the largest preview the editors allow.
        QCOMPARE(EditorHost::cards(page->preview()), 18);
        for (int i = 0; i < 4; ++i)
            drive::press(page->colsEditor()->minusButton());
        for (int i = 0; i < 7; ++i)
            drive::press(page->rowsEditor()->minusButton());
        QTest::qWait(50);
        QCOMPARE(page->homeData().goodsCols, Opt<int>(1));
        QCOMPARE(page->homeData().goodsRows, Opt<int>(1));
        QCOMPARE(EditorHost::cards(page->preview()), 1);
    }

    // The special-price preview scrolls by itself under the fixed rows; the reduction's page scrolls whole.
    void previewScrolls() {
        EditorHost h;
        auto *page = h.open(new SpecialViewPage(MallSpecialEntity{}, std::nullopt));
        // Five presses take the rows from 1 to 6, so the preview becomes taller than its own area.
        for (int i = 0; i < 5; ++i)
            drive::press(page->rowsEditor()->plusButton());
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("previewScroll"));
        QVERIFY(scroll);
        // The range of the bar is set when the layout is done, some turns after the presses, so it
        // is waited for.
        QVERIFY(waitFor([scroll] { return scroll->verticalScrollBar()->maximum() > 0; }));
        // The outer page has nothing to scroll; the whole overflow is taken up by the inner area.
        QCOMPARE(page->scrollController()->verticalScrollBar()->maximum(), 0);
        QVERIFY(page->tile()->isVisible());
    }

    // A stored block: its scheme on the tile, PUT with its row; a stopped scheme is listed and can be picked.
    void storedLimitBlock() {
        EditorHost h;
        const MallHomeData row = h.row(kLimitBlock);
        // `status` is left unset on purpose of the check further down: after a stopped scheme is
        // picked it still has to be unset.
        MallLimitEntity settings;
        settings.id = 4;
        settings.name = textOf4(h);
        auto *page = h.open(new LimitViewPage(settings, row));
        QVERIFY(page->tileText()->text().startsWith(*settings.name + QLatin1Char('\n')));
        // The 3 × 2 come from the home row, since the settings made above hold no grid.
        QCOMPARE(page->colsEditor()->value(), 3);
        QCOMPARE(page->rowsEditor()->value(), 2);
        drive::click(page->tile());
        ListSheet *s = EditorHost::sheet();
        const QStringList rows = EditorHost::rows(s);
        const int stopped = rowOfScheme(rows, QStringLiteral("换季清仓折扣"));
        QVERIFY(stopped >= 0);
        QVERIFY(rows[stopped].startsWith(QStringLiteral("换季清仓折扣(已停用)\n┋")));
        auto *stoppedText = s->entries()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(stopped))->findChild<SuperRichText *>();
        // The first span is the name. A stopped scheme has it in the tip colour, a running one in
        // weight 700, and both can be pressed.
        QCOMPARE(stoppedText->spans().first().style.color, TST::tip().color);
        const int active = rowOfScheme(rows, QString::fromStdString(h.mall().scheme(Kind::limit, 1)->value("name", std::string())));
        auto *activeText = s->entries()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(active))->findChild<SuperRichText *>();
        QCOMPARE(activeText->spans().first().style.fontWeight, Opt<int>(700));
        EditorHost::pickRow(s, stopped);
        // The stopped scheme is number 2 in the sandbox. The pick replaces the 4 the block was
        // opened with, and the body sent below carries the 2.
        QCOMPARE(page->settings().id, Opt<int>(2));
        QCOMPARE(page->settings().status, settings.status); // the block's own status stays
        h.save(page->saveButton());
        QVERIFY(h.closedWithTrue());
        // The row stays 104 while the scheme in it changes, so the block keeps its identity and is
        // linked to another scheme.
        QCOMPARE(custtest::js(custtest::bodyOf(h.sent("PUT", "mall/limit/widget_info").value(0))),
                 QStringLiteral(R"({"home_id":104,"id":2,"goods_cols":3,"goods_rows":2})"));
        QVERIFY(h.mall().block(kLimitBlock)->at("widget")["id"] == Json(2));
    }

    // The preview tells whether the picked scheme runs: by its own switch and
    // its dates, whatever status the block's record held before.
    void pickedSchemesState_data() {
        QTest::addColumn<bool>("limit");    // the limited-time editor, else the special-price one
        QTest::addColumn<int>("scheme");
        QTest::addColumn<int>("held");      // the block record's status, -1 a new block
        QTest::addColumn<QString>("state");
        QTest::newRow("new block, running special") << false << 1 << -1 << "距结束";
        QTest::newRow("new block, special ahead") << false << 2 << -1 << "距开始";
        // This scheme's dates are made to include today, so "已停用" can come only from its switch: a
        // scheme that is switched off is shown as stopped whatever its dates say.
        QTest::newRow("running block, stopped limit") << true << 2 << 1 << "已停用";
        // The reverse case: the record holds 0, yet the preview counts down to the end because the
        // picked scheme itself is running.
        QTest::newRow("stopped block, running limit") << true << 4 << 0 << "距结束";
    }
    void pickedSchemesState() {
        QFETCH(bool, limit);
        QFETCH(int, scheme);
        QFETCH(int, held);
        QFETCH(QString, state);
        EditorHost h;
        const Kind kind = limit ? Kind::limit : Kind::special;
        // The state depends on the current day, so the dates are set around it and not fixed as
        // elsewhere in these tests.
        const QDate today = Clock::today();
        Json &s = *h.mall().scheme(kind, scheme);
        // The one case that lies ahead: it begins in 3 days and ends in 9. The other schemes began
        // 3 days ago and end in 3.
        const bool ahead = !limit && scheme == 2;
        s["begin_date"] = today.addDays(ahead ? 3 : -3).toString(Qt::ISODate).toStdString() + " 00:00:00";
        s["end_date"] = today.addDays(ahead ? 9 : 3).toString(Qt::ISODate).toStdString() + " 23:59:59";
        const QString name = QString::fromStdString(s["name"].get<std::string>());
        InfoPageState *page = nullptr;
        if (limit) {
            MallLimitEntity settings;
            settings.id = 4;
            settings.status = held;
            page = h.open(new LimitViewPage(settings, h.row(kLimitBlock)));
        } else {
            page = h.open(new SpecialViewPage(MallSpecialEntity{}, std::nullopt));
        }
        // Both editors share this base, which is enough for the tile and the preview; the exact
        // type is needed again only for settings().
        auto *promote = static_cast<PromoteViewPage *>(page);
        drive::click(promote->tile());
        ListSheet *sheet = EditorHost::sheet();
        const int row = rowOfScheme(EditorHost::rows(sheet), name);
        QVERIFY(row >= 0);
        EditorHost::pickRow(sheet, row);
        // Tile and preview are rebuilt after the pick, so the wait asks for the name and the state
        // together. The preview's widget is looked up each time because it may have been replaced.
        QVERIFY(waitFor([&] {
            auto *shown = promote->preview()->findChild<MallPromoteWidget *>();
            return shown && promote->tileText()->text().startsWith(name + QLatin1Char('\n')) && shown->stateText() == state;
        }));
        if (limit)
            QCOMPARE(static_cast<LimitViewPage *>(page)->settings().status, Opt<int>(held)); // the record's own stays
    }

    // A failed list shows an empty sheet and is asked again; a refused save leaves the editor open; one save at a time.
    void failures() {
        EditorHost h;
        // Applies to the next such request alone, so the second opening of the sheet gets the real
        // list.
        h.sb.server().answerNext("GET", "mall/reach/list", SandboxReply::refusal(QStringLiteral("方案读取失败")));
        auto *page = h.open(new ReachViewPage(MallReachEntity{}, std::nullopt));
        drive::click(page->tile());
        ListSheet *s = EditorHost::sheet();
        QVERIFY(s);
        QVERIFY(EditorHost::rows(s).isEmpty());
        QVERIFY(h.toasted(QStringLiteral("方案读取失败")));
        ModalRoute::top()->dismiss();
        QTest::qWait(50);
        drive::click(page->tile());
        s = EditorHost::sheet();
        QVERIFY(!EditorHost::rows(s).isEmpty());
        // Two requests: a failed list is not kept, whereas newSpecialBlock() shows that a good one
        // is asked for once.
        QCOMPARE(h.sent("GET", "mall/reach/list").size(), 2);
        EditorHost::pickRow(s, 0);
        h.sb.server().answerNext("POST", "mall/reach/widget_info", SandboxReply::refusal(QStringLiteral("组件保存失败")));
        h.save(page->saveButton());
        // An empty result means that the editor has not closed, so the user can try again.
        QVERIFY(!h.result);
        QVERIFY(h.toasted(QStringLiteral("组件保存失败")));
        // The answer is held back so that the second press falls into the time when the first save
        // is still under way.
        h.sb.server().holdNext("POST", "mall/reach/widget_info");
        drive::press(page->saveButton());
        QTest::qWait(30);
        drive::press(page->saveButton());
        h.sb.server().releaseHeld(); // the first save answers only now
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        // The refused save and the held one make two. A third request would mean that the second
        // press had started a save of its own.
        QCOMPARE(h.sent("POST", "mall/reach/widget_info").size(), 2);
        QCOMPARE(h.mall().blocks.back().value("type_id", 0), 11);
    }

    // The sandbox refuses a block of a scheme it lacks, and a row that is not of the kind.
    void sandboxRefusals_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("msg");
        // These bodies are sent directly, since the editors would not produce most of them. Each
        // one breaks a single rule, and `msg` is the text expected in the toast.
        QTest::newRow("unknown scheme") << "POST" << "mall/special/widget_info" << R"({"home_id":null,"id":99,"goods_cols":2,"goods_rows":1})" << "活动不存在";
        QTest::newRow("no scheme") << "POST" << "mall/limit/widget_info" << R"({"home_id":null,"id":null,"goods_cols":2,"goods_rows":1})" << "活动不存在";
        // The row exists but is no limited-time block, so it gets the same answer as a row that is
        // not there at all.
        QTest::newRow("row of another kind") << "PUT" << "mall/limit/widget_info" << R"({"home_id":109,"id":1,"goods_cols":2,"goods_rows":1})" << "组件不存在";
        QTest::newRow("unknown coupon row") << "PUT" << "mall/coupon/widget_info" << R"({"home_id":999,"coupon":{"color_style":1,"data":null,"show_all":true}})" << "组件不存在";
        // The colour alone is not enough for the sandbox: `show_all` has to be in the body.
        QTest::newRow("coupon block without the switch") << "POST" << "mall/coupon/widget_info" << R"({"home_id":null,"coupon":{"color_style":1}})" << "缺少优惠券设置";
        QTest::newRow("unknown coupon") << "PUT" << "mall/coupon/info" << R"({"id":99,"coupon":{"reach":1,"reduce":1,"stock":1,"tp_limit":1,"begin_date":"2026-01-01 00:00:00","end_date":"2026-01-02 23:59:59"},"goods_id_list":[]})" << "优惠券不存在";
    }
    void sandboxRefusals() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, msg);
        EditorHost h;
        // `auto` makes a full copy here, so the comparison at the end finds a changed block as
        // well as an added or a removed one.
        const auto blocks = h.mall().blocks;
        FetchArgs args{.method = method == QLatin1String("PUT") ? Method::PUT : Method::POST, .url = path,
                       .postParam = Json::parse(body.toStdString()), .getParam = QueryParams{}};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        // A refusal may show as a failed reply or as a code other than 0, and either is accepted.
        // The toast then tells which rule refused it.
        QVERIFY(!reply.ok() || reply.code != 0);
        QVERIFY2(h.toasted(msg), qPrintable(h.toasts.texts().join('|')));
        QVERIFY(h.mall().blocks == blocks);
    }

    // In the phone layout the sheet ends with "+ 增加": a new scheme's editor, whose saved scheme is linked.
    void phoneAdd_data() {
        QTest::addColumn<bool>("limit");
        QTest::newRow("limited-time closes the sheet") << true;
        QTest::newRow("reduction keeps it") << false;
    }
    void phoneAdd() {
        QFETCH(bool, limit);
        EditorHost h;
        PromoteViewPage *page = limit ? static_cast<PromoteViewPage *>(h.open(new LimitViewPage(MallLimitEntity{}, std::nullopt)))
                                      : h.open(new ReachViewPage(MallReachEntity{}, std::nullopt));
        // Switched after the editor has opened, so the page comes up in the desktop layout and the
        // sheet behind the tile in the phone one. The host's destructor and cleanup() both switch
        // it back.
        ENV::isDesktopApp = false;
        drive::click(page->tile());
        QWidget *add = nullptr;
        QVERIFY(waitFor([&add] { return ModalRoute::top() && (add = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("listSheetAdd"))); }));
        QTest::qWait(50);
        drive::click(add);
        // the scheme's own editor, new
        QWidget *editor = nullptr;
        // For a moment there may be no route on top, which counts as not yet. The two pages are
        // different types, so one branch is cast to QWidget to give the expression a common type.
        QVERIFY(waitFor([&editor, limit] {
            if (!ModalRoute::top())
                return false;
            editor = limit ? static_cast<QWidget *>(ModalRoute::top()->findChild<LimitInfoPage *>())
                           : ModalRoute::top()->findChild<ReachInfoPage *>();
            return editor != nullptr;
        }));
        // The value must have the exact record type of the editor that is closed, since std::any
        // gives its content back under that type alone.
        std::any saved;
        if (limit) {
            LimitInfoData s;
            s.id = 77;
            s.name = QStringLiteral("新的限时方案");
            s.beginDate = QStringLiteral("2026-05-01 00:00:00");
            s.endDate = QStringLiteral("2026-05-03 23:59:59");
            saved = s;
        } else {
            ReachInfoData s;
            s.id = 78;
            s.name = QStringLiteral("新的满减方案");
            s.beginDate = QStringLiteral("2026-05-01 00:00:00");
            s.endDate = QStringLiteral("2026-05-03 23:59:59");
            saved = s;
        }
        // Closing the editor with a finished record plays the part of a save there. Nothing is
        // typed into the editor, and the ids 77 and 78 exist in these records only.
        ModalRoute::closeOwn(editor, saved);
        QTest::qWait(100);
        QVERIFY(waitFor([&] { return page->settingsMap().value("id", 0) == (limit ? 77 : 78); }));
        QTest::qWait(50);
        QTRY_COMPARE(page->tileText()->text(), (limit ? QStringLiteral("新的限时方案") : QStringLiteral("新的满减方案")) + QStringLiteral("\n2026-05-01~2026-05-03"));
        // The two kinds differ after the editor has closed: the limited-time sheet goes with it,
        // while the reduction's sheet stays open over the block editor.
        const bool sheetOpen = ModalRoute::top() && ModalRoute::top()->findChild<ListSheet *>();
        QCOMPARE(sheetOpen, !limit);
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        {
            // Each picture has a scope of its own, so one host closes its routes and is gone
            // before the next window is built.
            EditorHost h;
            MallLimitEntity settings;
            settings.id = 4;
            settings.name = textOf4(h);
            settings.beginDate = QStringLiteral("2026-06-10 00:00:00");
            settings.endDate = QStringLiteral("2026-07-10 23:59:59");
            settings.status = 1;
            h.open(new LimitViewPage(settings, h.row(kLimitBlock)));
            custscreen::shot(h.page, QStringLiteral("limit-block-") + look, gallery::dir("mall"));
        }
        {
            EditorHost h;
            auto *page = h.open(new ReachViewPage(MallReachEntity{}, std::nullopt));
            drive::click(page->tile());
            // Called for its waiting: the picture is taken once the sheet shows its rows.
            EditorHost::sheet();
            custscreen::shot(h.page, QStringLiteral("reach-block-sheet-") + look, gallery::dir("mall"));
        }
        {
            EditorHost h;
            h.open(new SpecialViewPage(MallSpecialEntity{}, std::nullopt));
            custscreen::shot(h.page, QStringLiteral("special-block-") + look, gallery::dir("mall"));
        }
    }

private:
    // Takes the name from the sandbox, so the tests that open scheme 4 need no copy of it. A
    // scheme without a name gives an empty string.
    static QString textOf4(EditorHost &h) {
        return QString::fromStdString(h.mall().scheme(Kind::limit, 4)->value("name", std::string()));
    }
};

// The coupon block editor, alone and from the designer.
class TestCouponViewPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // Stored golden: the third swatch framed; the first sends 1, the switch its state, by PUT.
    void storedBlock() {
        // A colour style counts from 1 and a swatch from 0: style 3 frames swatch 2, and pressing
        // swatch 0 sends style 1.
        EditorHost h;
        MallCouponEntity settings = MallCouponEntity::fromJson(Json::parse(
            R"({"color_style":3,"data":[{"id":3,"name":"新客满100减10","reach":100.0,"reduce":10.0,"stock":372,"tp_limit":1}],"show_all":false})"));
        auto *page = h.open(new CouponViewPage(settings, h.row(kCouponBlock)));
        QCOMPARE(page->framed(), std::optional<int>(2));
        QVERIFY(page->preview());
        QCOMPARE(page->preview()->findChild<CouponSmallWidget *>()->pictureName(), QStringLiteral("mall/coupon_golden_small"));
        QVERIFY(!page->showAllSwitch()->switchView()->value());
        drive::press(page->swatch(0));
        QCOMPARE(page->framed(), std::optional<int>(0));
        // The preview is fetched anew after the press, because the colour change may have rebuilt
        // it.
        QCOMPARE(page->preview()->findChild<CouponSmallWidget *>()->pictureName(), QStringLiteral("mall/coupon_red_small"));
        drive::click(page->showAllSwitch()->switchView());
        QTest::qWait(50);
        h.save(page->saveButton());
        QVERIFY(h.closedWithTrue());
        const Json body = custtest::bodyOf(h.sent("PUT", "mall/coupon/widget_info").value(0));
        QCOMPARE(body["home_id"].get<int>(), kCouponBlock);
        // Compared as JSON text, so the style has to be the number 1; the string "1" would carry
        // its quotes and fail.
        QCOMPARE(custtest::js(body["coupon"]["color_style"]), QStringLiteral("1"));
        QCOMPARE(custtest::js(body["coupon"]["show_all"]), QStringLiteral("true"));
        // The sandbox stores the colour and the switch, but not the coupon list the editor was
        // opened with.
        QCOMPARE(custtest::js(h.mall().block(kCouponBlock)->at("widget")), QStringLiteral(R"({"color_style":1,"show_all":true})"));
    }

    // A block stored without the switch opens and saves it on.
    void storedWithoutTheSwitch() {
        EditorHost h;
        auto *page = h.open(new CouponViewPage(MallCouponEntity::fromJson(Json::parse(R"({"color_style":2})")), h.row(kCouponBlock)));
        // A missing `show_all` is read as on, and the save writes it out as true. An opened and
        // saved block therefore always has the switch afterwards.
        QVERIFY(page->showAllSwitch()->switchView()->value());
        QCOMPARE(page->framed(), std::optional<int>(1));
        h.save(page->saveButton());
        QCOMPARE(custtest::js(custtest::bodyOf(h.sent("PUT", "mall/coupon/widget_info").value(0))["coupon"]),
                 QStringLiteral(R"({"color_style":2,"data":null,"show_all":true})"));
    }

    // From the designer: a new coupon block shows no preview and is saved by POST; the list then holds it.
    void newBlockFromTheDesigner() {
        EditorHost h;
        for (const char *m : {R"({"id": 707, "name": "首页设计", "form_names": "MallHomeDesignPage", "power": true, "named_routes": true})"}) {
            // The design page is opened by its name, so a module that lists this name and is
            // allowed has to be in Firm first.
            const ModuleData d = ModuleData::fromJson(Json::parse(m));
            Firm::moduleList.insert(*d.id, d);
        }
        QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("MallHomeDesignPage")));
        auto *design = h.main.tabs->findChild<MallHomeDesignPage *>();
        QVERIFY(design);
        QVERIFY(waitFor([design] { return !design->isLoading && DioUtils::pendingCalls() == 0 && !design->dataList.isEmpty(); }));
        // The designer has loaded its list by now. With the log emptied, the list request awaited
        // after the save can only be the reload.
        h.sb.server().clearRequests();
        // Not awaited here, since it goes on until the editor has closed. The task is kept and
        // waited for at the end, so it does not outlive the test.
        auto adding = design->goToViewPage(12, std::nullopt);
        CouponViewPage *page = nullptr;
        QVERIFY(waitFor([&page] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<CouponViewPage *>()); }));
        QTest::qWait(100);
        QTRY_VERIFY(!page->preview());
        QCOMPARE(page->framed(), std::optional<int>(0));
        const auto blocks = h.mall().blocks.size();
        // Pressed directly and not through save(): the designer opened this page, so the host's
        // `result` stays empty and cannot tell when it has closed. The reload of the list is the
        // sign instead.
        drive::press(page->saveButton());
        QVERIFY(waitFor([&h] { return !h.sent("GET", "mall/widget/list").isEmpty() && DioUtils::pendingCalls() == 0; }));
        QCOMPARE(custtest::js(custtest::bodyOf(h.sent("POST", "mall/coupon/widget_info").value(0))),
                 QStringLiteral(R"({"home_id":null,"coupon":{"color_style":1,"data":null,"show_all":true}})"));
        QCOMPARE(h.mall().blocks.size(), blocks + 1);
        QCOMPARE(h.mall().blocks.back().value("type_id", 0), 12);
        QTest::qWait(50);
        QVERIFY(waitFor([design] { return !design->isLoading && DioUtils::pendingCalls() == 0; }));
        // The designer's own list has grown too, so the new block shows without the page being
        // opened again.
        QCOMPARE(design->dataList.size(), int(blocks + 1));
        QCoro::waitFor(std::move(adding));
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        EditorHost h;
        // The two string pieces are joined into one JSON text by the compiler. The second coupon
        // has a stock of 0, so the picture covers both a coupon in stock and one that has run out.
        MallCouponEntity settings = MallCouponEntity::fromJson(Json::parse(
            R"({"color_style":2,"data":[{"id":3,"name":"新客满100减10","reach":100.0,"reduce":10.0,"stock":372,"tp_limit":1},)"
            R"({"id":4,"name":"上装满300减40","reach":300.0,"reduce":40.0,"stock":0,"tp_limit":2}],"show_all":true})"));
        h.open(new CouponViewPage(settings, h.row(kCouponBlock)));
        custscreen::shot(h.page, QStringLiteral("coupon-block-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

} // namespace block_editor_test

using block_editor_test::TestCouponViewPage;
using block_editor_test::TestPromoteViewPages;
// Both classes are registered under their plain names outside the namespace, which the two using
// declarations above make possible.
KELVO_TEST_CLASS(TestPromoteViewPages);
KELVO_TEST_CLASS(TestCouponViewPage);
#include "tst_promote_view_pages.moc"

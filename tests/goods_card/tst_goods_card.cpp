/*
 * Drives the goods card, the share page, the video page and the goods movement summary call
 * against a sandbox shop, checking what the user reads as well as the requests sent. Card and
 * SharePage open their page and wait until no request is pending, so a test can read widgets right
 * after building one. Goods come from the sandbox's store, and purchases written straight into its
 * bills feed the movement figures; tests that need exact figures clear those bills first. Firm's
 * settings are static and shared between tests, so a changed cost right or price level list has to
 * be put back.
 */
#include "forms/report/goods/goods_jxc_info_form.h"
#include "clock/clock.h"
#include "goods_records/edit_fixture.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "entity/base/module_entity.h"
#include "model/stock_model.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/base/goods/goods_info_page.h"
#include "pages/base/goods/goods_share_page.h"
#include "pages/base/goods/goods_video_page.h"
#include "widgets/media/media_player.h"
#include "print/print_label_form.h"
#include "sandbox_bills.h"
#include "sandbox_shares.h"
#include "sandbox_stock.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "widgets/editor/item_editor.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace recordstest;
using namespace edittest;

namespace goodscard_test {

using Json = nlohmann::ordered_json;

// Returns a reference, so the case without a match needs an object that outlives the call: a
// static JSON null, which the caller tells apart with is_null().
const Json &goodsWith(Shop &shop, const std::function<bool(const Json &)> &pick) {
    static const Json none;
    for (const Json &g : shop.store().all())
        if (pick(g))
            return g;
    return none;
}
// A colour × size goods with a picture (the T-shirts), and a plain one without.
const Json &pictured(Shop &shop) {
    return goodsWith(shop, [](const Json &g) {
        // At least one spec is asked for as well, because postPurchase and costMask take
        // specs.front().
        return !g.value("color", Json::array()).empty() && !g.value("size", Json::array()).empty()
               && !g.value("photo", std::string()).empty() && g.value("specs", Json::array()).size() >= 1;
    });
}
// The first goods without colours, its picture taken away in the store.
const Json &unpictured(Shop &shop) {
    const Json &g = goodsWith(shop, [](const Json &g) { return g.value("color", Json::array()).empty(); });
    // value() throws on a JSON null, so a failed search skips the write and hands the null on to
    // the caller.
    if (Json *stored = g.is_null() ? nullptr : shop.store().find(g.value("id", 0)))
        (*stored)["photo"] = "";
    return g;
}
// An object without an id gives 0; a JSON null throws, so is_null() has to be checked first where
// a search may fail.
int idOf(const Json &g) { return g.value("id", 0); }
// Only a missing key gives the empty string. A key that holds another type, null included, throws.
QString textAt(const Json &g, const char *key) { return QString::fromStdString(g.value(key, std::string())); }

// The value beside a label row of the card ("货号：" …); none when no such row shows.
std::optional<QString> rowValue(QWidget *root, const QString &title) {
    // isVisibleTo(root) asks whether the row would show if root did, so the answer doesn't depend
    // on the window being on screen. Hidden rows are passed over, which makes a hidden row and an
    // absent one both come back as none.
    for (auto *row : root->findChildren<ItemText *>()) {
        if (!row->isVisibleTo(root))
            continue;
        const auto texts = row->findChildren<SuperRichText *>();
        // The title has to match exactly, full-width colon included. An existing row with an empty
        // value returns an empty string, not none, so callers can tell the two apart.
        if (texts.size() >= 2 && texts.first()->text() == title)
            return row->findChild<SuperRichText *>(QStringLiteral("itemTextValue"))->text();
    }
    return std::nullopt;
}

// Gives an empty string when no widget has that name. Unlike rowValue it doesn't look at
// visibility.
QString lineText(QWidget *root, const QString &name) {
    QWidget *line = root->findChild<QWidget *>(name);
    if (!line)
        return {};
    return line->findChild<SuperRichText *>()->text();
}

// A posted purchase of `qty` of one SKU of the goods today.
void postPurchase(Shop &shop, const Json &goods, double qty) {
    // Puts the bill directly into the sandbox's bills, so no page takes part and no open card
    // notices it until it loads again. Today's date from Clock puts it inside the card's 30-day
    // period.
    SandboxBills &bills = SandboxBills::of(shop.server());
    const Json &spec = goods["specs"].front();
    // The price is fixed at 10, so the total follows from the quantity alone: 9 pieces make 90.
    Json detail{{"spec_id", spec.value("id", 0)}, {"qty", qty}, {"price", 10.0}, {"unit_rate", spec.value("unit_rate", 1.0)}};
    // Colour and size ids are added only for goods that have them; front() on an empty array would
    // be undefined.
    if (!goods.value("color", Json::array()).empty())
        detail["color_id"] = goods["color"].front().value("id", 0);
    if (!goods.value("size", Json::array()).empty())
        detail["size_id"] = goods["size"].front().value("id", 0);
    bills.store({{"id", bills.newBillId()},
                 {"type_id", 1},
                 {"status", 1},
                 {"date", Clock::today().toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                 {"whse_id", 1},
                 {"rows", Json::array({{{"goods_id", idOf(goods)}, {"details", Json::array({detail})}}})}});
}

// The card opened as the goods list opens it, once everything it asked for came back.
struct Card {
    // Holds the running call that opened the card. It stays here after the page closes, so
    // result() can still fetch what the card handed back.
    std::optional<QCoro::Task<std::optional<GoodsListData>>> task;
    GoodsInfoPage *page = nullptr;
    explicit Card(GoodsInfoArgs args) {
        task.emplace(GoodsInfoPage::open(std::move(args)));
        page = waitPage<GoodsInfoPage>();
        // The test macros leave the function they stand in when they fail. Inside this lambda they
        // leave only the lambda, and the constructor carries on.
        [&] {
            QVERIFY(page);
            QTRY_VERIFY(page->loaded());
        }();
        settle();
    }
    // Waits for the page's count of open requests to reach zero, then runs the event loop for 20
    // ms more so that work queued by the last reply is done too. Call it after each action that
    // loads something.
    void settle() {
        [&] { QTRY_COMPARE(page->pending(), 0); }();
        QTest::qWait(20);
    }
    void tap(const QString &name) {
        QWidget *w = page->findChild<QWidget *>(name);
        // Names the missing widget in the failure message. The check ends only tap(), not the test
        // that called it.
        QVERIFY2(w, qPrintable(name));
        tapWhenReady(w);
    }
    // A horizontal drag over the content by `dx`.
    void drag(int dx) {
        QWidget *vp = page->scroller()->viewport();
        const QPoint from = vp->rect().center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        // Moves in four equal steps, so a drag of 120 passes 30, 60, 90 and 120 as a hand would,
        // instead of jumping to its end.
        for (int i = 1; i <= 4; ++i) {
            // Built by hand so that the move states the left button as held, which is what makes
            // it part of a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx * i / 4, 0)),
                             vp->mapToGlobal(QPointF(from + QPoint(dx * i / 4, 0))), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(dx, 0));
        QTest::qWait(10);
    }
    // Waits for the card to close and returns its record; an empty optional means that it closed
    // without one.
    std::optional<GoodsListData> result() { return *finished(*task); }
};

// A tab host that the stock and history buttons open their tabs in.
struct Tabs {
    // The host starts with its home page as the one tab, so a count of 1 means that nothing was
    // opened and 2 that one tab was added.
    FormTabHost *host = new FormTabHost(new QLabel(QStringLiteral("首页")));
    explicit Tabs(bool withModules) {
        (void)FormRoutes::inst();
        // The module list is static and may still hold what an earlier test put in, so it is
        // emptied even when no module is wanted.
        Firm::moduleList.clear();
        if (withModules) {
            Firm::moduleList.insert(401, ModuleData::fromJson(Json{{"id", 401}, {"name", "库存查询"},
                                                                   {"form_names", "StockQueryForm,StockQueryInfoForm"},
                                                                   {"power", true}, {"named_routes", true}}));
            Firm::moduleList.insert(408, ModuleData::fromJson(Json{{"id", 408}, {"name", "进销存汇总"},
                                                                   {"form_names", "GoodsJxcListForm,GoodsJxcInfoForm"},
                                                                   {"power", true}, {"named_routes", true}}));
        }
        host->resize(800, 600);
        host->show();
    }
    ~Tabs() { delete host; }
};

// Types into the multi-line input dialog on top and confirms.
void answerLines(const QString &text) {
    // Needs the input dialog to be open already: the editor is taken from it, and the OK button is
    // looked up on the top route.
    TextEditor *editor = inputDialog();
    QVERIFY(editor);
    editor->controller()->setText(text);
    tapWhenReady(ModalRoute::top()->findChild<ExIconButton *>(QStringLiteral("okButton")));
    QTest::qWait(10);
}

// mkpath also succeeds when the directory exists, so each shot may call this.
QString shotDir() {
    const QString dir = QStringLiteral("/tmp/shots/goodscard");
    QDir().mkpath(dir);
    return dir;
}

// The 150 ms let painting and transitions finish before the grab. A picture that can't be written
// fails the check.
void shootTo(QWidget *w, const QString &name) {
    QTest::qWait(150);
    QVERIFY(w->grab().toImage().save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace goodscard_test

using namespace goodscard_test;

// Tests of the goods card: its blocks, stepping through the opener's list, editing, deleting,
// copying, and the ways out to other forms. Each test builds its own Screen before the Card, since
// the card loads its goods from that shop as soon as it is built.
class TestGoodsCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and every data row, also after a failed check has left the
    // test early. Restoring the right at the end of a test body would be skipped in that case.
    void cleanup() { Firm::data.viewCostPrice = true; }

    // Every block of a T-shirt's card, read where the user reads it.
    void blocks() {
        Screen screen;
        const Json &g = pictured(screen);
        QVERIFY(!g.is_null());
        // The stock figure is passed in by the opener, so the line below has to show this 12.5 and
        // not a number from the store.
        Card card({.id = idOf(g), .stockQty = 12.5});
        QWidget *p = card.page;
        QCOMPARE(rowValue(p, "货号："), textAt(g, "code"));
        QCOMPARE(rowValue(p, "名称："), textAt(g, "name"));
        QVERIFY(p->findChild<QWidget *>("photo"));
        QCOMPARE(rowValue(p, "分类："), card.page->model()->goodsInfo.className.value_or(QString()));
        // The line above compares the row with the page's own model, which two empty strings would
        // pass, so the class name must also be filled.
        QVERIFY(!rowValue(p, "分类：")->isEmpty());
        QCOMPARE(lineText(p, "stockLine"), "库存总数：" + roundToQty(12.5) + " " + textAt(g, "unit_name"));
        // Size first, colour second, each with the goods' own items.
        QStringList colours, sizes;
        for (const auto &c : g["color"])
            colours << textAt(c, "name");
        for (const auto &s : g["size"])
            sizes << textAt(s, "name");
        // The titles of these two rows are settings of the firm, so they are read from its
        // configuration instead of being written out here.
        QCOMPARE(rowValue(p, Firm::config->sizeTypeName.get() + "："), sizes.join(','));
        QCOMPARE(rowValue(p, Firm::config->colorTypeName.get() + "："), colours.join(','));
        for (const AttrTypeData &t : Firm::attrTypeList)
            QVERIFY(rowValue(p, t.name.value_or(QString()) + "："));
        // The fallbacks count too: a goods without a status key is expected as enabled, and one
        // without the batch or shelf key as off.
        QCOMPARE(rowValue(p, "状态："), g.value("status", 1) == 1 ? QString("启用") : QString("停用"));
        QCOMPARE(rowValue(p, "批次管理："), g.value("batch_state", false) ? QString("开启") : QString("关闭"));
        QCOMPARE(rowValue(p, "上架状态："), g.value("on_shelves", false) ? QString("已上架") : QString("未上架"));
        QVERIFY(rowValue(p, "商城视频："));
        QVERIFY(rowValue(p, "商城配图："));
        // The table: a header of the levels, a row per spec.
        auto *table = p->findChild<QWidget *>("priceTable");
        QVERIFY(table);
        QVERIFY(drive::shows(table, "单位规格"));
        for (const PriceLevelData &l : Firm::priceLevelList)
            QVERIFY(drive::shows(table, l.name.get()));
        for (const auto &s : g["specs"])
            QVERIFY(drive::shows(table, textAt(s, "name")));
    }

    // A goods without a picture: the label rows alone; no code row without a code.
    void withoutPicture() {
        Screen screen;
        const Json &g = unpictured(screen);
        QVERIFY(!g.is_null());
        // Changes the stored goods before the card is opened, because the card takes its data from
        // the store's reply when it loads.
        Json *stored = screen.store().find(idOf(g));
        (*stored)["code"] = "";
        Card card({.id = idOf(g)});
        QVERIFY(!card.page->findChild<QWidget *>("photo"));
        QVERIFY(!rowValue(card.page, "货号："));
        QCOMPARE(rowValue(card.page, "名称："), textAt(g, "name"));
        // No stockQty was passed, so the line has to show 0 and not stay empty.
        QCOMPARE(lineText(card.page, "stockLine"), "库存总数：0 " + textAt(g, "unit_name"));
    }

    // Cost prices masked for an account without the cost right.
    void costMask_data() {
        QTest::addColumn<bool>("viewCost");
        QTest::newRow("admin") << true;
        QTest::newRow("staff without the cost right") << false;
    }
    void costMask() {
        QFETCH(bool, viewCost);
        Screen screen;
        Firm::data.viewCostPrice = viewCost;
        const Json &g = pictured(screen);
        Card card({.id = idOf(g)});
        auto *table = card.page->findChild<QWidget *>("priceTable");
        const Json &spec = g["specs"].front();
        for (const PriceLevelData &l : Firm::priceLevelList) {
            const QString text = card.page->priceText(spec.value("id", 0), l);
            // The prices of a spec are keyed by the level's id written as text, so level 3 is
            // found under "3".
            const auto price = spec["prices"].find(std::to_string(l.id.get()));
            // Comes before the mask: a level without a price shows an empty cell even where a cost
            // price would be masked.
            if (price == spec["prices"].end() || price->is_null()) {
                QCOMPARE(text, QString());
                continue;
            }
            // Only levels of type "P" are masked, and only without the right; all others show the
            // rounded price in both rows.
            const bool masked = l.type.get() == "P" && !viewCost;
            QCOMPARE(text, masked ? QString("***") : roundToPrice(price->get<double>()));
        }
        // Checks both ways: without the right at least one masked cell must be seen in the table,
        // and with it none.
        QCOMPARE(drive::shows(table, "***"), !viewCost);
    }

    // The last 30 days' figures come from the posted bills; a goods without movements has none.
    void summary() {
        Screen screen;
        // Other purchases of the same goods would add to the figures, so the bills start empty and
        // the 7 below is the whole sum.
        SandboxBills::of(screen.server()).forgetAll();
        const Json &a = pictured(screen);
        const Json &b = unpictured(screen);
        postPurchase(screen, a, 7);
        Card card({.id = idOf(a), .idList = QList<int>{idOf(a), idOf(b)}});
        QCOMPARE(lineText(card.page, "jxcLine"), QString("近30天：进货7，销售0，调拨0，调整0"));
        const Query q = screen.lastQuery("GET", "report/goods_jxc/list");
        // 2592000 seconds are 30 × 24 × 3600, so the period starts on the date 30 days back: from
        // 31 May that is 1 May.
        const QDate first = Clock::now().addSecs(-2592000).date();
        // Compares the whole query as an ordered list of pairs, so an extra parameter or another
        // order fails too. One row per page is enough because goods_id narrows the summary to one
        // goods.
        QCOMPARE(q, (Query{{"start_time", first.toString("yyyy-MM-dd") + " 00:00:00.000"},
                           {"end_time", Clock::today().toString("yyyy-MM-dd") + " 23:59:59.000"},
                           {"grp_type", "0"}, {"page", "1"}, {"page_size", "1"},
                           {"goods_id", QString::number(idOf(a))}}));
        // A second purchase shows on a reload.
        postPurchase(screen, a, 3);
        (void)card.page->loadData();
        // The reload was started without waiting for its task, so the line may be read only after
        // this. It then shows 7 + 3 = 10.
        card.settle();
        QCOMPARE(lineText(card.page, "jxcLine"), QString("近30天：进货10，销售0，调拨0，调整0"));
        card.tap("nextButton");
        card.settle();
        // The second goods has no bills, so neither the line nor its heading may be left over from
        // the first.
        QCOMPARE(card.page->goodsId(), idOf(b));
        QVERIFY(!card.page->findChild<QWidget *>("jxcLine"));
        QVERIFY(!drive::shows(card.page, "进销存统计"));
    }

    // Previous and next through the opener's list.
    void stepping_data() {
        QTest::addColumn<bool>("byDrag");
        QTest::newRow("arrows") << false;
        QTest::newRow("drags") << true;
    }
    void stepping() {
        QFETCH(bool, byDrag);
        Screen screen;
        // The card opens on the middle one of three goods, so either end of the list is one step
        // away.
        const QList<int> ids{idOf(screen.store().all()[0]), idOf(screen.store().all()[1]), idOf(screen.store().all()[2])};
        Card card({.id = ids[1], .idList = ids});
        // Dragging to the right goes back and dragging to the left goes forward, like the two
        // arrows. Both ways settle before returning, so the checks read the goods arrived at.
        const auto prev = [&] { byDrag ? card.drag(120) : card.tap("prevButton"); card.settle(); };
        const auto next = [&] { byDrag ? card.drag(-120) : card.tap("nextButton"); card.settle(); };
        prev();
        QCOMPARE(card.page->goodsId(), ids[0]);
        QCOMPARE(rowValue(card.page, "名称："), textAt(screen.store().all()[0], "name"));
        prev();
        // The step before reached ids[0], so this one has nowhere to go and only tells the user.
        QCOMPARE(screen.toasts.shown.last().text, QString("没有上一个商品了"));
        next();
        // Two steps from ids[0] reach ids[2]; the third one below meets the end of the list and
        // must leave the card there.
        next();
        QCOMPARE(card.page->goodsId(), ids[2]);
        next();
        QCOMPARE(screen.toasts.shown.last().text, QString("没有下一个商品了"));
        QCOMPARE(card.page->goodsId(), ids[2]);
        if (byDrag) { // a short drag steps nowhere
            // 40 pixels are too few for a step where 120 were enough, so a slightly slanted scroll
            // doesn't change the goods.
            card.drag(-40);
            card.settle();
            QCOMPARE(card.page->goodsId(), ids[2]);
        }
    }
    void noList() {
        Screen screen;
        Card card({.id = idOf(screen.store().all()[0])});
        // Counted after the card has loaded, so any increase comes from the taps and the drag
        // below. Without a list they must do nothing, not even show the message that the ends of a
        // list give.
        const int loads = screen.count("GET", "base/goods/info");
        const int toasts = int(screen.toasts.shown.size());
        card.tap("prevButton");
        card.tap("nextButton");
        card.drag(150);
        card.settle();
        QCOMPARE(screen.count("GET", "base/goods/info"), loads);
        QCOMPARE(int(screen.toasts.shown.size()), toasts);
    }

    // A late reply for a goods stepped past shows nothing of it.
    void lateReplyDropped() {
        Screen screen;
        const QList<int> ids{idOf(screen.store().all()[0]), idOf(screen.store().all()[1]), idOf(screen.store().all()[2])};
        SandboxBills::of(screen.server()).forgetAll();
        // Gives the middle goods a movement line, so that a reply wrongly shown would leave
        // something to find at the end.
        postPurchase(screen, screen.store().all()[1], 5);
        Card card({.id = ids[0], .idList = ids});
        // Holds back only the next info reply, which is the one for ids[1]. The two taps follow
        // without settle() between them, so ids[2] is asked for while that reply is still out.
        screen.server().delayNext("GET", "base/goods/info", 400);
        card.tap("nextButton"); // to ids[1], its reply late
        card.tap("nextButton"); // to ids[2] at once
        card.settle();
        // 450 ms outlast the delay of 400, so the late reply has arrived before the checks whether
        // or not the page still counts it as pending.
        QTest::qWait(450);
        card.settle();
        QCOMPARE(card.page->goodsId(), ids[2]);
        QCOMPARE(rowValue(card.page, "名称："), textAt(screen.store().all()[2], "name"));
        QVERIFY(!card.page->findChild<QWidget *>("jxcLine"));
    }

    // "修改" saved: the card reloads; the back arrow and Esc hand the record over.
    void editSaved_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("back arrow") << false;
        QTest::newRow("Esc") << true;
    }
    void editSaved() {
        QFETCH(bool, byEsc);
        Screen screen;
        const int id = screen.createPlain("卡片原名", "CARD01");
        // An id of 0 would mean that the goods wasn't created, and nothing after this would make
        // sense.
        QVERIFY(id);
        Card card({.id = id});
        card.tap("editButton");
        auto *editor = waitPage<GoodsEditPage>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->loaded());
        typeInto(editor, "name", "卡片新名");
        altS(editor);
        // The editor has to be off the top before the card is read; the name is then waited for,
        // as the reload may still be running.
        QTRY_VERIFY(!topPage<GoodsEditPage>());
        card.settle();
        QTRY_COMPARE(rowValue(card.page, "名称："), QString("卡片新名"));
        QVERIFY(card.page->editorResult());
        // Written out while the card is still open, to be compared with what the opener receives
        // after it has closed.
        const std::string handed = card.page->editorResult()->toJson().dump();
        if (byEsc) {
            card.page->setFocus();
            // Keys go to the widget with the focus. Where the platform gives none, the page itself
            // gets the key.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : card.page, Qt::Key_Escape);
        } else {
            card.tap("backButton");
        }
        const auto r = card.result();
        QVERIFY(r);
        QCOMPARE(r->id.get(), id);
        QCOMPARE(r->toJson().dump(), handed);
        QCOMPARE(textAt(*screen.store().find(id), "name"), QString("卡片新名"));
    }

    // Closed unsaved, the editor leaves nothing typed on the card.
    void editUnsaved() {
        Screen screen;
        const int id = screen.createPlain("未改之名", "CARD02");
        Card card({.id = id});
        card.tap("editButton");
        auto *editor = waitPage<GoodsEditPage>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->loaded());
        typeInto(editor, "name", "不保存的名");
        // Card and editor work on the same model: what is typed in the editor is in the card's
        // model at once, before any save. That is why closing unsaved has to bring the stored name
        // back.
        QCOMPARE(card.page->model()->nameCtrl, QString("不保存的名"));
        ModalRoute::closeOwn(editor);
        QTRY_VERIFY(!topPage<GoodsEditPage>());
        card.settle();
        QTRY_COMPARE(card.page->model()->nameCtrl, QString("未改之名"));
        QCOMPARE(rowValue(card.page, "名称："), QString("未改之名"));
        card.tap("backButton");
        // Nothing was saved, so the opener gets no record.
        QVERIFY(!card.result());
    }

    // Both answers to the question run through the same test; the declined one returns early,
    // after checking that card and goods are still there.
    void deleting_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void deleting() {
        QFETCH(bool, yes);
        Screen screen;
        const int id = screen.createPlain("要删的货", "CARD03");
        Card card({.id = id});
        card.tap("deleteButton");
        // The question has to name the goods, so the wrong one can't be confirmed unnoticed.
        QVERIFY(asks("确认删除要删的货吗?"));
        answerQuestion(yes);
        if (!yes) {
            QTest::qWait(50);
            QTRY_COMPARE(topPage<GoodsInfoPage>(), card.page);
            QVERIFY(screen.store().find(id));
            return;
        }
        const auto r = card.result();
        QVERIFY(r);
        // An id of -1 in the returned record tells the opener that the goods is gone, as opposed
        // to an empty result, which means no change.
        QCOMPARE(r->id.get(), -1);
        QVERIFY(!screen.store().find(id));
    }

    void copying() {
        Screen screen;
        UiRecorder ui; // the copy's name repeats the source's: save anyway
        const int id = screen.createPlain("复制之源", "CARD04");
        Card card({.id = id});
        card.tap("copyButton");
        auto *editor = waitPage<GoodsEditPage>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->loaded());
        // The copy gets a code of its own; its name stays that of the source.
        typeInto(editor, "code", "CARD05");
        altS(editor);
        // The card isn't closed by hand here: saving the copy ends it too, and the record handed
        // over is the new goods, with an id of its own.
        const auto r = card.result();
        QVERIFY(r);
        QVERIFY(r->id.get() != id);
        QVERIFY(screen.store().find(r->id.get()));
    }

    // The stock and history lines close the card and open their tabs; without the module nothing opens.
    void tabs_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("module");
        QTest::newRow("stock") << "stockLine" << true;
        QTest::newRow("stock without the module") << "stockLine" << false;
        QTest::newRow("history") << "jxcLine" << true;
        QTest::newRow("history without the module") << "jxcLine" << false;
    }
    void tabs() {
        QFETCH(QString, line);
        QFETCH(bool, module);
        Screen screen;
        // The host must stand before the line is tapped, because the tab opens in it.
        Tabs tabs(module);
        const Json &g = pictured(screen);
        // The history line exists only for goods with movements in the period, so a purchase is
        // posted before the card opens.
        postPurchase(screen, g, 2);
        Card card({.id = idOf(g)});
        card.tap(line);
        // The card closes without a record in all four rows, so a missing module stops only the
        // tab.
        QVERIFY(!card.result());
        QTest::qWait(50);
        if (!module) {
            QCOMPARE(tabs.host->count(), 1);
            return;
        }
        QTRY_COMPARE(tabs.host->count(), 2);
        const bool stock = line == "stockLine";
        // The tab's title is the goods' name followed by the kind of form; trimmed() drops padding
        // around it.
        QCOMPARE(tabs.host->tabText(tabs.host->currentIndex()).trimmed(),
                 textAt(g, "name") + (stock ? "库存详情" : "进销存详情"));
        if (stock) {
            auto *form = qobject_cast<StockQueryInfoForm *>(tabs.host->page(tabs.host->currentIndex()));
            QVERIFY(form);
            QCOMPARE(form->goodsId(), idOf(g));
            QCOMPARE(form->whseId(), 0);
        } else {
            auto *form = qobject_cast<GoodsJxcInfoForm *>(tabs.host->page(tabs.host->currentIndex()));
            QVERIFY(form);
            QCOMPARE(form->jxcData().goodsId, std::optional<int>(idOf(g)));
            // Compared with >= because this test doesn't clear the bills, so other purchases of
            // the goods may count as well.
            QVERIFY(form->jxcData().purQty >= 2);
            // The card's own period: the last 30 days.
            QCOMPARE(form->startDate().date(), Clock::today().addDays(-30));
            QCOMPARE(form->endDate().date(), Clock::today());
        }
    }

    // "分享" meets the desktop navigator's refusal; the card stays.
    void shareStays() {
        Screen screen;
        Card card({.id = idOf(screen.store().all()[0])});
        card.tap("shareButton");
        QTRY_COMPARE(screen.toasts.shown.last().text, QString(FormRoutes::kNotOnDesktop));
        // The refusal must not close the card, so it is still the top page after the message.
        QCOMPARE(topPage<GoodsInfoPage>(), card.page);
    }

    // 打印标签 closes the card first, then opens the label form on its goods.
    void printsLabels() {
        Screen screen;
        SpUtil::remove(QStringLiteral("LabelTemplateId"));
        // A fixed goods instead of a searched one, since the number of labels expected below
        // belongs to it.
        Card card({.id = 2051});
        // Forgets the requests the card made while loading, so the first info request found later
        // is the one made after the print button was tapped.
        screen.server().clearRequests();
        card.tap("printButton");
        // The card's task has to end before the form is looked for; that is the order under test.
        QTRY_VERIFY(card.task->isReady());
        QCOMPARE(card.result(), std::nullopt);
        PrintLabelForm *form = nullptr;
        // Assigns and tests in one condition, so every retry looks up the top page again. It goes
        // on until the PDF exists and the form is idle, which may take longer than the default
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT((form = topPage<PrintLabelForm>()) && form->pdfBytes() && !form->isBusy(), kelvo::test::kPatienceMs);
        QVERIFY(!topPage<GoodsInfoPage>());
        QCOMPARE(screen.sent("GET", "base/goods/info").first().queryValue("id"), QString("2051"));
        QCOMPARE(form->labels().size(), 18);
        QVERIFY(drive::shows(form->countRow(), "共 ┋1┋ 款货品 ┋18┋ 张标签"));
    }

    void shots() {
        // Each look gets a new Screen, and each card its own block, so one card is closed and gone
        // before the next one opens.
        for (const bool dark : {false, true}) {
            Screen screen;
            Screen::useLook(dark);
            const QString look = dark ? "dark" : "light";
            {
                Card card({.id = idOf(pictured(screen)), .stockQty = 36});
                shootTo(ModalRoute::top(), "card_picture_" + look);
                card.tap("backButton");
                QVERIFY(!card.result());
            }
            {
                Firm::data.viewCostPrice = false;
                Card card({.id = idOf(unpictured(screen))});
                shootTo(ModalRoute::top(), "card_plain_masked_" + look);
                card.tap("backButton");
                QVERIFY(!card.result());
            }
            // Back to the light look, which would otherwise stay dark for the tests after this
            // one.
            Screen::useLook(false);
        }
    }
};

// ---- Sharing

namespace goodscard_test {

// The share page opened through the routes, ready once its first requests are answered. The task
// ends when the page closes, which some tests wait for; the page pointer is good only until then.
struct SharePage {
    GoodsSharePage *page = nullptr;
    std::optional<QCoro::Task<std::any>> task;
    explicit SharePage(GoodsShareArgs args) {
        task.emplace(Routes::inst().to(new GoodsSharePage(std::move(args))));
        page = waitPage<GoodsSharePage>();
        [&] {
            QVERIFY(page);
            QTRY_COMPARE(page->pending(), 0);
        }();
        QTest::qWait(20);
    }
    void settle() {
        [&] { QTRY_COMPARE(page->pending(), 0); }();
        QTest::qWait(20);
    }
    // The ids in the page's present order, so a test can compare a whole arrangement at once.
    QList<int> order() const {
        QList<int> out;
        for (const auto &g : page->goods())
            out << g.id.get();
        return out;
    }
};

// Takes the first n goods in the order of the store, or fewer if there aren't enough. With
// manySpecs only goods of two or more specs count, which editPrice answers with the spec dialog.
QList<int> someGoods(Shop &shop, int n, bool manySpecs = false) {
    QList<int> ids;
    for (const Json &g : shop.store().all())
        if (int(ids.size()) < n && (!manySpecs || g["specs"].size() >= 2))
            ids << idOf(g);
    return ids;
}

} // namespace goodscard_test

// Tests of the share page: making the code, editing prices, order and greeting, saving the share
// and sending it out. unsavedCode() runs through several of them: it holds the scene's id from
// opening until a save has succeeded.
class TestGoodsShare : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The code is made at opening: share type 1 for one goods, 2 for several; no cost level offered.
    void opening_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one goods") << 1;
        QTest::newRow("several") << 3;
    }
    void opening() {
        QFETCH(int, count);
        Screen screen;
        const QList<int> ids = someGoods(screen, count);
        SharePage share({.idList = ids});
        const Query q = screen.lastQuery("POST", "mina/share/goods");
        // value(2) is the third pair of the request, so the place of share_type is checked along
        // with its value.
        QCOMPARE(q.value(2), (QPair<QString, QString>("share_type", count == 1 ? "1" : "2")));
        QVERIFY(share.page->sceneId());
        // A new scene counts as unsaved from the start; the save test shows it becoming empty.
        QCOMPARE(share.page->unsavedCode(), share.page->sceneId());
        QVERIFY(share.page->codeBytes());
        QCOMPARE(share.order(), ids);
        for (const PriceLevelData &l : share.page->levelList())
            QVERIFY(l.type.get() != "P");
        QCOMPARE(share.page->priceLevel()->id.get(), share.page->levelList().first().id.get());
        auto *menu = share.page->findChild<MenuButton *>("levelMenu");
        QCOMPARE(menu->labelText(), share.page->levelList().first().name.get());
        const Query pq = screen.lastQuery("GET", "mina/share/price");
        // A new share asks for prices by level; one opened from the history sends scene_id in this
        // same place.
        QCOMPARE(pq.value(1).first, QString("level_id"));
    }

    // One spec: a plain input; several: the spec dialog with "重置".
    void prices() {
        Screen screen;
        const QList<int> ids = someGoods(screen, 1, true);
        SharePage share({.idList = ids});
        const auto before = share.page->goods().first();
        // The task isn't waited for here, since it ends only when the dialog closes and the test
        // has to work the dialog first.
        auto editing = share.page->editPrice(0);
        // Two lambdas are needed: QTRY_VERIFY leaves with a plain return, which a function
        // returning a pointer doesn't allow, so the inner one returns nothing and the outer one
        // hands out the widget.
        auto *dialog = [&]() -> QWidget * {
            QWidget *d = nullptr;
            [&] { QTRY_VERIFY(ModalRoute::top() && (d = ModalRoute::top()->findChild<QWidget *>("specPriceDialog"))); }();
            return d;
        }();
        QVERIFY(dialog);
        auto fields = dialog->findChildren<TextEditor *>("specPrice");
        QCOMPARE(fields.size(), before.priceList.get().size());
        fields[0]->controller()->setText("88");
        tapWhenReady(dialog->findChild<QWidget *>("resetButton"));
        // Reset replaces the typed 88 by the level's price, rounded to two places for the field.
        QCOMPARE(fields[0]->controller()->text(), doubleToStr(roundTo(before.priceList.get()[0].levelPrice.get(), 2)));
        fields[1]->controller()->setText("66.5");
        tapWhenReady(dialog->findChild<QWidget *>("okButton"));
        QTRY_VERIFY(editing.isReady());
        const auto after = share.page->goods().first();
        QCOMPARE(after.priceList.get()[1].price.get(), 66.5);
        // The first spec was reset before OK and so keeps the level's price; only the 66.5 typed
        // after the reset is taken over.
        QCOMPARE(after.priceList.get()[0].price.get(), before.priceList.get()[0].levelPrice.get());
        // Closing the dialog keeps the prices.
        auto again = share.page->editPrice(0);
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("specPriceDialog"));
        dialog = ModalRoute::top()->findChild<QWidget *>("specPriceDialog");
        // The 1 typed here is dropped with the dialog, so the second spec stays at 66.5.
        dialog->findChildren<TextEditor *>("specPrice")[1]->controller()->setText("1");
        tapWhenReady(dialog->findChild<QWidget *>("closeButton"));
        QTRY_VERIFY(again.isReady());
        QCOMPARE(share.page->goods().first().priceList.get()[1].price.get(), 66.5);
    }
    void onePrice() {
        Screen screen;
        QList<int> ids;
        // The check for an empty list stops the search at the first goods with exactly one spec.
        for (const Json &g : screen.store().all())
            if (g["specs"].size() == 1 && ids.isEmpty())
                ids << idOf(g);
        QVERIFY(!ids.isEmpty());
        SharePage share({.idList = ids});
        auto editing = share.page->editPrice(0);
        answerInput("12.3");
        QTRY_VERIFY(editing.isReady());
        // The price typed has to reach both the goods and its only spec entry, since the save
        // sends the entries.
        QCOMPARE(share.page->goods().first().price.value_or(0), 12.3);
        QCOMPARE(share.page->goods().first().priceList.get()[0].price.get(), 12.3);
    }

    // 置顶, 置尾, 删除; the last goods stays.
    void reorder() {
        Screen screen;
        const QList<int> ids = someGoods(screen, 3);
        SharePage share({.idList = ids});
        // From [0, 1, 2] the last one moves to the front: [2, 0, 1]. Moving the first to the end
        // then restores the old order.
        share.page->moveToTop(2);
        QCOMPARE(share.order(), (QList<int>{ids[2], ids[0], ids[1]}));
        share.page->moveToEnd(0);
        QCOMPARE(share.order(), (QList<int>{ids[0], ids[1], ids[2]}));
        // Removing index 1 leaves [0, 2], and removing index 0 then leaves [2]. The third removal
        // changes nothing.
        share.page->removeGoods(1);
        share.page->removeGoods(0);
        QCOMPARE(share.order(), (QList<int>{ids[2]}));
        share.page->removeGoods(0);
        QCOMPARE(share.order(), (QList<int>{ids[2]}));
    }

    // The greeting: OK sets it, cancel keeps it.
    void greeting() {
        Screen screen;
        SharePage share({.idList = someGoods(screen, 2)});
        auto a = share.page->editGreeting();
        answerLines("新品上市");
        QTRY_VERIFY(a.isReady());
        QCOMPARE(share.page->greeting(), QString("新品上市"));
        auto b = share.page->editGreeting();
        closeInput();
        QTRY_VERIFY(b.isReady());
        QCOMPARE(share.page->greeting(), QString("新品上市"));
        // The greeting has to stand inside the area that is captured for the picture, not only in
        // the page's state.
        QVERIFY(drive::shows(share.page->captureArea(), "新品上市"));
    }

    // The save: the picture stored first, then the body exactly; a failed upload saves nothing.
    void save() {
        Screen screen;
        const QList<int> ids = someGoods(screen, 2);
        SharePage share({.idList = ids});
        auto a = share.page->editGreeting();
        answerLines("欢迎选购");
        QTRY_VERIFY(a.isReady());
        tapWhenReady(share.page->findChild<QWidget *>("saveButton"));
        QTRY_COMPARE(screen.count("POST", "mina/share/save"), 1);
        // Waits for the save to be answered, not just sent; only then are the message and the name
        // of the picture there to be read.
        QTRY_VERIFY(!share.page->unsavedCode());
        QCOMPARE(screen.toasts.shown.last().text, QString("分享已成功保存到分享管理中"));
        const QString code = *share.page->codeImage();
        QVERIFY(code.startsWith("mall/10001/") && code.endsWith(".png"));
        QVERIFY(screen.cos().contains(code));
        Json list = Json::array();
        // One entry for each spec of each goods, in the order shown on the page.
        for (const auto &g : share.page->goods())
            for (const auto &e : g.priceList.get())
                list.push_back({{"goods_id", g.id.get()}, {"spec_id", e.specId.get()}, {"price", e.price.get()},
                                {"level_price", e.levelPrice.get()}, {"price_level_id", share.page->priceLevel()->id.get()}});
        // The ordered JSON type keeps keys as they were inserted, so comparing the dumped text
        // checks their order as well as their values.
        const Json expected{{"share_type", 2}, {"owner_id", 31}, {"scene_id", *share.page->sceneId()},
                            {"tips", "欢迎选购"}, {"goods_list", list}, {"code_image", code.toStdString()}};
        QCOMPARE(QString::fromStdString(screen.lastBody("POST", "mina/share/save").dump()),
                 QString::fromStdString(expected.dump()));
        const auto *scene = SandboxShares::of(screen.server()).find(*share.page->sceneId());
        QVERIFY(scene && scene->saved);
        QCOMPARE(scene->codeImage, code);
        // Opened for goods alone, the page stays.
        QCOMPARE(topPage<GoodsSharePage>(), share.page);
        // The picture is served by the delivery host.
        const auto bytes = QCoro::waitFor(ImageUtils::loadImageBytes(ImageUtils::imageUrl(code)));
        // The stored picture, fetched through its public address, must be byte for byte the one on
        // the page.
        QCOMPARE(bytes.value_or(QByteArray()), *share.page->codeBytes());
    }
    void failedUpload() {
        Screen screen;
        SharePage share({.idList = someGoods(screen, 2)});
        // The signature is needed before a picture can be uploaded, so refusing it fails the save
        // at its first step.
        screen.refuseNext("GET", "other/cos/sign", "签名失败");
        auto saving = share.page->saveSharePrice();
        QTRY_VERIFY(saving.isReady());
        QCOMPARE(QCoro::waitFor(saving), false);
        QCOMPARE(screen.count("POST", "mina/share/save"), 0);
        // After the failure the share must look as it did before: still unsaved and without a
        // stored picture, so that a second attempt does the whole work again.
        QVERIFY(share.page->unsavedCode());
        QVERIFY(!share.page->codeImage());
        // The next save stores the picture and the scene.
        auto again = share.page->saveSharePrice();
        QTRY_VERIFY(again.isReady());
        QCOMPARE(QCoro::waitFor(again), true);
        QVERIFY(screen.cos().contains(*share.page->codeImage()));
    }

    // The last level chosen wins, however the replies arrive.
    void levelOrder() {
        Screen screen;
        const QList<int> ids = someGoods(screen, 1, true);
        SharePage share({.idList = ids});
        QVERIFY(share.page->levelList().size() >= 2);
        // Holds the next price reply for 400 ms, so an answer to the earlier choice can come in
        // after the one to the later choice.
        screen.server().delayNext("GET", "mina/share/price", 400);
        share.page->selectLevel(0);
        share.page->selectLevel(1);
        // Waits longer than the delay, so an outdated reply has had its chance to overwrite the
        // prices.
        QTest::qWait(500);
        share.settle();
        const int level = share.page->levelList()[1].id.get();
        const Json &g = *screen.store().find(ids[0]);
        const auto &entry = share.page->goods().first().priceList.get().first();
        // The price expected is read from the store under the id of the second level, the last one
        // chosen.
        QCOMPARE(entry.levelPrice.get(), g["specs"].front()["prices"].value(std::to_string(level), 0.0));
    }

    // Opened from the share history: the stored picture, and the save closes the page.
    void fromHistory() {
        Screen screen;
        const QList<int> ids = someGoods(screen, 2);
        int scene = 0;
        QString code;
        {
            // Saves a first share and leaves it, which puts a real scene and picture into the
            // sandbox for the second page to open.
            SharePage first({.idList = ids});
            QVERIFY(QCoro::waitFor(first.page->saveSharePrice()));
            scene = *first.page->sceneId();
            code = *first.page->codeImage();
            first.page->leave();
        }
        QTRY_VERIFY(!topPage<GoodsSharePage>());
        SharePage share({.idList = ids, .sceneId = scene, .codeImage = code});
        QCOMPARE(share.page->codeBytes().value_or(QByteArray()), screen.cos().object(code));
        // The second pair is scene_id here, so the prices asked for are those of the saved share
        // and not those of a level.
        QCOMPARE(screen.lastQuery("GET", "mina/share/price").value(1), (QPair<QString, QString>("scene_id", QString::number(scene))));
        tapWhenReady(share.page->findChild<QWidget *>("saveButton"));
        // Opened with a scene, the page closes itself after saving, whereas a page opened for
        // goods alone stays, as the save test checks.
        QTRY_VERIFY(share.task->isReady());
        QCOMPARE(screen.toasts.shown.last().text, QString("分享已成功保存到分享管理中"));
    }

    // "分享图片" writes a PNG through the save dialog; "分享小程序" says WeChat is missing.
    void sharing() {
        Screen screen;
        UiRecorder ui;
        QTemporaryDir dir;
        // Stands in for the user's choice in the save dialog, so no real dialog has to be
        // answered.
        ui.savePath = dir.filePath("share.png");
        SharePage share({.idList = someGoods(screen, 2)});
        auto picture = share.page->shareTo("image");
        QTRY_VERIFY(picture.isReady());
        QCOMPARE(ui.suggested.last(), "share_" + QString::number(*share.page->sceneId()) + ".png");
        QImage img(*ui.savePath);
        QVERIFY(!img.isNull());
        // The picture is drawn at five times the area's size: an area 300 wide gives 1500 pixels.
        QCOMPARE(img.width(), share.page->captureArea()->width() * 5);
        const int saves = screen.count("POST", "mina/share/save");
        QCOMPARE(saves, 1); // the picture's share saved first
        auto mini = share.page->shareTo("miniProg");
        QVERIFY(asks("分享微信失败，请确认微信已安装或已打开"));
        answerQuestion(true);
        QTRY_VERIFY(mini.isReady());
        // The share was already saved for the picture, so the second way of sharing must not save
        // it again.
        QCOMPARE(screen.count("POST", "mina/share/save"), saves);
    }

    // A firm whose levels are all cost levels: the page says so and closes.
    void onlyCostLevels() {
        Screen screen;
        // The list is static, so a copy is kept and put back at the end; the other tests need its
        // real levels.
        const auto kept = Firm::priceLevelList;
        for (PriceLevelData &l : Firm::priceLevelList)
            l.type = QStringLiteral("P");
        // Opened without the SharePage helper, which expects a page that stays open, while this
        // one closes by itself.
        auto t = Routes::inst().to(new GoodsSharePage({.idList = someGoods(screen, 1)}));
        QTRY_VERIFY(t.isReady());
        QCOMPARE(screen.toasts.shown.last().text, QString(GoodsSharePage::kNoLevel));
        Firm::priceLevelList = kept;
    }

    void shots() {
        for (const bool dark : {false, true}) {
            Screen screen;
            Screen::useLook(dark);
            SharePage share({.idList = someGoods(screen, 3)});
            shootTo(ModalRoute::top(), QString("share_") + (dark ? "dark" : "light"));
            // Leaves and waits for the task, so the page is gone before its Screen is destroyed at
            // the end of the round.
            share.page->leave();
            QTRY_VERIFY(share.task->isReady());
            Screen::useLook(false);
        }
    }
};

// ---- Video

class TestGoodsVideo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The GStreamer back end of this machine cannot start headless.
    void initTestCase() { qputenv("QT_MEDIA_BACKEND", "ffmpeg"); }
    // Each row gives a source and a path with the address expected from them. "delivery host" is
    // only a marker: that address is known at run time, so players() works it out.
    void players_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("stored name") << int(ImgSource::net) << "goods/10001/v.mp4"
                                     << "delivery host";
        QTest::newRow("full address") << int(ImgSource::net) << "http://127.0.0.1:9/v.mp4" << "http://127.0.0.1:9/v.mp4";
        QTest::newRow("file") << int(ImgSource::file) << "/tmp/none.mp4" << "file:///tmp/none.mp4";
        QTest::newRow("nothing") << int(ImgSource::net) << "" << "";
    }
    void players() {
        QFETCH(int, source);
        QFETCH(QString, path);
        QFETCH(QString, url);
        Screen screen;
        // Not shown: nothing loads (the sandbox answering the address runs on this thread).
        GoodsVideoPage page({.source = ImgSource(source), .path = path});
        if (url == "delivery host")
            url = ImageUtils::imageUrl(path);
        // Checks the expected value itself, which may have been worked out just above, so that a
        // bad address can't match an equally bad one.
        QVERIFY(url.startsWith("http") || url.startsWith("file") || url.isEmpty());
        // A player is made only when there is something to play; with an empty path the page has
        // none.
        QCOMPARE(page.player() != nullptr, !url.isEmpty());
        QCOMPARE(page.source().toString(), url);
        QVERIFY(drive::shows(&page, "商品视频"));
    }
    // Shown, it closes by its button; the player goes with it.
    void shown() {
        Screen screen;
        auto t = Routes::inst().to(new GoodsVideoPage({.source = ImgSource::file, .path = "/tmp/none.mp4"}));
        auto *page = waitPage<GoodsVideoPage>();
        QVERIFY(page);
        // A QPointer turns null when its object is destroyed, so the check after closing can see
        // that the player is gone. A plain pointer would dangle.
        QPointer<MediaPlayer> player(page->player());
        QVERIFY(player);
        QTRY_COMPARE(player->source().toString(), QString("file:///tmp/none.mp4"));
        shootTo(ModalRoute::top(), "video");
        tapWhenReady(page->findChild<QWidget *>("closeButton"));
        QTRY_VERIFY(t.isReady());
        QVERIFY(!player);
        QVERIFY(!topPage<GoodsVideoPage>());
    }
    void releasedOnLeave() {
        Screen screen;
        auto *page = new GoodsVideoPage({.source = ImgSource::file, .path = "/tmp/none.mp4"});
        QPointer<MediaPlayer> player(page->player());
        QVERIFY(player);
        // The page was never put on a route. leave() alone must destroy the player, while the page
        // itself still exists and has to be deleted here.
        page->leave();
        QVERIFY(!player);
        delete page;
    }
};

// ---- The summary call

class TestGoodsJxcList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "q" only when a search text is given, also an empty one; "goods_id" only when given.
    void query_data() {
        // No row sets both flags, so each optional parameter is seen alone, right after the five
        // fixed ones.
        QTest::addColumn<bool>("withGoods");
        QTest::addColumn<bool>("withSearch");
        QTest::newRow("plain") << false << false;
        QTest::newRow("goods") << true << false;
        QTest::newRow("empty search") << false << true;
    }
    void query() {
        QFETCH(bool, withGoods);
        QFETCH(bool, withSearch);
        Shop shop;
        // Both ends lie on the same day, and the milliseconds must still be written, as .000.
        const QDateTime start(QDate(2026, 5, 1), QTime(0, 0));
        const QDateTime end(QDate(2026, 5, 1), QTime(23, 59, 59));
        (void)QCoro::waitFor(StockModel::getGoodsJxcList(start, end, withGoods ? std::optional<int>(5) : std::nullopt, 2, 30,
                                                         withSearch ? std::optional<QString>("") : std::nullopt));
        Query expected{{"start_time", "2026-05-01 00:00:00.000"}, {"end_time", "2026-05-01 23:59:59.000"},
                       {"grp_type", "0"}, {"page", "2"}, {"page_size", "30"}};
        if (withGoods)
            expected.append(QPair<QString, QString>("goods_id", "5"));
        // An empty search text is still a text that was given: "q" is sent with an empty value,
        // while nullopt leaves it out.
        if (withSearch)
            expected.append(QPair<QString, QString>("q", ""));
        QCOMPARE(shop.lastQuery("GET", "report/goods_jxc/list"), expected);
    }

    // The figures follow the posted bills of the period, signed by their effect on stock.
    void figures() {
        Shop shop;
        // The exact figures below hold only if the purchase of 9 is the sole bill of this goods.
        SandboxBills::of(shop.server()).forgetAll();
        const Json &g = pictured(shop);
        postPurchase(shop, g, 9);
        const QDateTime now = Clock::now();
        // One day to either side of now takes in the whole of today, the date of the purchase.
        const auto rows = QCoro::waitFor(StockModel::getGoodsJxcList(now.addDays(-1), now.addDays(1), idOf(g), 1, 10));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].goodsId.value_or(0), idOf(g));
        // Quantities are counted in the base unit, so 9 is multiplied by the unit's rate. The
        // total isn't: 9 × 10 = 90 whatever the rate.
        QCOMPARE(rows[0].purQty, 9.0 * g["specs"].front().value("unit_rate", 1.0));
        QCOMPARE(rows[0].purTotal, 90.0);
        QCOMPARE(rows[0].saleQty, 0.0);
        // Before the purchase's day nothing moved.
        const auto earlier = QCoro::waitFor(StockModel::getGoodsJxcList(now.addDays(-40), now.addDays(-35), idOf(g), 1, 10));
        // A period without movements returns no row at all, not a row of zeros.
        QVERIFY(earlier.isEmpty());
    }
};

// Every test class needs its line here. The moc include after them is needed because classes with
// Q_OBJECT are declared in a source file instead of a header.
KELVO_TEST_CLASS(TestGoodsCard);
KELVO_TEST_CLASS(TestGoodsShare);
KELVO_TEST_CLASS(TestGoodsVideo);
KELVO_TEST_CLASS(TestGoodsJxcList);
#include "tst_goods_card.moc"

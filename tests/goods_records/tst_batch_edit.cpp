/*
 * Drives six bulk-edit pages for goods through their real widgets against a sandbox server, then
 * checks what was asked, sent, told and stored. Bulk signs in, loads and ticks goods and copies
 * the store; Opened starts a page on that model and holds the task that ends when the page closes.
 * From there control runs page, save, question, request, toast and task result, and Bulk's
 * verifyStore compares the store with the copy. The page works on a pointer to the model, so a
 * Bulk or model has to be declared before the Opened that uses it. A few tests leave the pages out
 * and call the service over HTTP, or ask a page only for its prompt.
 */
#include "edit_fixture.h"
#include "forms/base/goods/goods_list_form.h"
#include "model/goods_info_model.h"
#include "model/goods_list_model.h"
#include "network/dio_utils.h"
#include "pages/base/goods/batch_edit_attr.h"
#include "pages/base/goods/batch_edit_class.h"
#include "pages/base/goods/batch_edit_frame.h"
#include "pages/base/goods/batch_edit_name.h"
#include "pages/base/goods/batch_edit_price.h"
#include "pages/base/goods/batch_edit_status.h"
#include "pages/base/goods/batch_edit_trade_state.h"
#include "pages/base/goods/select_sku_sheet_page.h"
#include "sandbox_bills.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "support/ui_recorder.h"
#include "util/date_utils.h"
#include "widgets/editor/click_item.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/goods_class_panel.h"
#include "widgets/list/tag_board.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <map>

using namespace recordstest;
using namespace edittest;

namespace batchtest {

// kQuery and the name test spell this word out again, so a change here has to be made there too.
const QString kSearch = QStringLiteral("T恤");

// The garment shop, a goods list searching "T恤" with its first page loaded,
// and three rows ticked (or every matching goods chosen).
struct Bulk : Screen {
    // The pages get a pointer to this model, so the Bulk must live until the page's task has
    // finished.
    GoodsListModel model;
    // Holds copies, not pointers, so they keep the old values while the store changes. The map is
    // sorted by id, and targets(true) therefore lists its ids in ascending order.
    std::map<int, Json> before; // every goods of the store as it was
    // The order matters: the search word has to be set before the load, rows can be ticked only
    // once they are loaded, and the request log is emptied last.
    explicit Bulk(bool all) {
        model.searchWord = kSearch;
        // loadPageData returns the rows and leaves it to the caller to put them in the model. The
        // page size of 100 limits idList(), not what an edit of every match changes.
        model.loadedGoods = QCoro::waitFor(model.loadPageData(1, 100, {.getPrice = true, .showClass = true}));
        // Without an index setSelect chooses every matching goods, which the tests then expect as
        // edit_all true. With an index it ticks one row, here rows 0, 1 and 2.
        if (all)
            QCoro::waitFor(model.setSelect({.select = true}));
        else
            for (int i = 0; i < 3; ++i)
                QCoro::waitFor(model.setSelect({.index = i, .select = true}));
        for (const auto &g : store().all())
            before[g.value("id", 0)] = g;
        // Drops the requests made by signing in and loading, so that count(), lastBody() and
        // lastQuery() see just what the page sends.
        server().clearRequests();
    }
    // The goods a bulk edit must change: the ticked rows, or every goods matching the search.
    QList<int> targets(bool all) const {
        // `all` has to be the value the Bulk was built with, since it picks the source of the ids:
        // the search over the whole snapshot, or the ticks in the model.
        QList<int> out;
        if (all) {
            // Searches the snapshot and not the loaded rows, because edit_all also reaches matches
            // beyond the loaded page. A match in any one of name, code or barcode is enough.
            for (const auto &[id, g] : before) {
                const QString name = QString::fromStdString(g.value("name", std::string()));
                const QString code = QString::fromStdString(g.value("code", std::string()));
                const QString barcode = QString::fromStdString(g.value("barcode", std::string()));
                if (name.contains(kSearch) || code.contains(kSearch) || barcode.contains(kSearch))
                    out.append(id);
            }
        } else {
            for (const auto &g : model.loadedGoods)
                if (g.selected)
                    out.append(g.id.get());
        }
        return out;
    }
    Json idList() const {
        // Starts as an explicit array so that no ticked row gives [] and not null. With everything
        // selected it still lists just the loaded rows, in list order; the bodies are compared as
        // text, so that order counts.
        Json ids = Json::array();
        for (const auto &g : model.loadedGoods)
            if (g.selected)
                ids.push_back(g.id.get());
        return ids;
    }
    // Puts a goods on a posted sale of one piece, sent by the signed-in client;
    // the store's goods are taken as they are afterwards.
    bool putOnASale(int goodsId) {
        // Must run before the page opens and before targets(true) is taken, because it replaces
        // the snapshot those rely on. An unknown id gives false and posts nothing.
        const Json *g = store().find(goodsId);
        if (!g)
            return false;
        const int spec = g->value("default_spec_id", 0);
        // A goods without sizes is billed with size id 0, and one without colours likewise with
        // colour id 0; otherwise the first of each is taken.
        const int size = g->value("size", Json::array()).empty() ? 0 : (*g)["size"][0].value("id", 0);
        const int colour = g->value("color", Json::array()).empty() ? 0 : (*g)["color"][0].value("id", 0);
        // The amounts have to agree with each other: one piece at 50.0 makes the line, the goods
        // total, the bill total and the cash 50.0 each.
        Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                  {"tp_id", 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", 50.0},
                  {"cash_money", 50.0}, {"total", 50.0}, {"qty", 1.0},
                  {"goods", Json::array({{{"id", goodsId}, {"name", g->value("name", std::string())}, {"qty", 1.0},
                                          {"total", 50.0},
                                          {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                      {"color_id", colour}, {"qty", 1.0},
                                                                      {"price", 50.0}, {"unit_rate", 1.0}}})}}})}};
        FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
        // Sent and awaited here, so the bill is in place on return. A refused bill returns false
        // and leaves the snapshot as it was.
        if (!QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok())
            return false;
        // Takes the snapshot again, so that whatever the posted bill did to a goods does not count
        // as a change made by the bulk edit.
        for (const auto &s : store().all())
            before[s.value("id", 0)] = s;
        server().clearRequests();
        return true;
    }
    // Every goods of the store: `changed` must hold for the targets, the others are as they were.
    void verifyStore(const QList<int> &targets, const std::function<bool(const Json &was, const Json *now)> &changed) {
        // Counts the targets really met in the snapshot, for the comparison at the end.
        int checked = 0;
        // Walks the snapshot, so a goods deleted since then is still visited, with `now` null. One
        // created after the snapshot is not looked at.
        for (const auto &[id, was] : before) {
            const Json *now = store().find(id);
            if (targets.contains(id)) {
                // `changed` gets a null `now` for a deleted goods and has to deal with it. It is
                // called for targets alone, which is why verifyStore({}, {}) may pass an empty
                // function to say that nothing at all changed.
                QVERIFY2(changed(was, now), qPrintable(QString::fromStdString(was.value("name", std::string()))));
                ++checked;
            } else {
                // A goods outside the targets must still exist and be equal in every field, so an
                // edit that reaches too far fails here with the id.
                QVERIFY2(now && *now == was, qPrintable(QStringLiteral("changed: %1").arg(id)));
            }
        }
        // Catches targets the loop never met. With targets {5, 5} or an id missing from the
        // snapshot, fewer are checked than listed and the test fails instead of passing unnoticed.
        QCOMPARE(checked, int(targets.size()));
    }
};

// A bulk page opened as the goods list opens it, until it closes.
template <class P>
struct Opened {
    // Ends with true after a successful save and with false when the page is closed without one.
    // It stays unready while the page is open, which the refusal tests check.
    QCoro::Task<bool> task;
    // Null when the page did not show in time. The tests use it only while the page is open and
    // take copies of what they need afterwards.
    P *page = nullptr;
    // A QCoro task starts running as soon as it is created, so the page is already opening when
    // the body begins to wait for it.
    explicit Opened(GoodsListModel &model) : task(BatchEditFrame::open(new P(&model))) {
        // Polls up to 300 times at 10 ms, about three seconds, until the page is in the top dialog
        // and has stopped fading. An earlier page of the same type left open could be found
        // instead, so tests close one page before opening the next.
        page = waitPage<P>();
        [&] { QVERIFY(page); }();
        QTest::qWait(30);
    }
    template <class W = QWidget>
    W *find(const QString &name) const {
        // The `template` keyword is needed because the type of page depends on P. The result is
        // null when there is no such child.
        return page->template findChild<W *>(name);
    }
    QString title() const { return find<SuperRichText>(QStringLiteral("infoTitle"))->text(); }
    // Only presses the button. What follows, a question or a toast that refuses, is left to the
    // caller.
    void save() { tapWhenReady(find(QStringLiteral("infoSave"))); }
    // Saves and confirms the prompt; the prompt it showed.
    QString saveConfirmed() {
        // Use this only where the page will ask. If it refuses with a toast, no dialog comes up
        // and the wait below fails the test.
        save();
        QString shown;
        // The lambda is there because a failing QTRY_VERIFY does a bare return, which a method
        // returning QString does not allow. The dialog counts as shown once the top route is
        // another one than the page's own.
        [&] { QTRY_VERIFY(ModalRoute::top() && ModalRoute::top() != ModalRoute::of(page)); }();
        // The text has to be read before the answer closes the dialog. It is picked by how it
        // begins, since the dialog may hold other texts; with no match an empty string is
        // returned.
        for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
            if (t->text().startsWith(QStringLiteral("你选择了")))
                shown = t->text();
        answerQuestion(true);
        return shown;
    }
    void choose(const QString &checkList, int index) {
        // The index counts from 0 in the order of the boxes, so choose("target", 0) presses the
        // first one.
        auto *list = find<CheckBoxList>(checkList);
        QVERIFY(list);
        tapWhenReady(list->boxes().at(index)->button());
    }
    void type(const QString &field, const QString &text) {
        // Replaces the whole content by key presses, as a user would, so the page reacts to each
        // step. With an empty text the field just ends up emptied, which price() uses to take a
        // value back.
        auto *e = find<TextEditor>(field);
        QVERIFY2(e, qPrintable(field));
        e->field()->setFocus();
        e->field()->selectAll();
        if (!e->field()->text().isEmpty())
            QTest::keyClick(e->field(), Qt::Key_Backspace);
        drive::typeText(e->field(), text);
        QTest::qWait(10);
    }
    // Chooses a price level's operation from its menu, as the user does.
    void operation(int level, int op) {
        // `level` numbers the row from 1 and is not the level_id sent. `op` counts the menu
        // entries from 0: 加, 减, 乘, 除, 等于.
        tapWhenReady(find<MenuButton>(QStringLiteral("operation%1").arg(level))->button());
        [&] { QTRY_VERIFY(ModalRoute::top()->findChild<QWidget *>("menu")); }();
        tapWhenReady(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(op)));
        // Waits until the menu is gone, so that the caller's next tap or typing meets the page and
        // not the menu.
        [&] { QTRY_VERIFY(!ModalRoute::top()->findChild<QWidget *>("menu")); }();
    }
    // The texts of the named views inside the preview, top to bottom.
    QStringList previewTexts(const QString &name = {}) const {
        // Returns the raw texts with their ┋ marks. Without a preview box the list is empty, and a
        // loop over it would check nothing, so tests compare its size or its content as well.
        QStringList out;
        auto *box = find(QStringLiteral("preview"));
        if (!box)
            return out;
        // isVisibleTo asks for visibility within the box, so hidden lines are left out. An empty
        // name takes the texts of all names.
        for (auto *t : box->template findChildren<SuperRichText *>())
            if (t->isVisibleTo(box) && (name.isEmpty() || t->objectName() == name))
                out.append(t->text());
        return out;
    }
};

// A task still running after the wait and one that ended with false both give false here;
// finished() fails the test in the first case.
template <class P>
bool closedWithTrue(Opened<P> &o) {
    const auto result = finished(o.task);
    return result && *result;
}

// Comparing dumps is stricter than comparing values: key order counts, and 5 and 5.0 differ as
// text although the JSON library treats them as equal numbers.
QString dumped(const Json &j) { return QString::fromStdString(j.dump()); }

// The list and its search as the service sees them, in the order they are sent; lastQuery() has
// already removed timestamp and sign. With edit_all the service needs q to know which goods are
// meant.
const Query kQuery{{"desc", "create_time"}, {"q", "T恤"}};

// A missing key reads as an empty string, but a value of another type, null included, makes
// value() throw.
QString textOf(const Json &g, const char *key) { return QString::fromStdString(g.value(key, std::string())); }

// Waits for the class panel of the class page and taps a row.
void tapClass(GoodsClassPanel *panel, int level, const QString &name) {
    // Level 0 is the first column and level 1 the children of the row tapped there, so the parent
    // has to be tapped first.
    [&] { QTRY_VERIFY(panel->isLoaded()); }();
    GoodsClassColumn *c = panel->column(level);
    int at = -1;
    [&] {
        // The search is repeated inside the wait because the rows of a column can arrive after the
        // tap that asked for them. `at` keeps the index for the click below.
        QTRY_VERIFY([&] {
            for (int i = 0; i < c->rows().size(); ++i)
                if (c->rows()[i].name == name)
                    at = i;
            return at >= 0;
        }());
    }();
    // Pending layout events have to run first, or rowRect could give a place the row is about to
    // leave.
    QCoreApplication::sendPostedEvents();
    // The row has no widget of its own to press, so the click goes to its centre in the viewport.
    drive::click(c->viewport(), Qt::LeftButton, {}, c->rowRect(at).center());
    QTest::qWait(30);
    QCoreApplication::sendPostedEvents();
}

// Takes the whole window and not just the dialog, so the picture shows the page over what lies
// behind it. An image of the same name is overwritten.
void shootTop(const QString &name) {
    QTest::qWait(120);
    QWidget *top = ModalRoute::top();
    QVERIFY(top);
    QVERIFY(top->window()->grab().save(shotPath(name)));
}

} // namespace batchtest

using namespace batchtest;

// Qt Test runs each slot once per row of the slot with the same name and _data. Tests that need
// goods sign in through their own Bulk, Screen or Shop, and a page that is not saved is closed and
// its task finished before the model goes.
class TestBatchEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // shots() switches the global look to dark, and a check that fails there returns before it is
    // switched back. Setting it here keeps the next test from starting dark.
    void init() { Screen::useLook(false); }

    // The count decides the prompt's noun text; "放弃" sends nothing.
    void prompts_data() {
        // The rows sit on both sides of each limit: the slow wording starts at 101 goods, for
        // prices at 501. The texts are spelled out because the pages word them differently.
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("name 100") << "BatchEditName" << 100 << "你选择了100个货品, 确认进行批量修改吗？";
        QTest::newRow("name 101") << "BatchEditName" << 101 << "你选择了101个货品, 可能比较慢, 确认进行批量修改吗？";
        QTest::newRow("status 101") << "BatchEditStatus" << 101 << "你选择了101个货品, 可能比较慢, 确认进行批量修改吗？";
        // The class page changes its noun with the count: 商品 at 100, 货品 at 101. The trade state
        // page says 商品 in both cases.
        QTest::newRow("class 100") << "BatchEditClass" << 100 << "你选择了100个商品, 确认进行批量修改吗？";
        QTest::newRow("class 101") << "BatchEditClass" << 101 << "你选择了101个货品, 可能比较慢, 确认进行批量修改吗？";
        QTest::newRow("attr 100") << "BatchEditAttr" << 100 << "你选择了100个货品, 确认进行批量修改吗？";
        QTest::newRow("attr 101") << "BatchEditAttr" << 101 << "你选择了101个货品, 可能比较慢, 确认进行批量修改吗？";
        // The limit is 500 here and not 100, and the slow text has its own wording, 可能执行比较慢.
        QTest::newRow("price 500") << "BatchEditPrice" << 500 << "你选择了500个货品, 确认进行批量修改吗？";
        QTest::newRow("price 501") << "BatchEditPrice" << 501 << "你选择了501个货品, 可能执行比较慢, 确认进行批量修改吗？";
        QTest::newRow("trade 100") << "BatchEditTradeState" << 100 << "你选择了100个商品, 确认进行批量修改吗？";
        QTest::newRow("trade 101") << "BatchEditTradeState" << 101 << "你选择了101个商品, 可能比较慢, 确认进行批量修改吗？";
    }
    void prompts() {
        QFETCH(QString, page);
        QFETCH(int, count);
        QFETCH(QString, prompt);
        GoodsListModel model;
        // The count is set directly, so 501 goods need not exist: the prompt depends on the count
        // alone.
        model.selectedCount = count;
        // create() picks the page by its class name. The frame is never shown, so the test owns it
        // and frees it.
        std::unique_ptr<BatchEditFrame> frame(BatchEditFrame::create(page, &model));
        QVERIFY(frame);
        QCOMPARE(frame->prompt(), prompt);
    }

    // The prompt is the one the user reads, and "放弃" leaves the page open, nothing sent.
    void giveUpSendsNothing() {
        Bulk b(false);
        Opened<BatchEditName> o(b.model);
        o.save();
        QVERIFY(asks(QStringLiteral("你选择了3个货品, 确认进行批量修改吗？")));
        answerQuestion(false);
        // Gives a request sent by mistake the time to arrive; without the wait the count of 0
        // below could be read too early.
        QTest::qWait(50);
        QTRY_VERIFY(!o.task.isReady());
        QCOMPARE(b.count("POST", "base/goods/batch_edit_name"), 0);
        // Closing the page without a save is what ends its task with false.
        ModalRoute::closeOwn(o.page);
        QCOMPARE(finished(o.task), std::optional<bool>(false));
    }

    void name_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("ticked") << false;
        QTest::newRow("select all") << true;
    }
    void name() {
        QFETCH(bool, all);
        Bulk b(all);
        const QList<int> targets = b.targets(all);
        // Guards the test itself: with fewer matches in the sandbox the ticked case could not tick
        // three rows.
        QVERIFY(targets.size() >= 3);
        Opened<BatchEditName> o(b.model);
        QCOMPARE(o.title(), QString("批量修改名称"));
        // The tail field stays untouched, and the expected body shows that it is still sent, as an
        // empty string.
        o.type("head", "新");
        o.type("src", "T恤");
        o.type("dst", "TEE");
        const QString prompt = o.saveConfirmed();
        // For select all the prompt counts every match in the store, not just the loaded rows.
        QCOMPARE(prompt, QStringLiteral("你选择了%1个货品, 确认进行批量修改吗？").arg(all ? targets.size() : 3));
        QVERIFY(closedWithTrue(o));
        QCOMPARE(b.toasts.texts().last(), QString("货品批量修改成功！"));
        QCOMPARE(b.lastQuery("POST", "base/goods/batch_edit_name"), kQuery);
        const Json expected{{"edit_type", "name"}, {"id_list", b.idList()}, {"edit_all", all}, {"head_str", "新"},
                            {"tail_str", ""}, {"replace_src", "T恤"}, {"replace_dst", "TEE"}};
        QCOMPARE(dumped(b.lastBody("POST", "base/goods/batch_edit_name")), dumped(expected));
        // The replacement comes first and the head is added after it, so "T恤A" becomes "新TEEA".
        // Each T恤 in a name is replaced.
        b.verifyStore(targets, [](const Json &was, const Json *now) {
            return now && textOf(*now, "name") == "新" + textOf(was, "name").replace("T恤", "TEE");
        });
    }

    // The target switch retitles and relabels; the preview marks what is new; 20 shown, all sent.
    void namePreview() {
        Bulk b(false);
        // Made for this test so that name and code are both known. The name holds 热销 and the code
        // RX-2020 does not, which matters once the target is switched.
        QVERIFY(b.createPlain(QStringLiteral("2020热销款"), QStringLiteral("RX-2020")));
        GoodsListModel model;
        model.searchWord = QStringLiteral("2020热销款");
        model.loadedGoods = QCoro::waitFor(model.loadPageData(1, 20));
        QCOMPARE(model.loadedGoods.size(), 1);
        QCoro::waitFor(model.setSelect({.index = 0, .select = true}));
        {
            Opened<BatchEditName> o(model);
            o.type("src", "热销");
            QCOMPARE(o.previewTexts(), QStringList{"┋┋2020热销款┋┋"}); // nothing replaced without a replacement
            o.type("dst", "处理");
            // Each pair of ┋ encloses a piece that is new. The pairs at both ends are empty
            // because no head or tail was typed, and 处理 stands where 热销 was.
            QCOMPARE(o.previewTexts(), QStringList{"┋┋2020┋处理┋款┋┋"});
            auto *line = o.find(QStringLiteral("preview"))->findChild<SuperRichText *>();
            // The shown text is the same line without the marks.
            QCOMPARE(line->shownText(), QString("2020处理款"));
            // Stays false when no span reads 处理, so the check below also fails if the new part was
            // not split off at all.
            bool marked = false;
            for (const auto &span : line->spans())
                if (span.text == "处理")
                    marked = line->resolvedStyle(span).color == BatchEditFrame::newValueColor();
            QVERIFY(marked);
            // Switches the target from name to code. The typed texts are kept and now apply to
            // RX-2020, where 热销 does not occur, so the preview shows it unchanged.
            o.choose("target", 0);
            QCOMPARE(o.title(), QString("批量修改货号"));
            QVERIFY(drive::shows(o.page, "货品货号头部增加"));
            QVERIFY(drive::shows(o.page, "货品货号尾部增加"));
            QVERIFY(drive::shows(o.page, "原货号包含"));
            QCOMPARE(o.previewTexts(), QStringList{"┋┋RX-2020┋┋"});
            QVERIFY(o.page->requestBody()["edit_type"] == Json("code"));
            QVERIFY(o.page->requestBody()["replace_dst"] == Json("处理")); // the typed texts stay
            // This page has to be gone before the next one opens, as both have the same type and
            // waitPage looks for the type in the top dialog.
            ModalRoute::closeOwn(o.page);
            finished(o.task);
        }
        // More than 20 chosen: 20 previewed, every one sent.
        GoodsListModel many;
        many.searchWord = kSearch;
        many.loadedGoods = QCoro::waitFor(many.loadPageData(1, 100));
        // With 20 goods or fewer the limit of the preview would not be tested.
        QVERIFY(many.loadedGoods.size() > 20);
        QCoro::waitFor(many.setSelect({.select = true}));
        Opened<BatchEditName> o(many);
        QCOMPARE(o.previewTexts().size(), 20);
        QCOMPARE(o.page->requestBody()["id_list"].size(), size_t(many.loadedGoods.size()));
        ModalRoute::closeOwn(o.page);
        finished(o.task);
    }

    // A second Alt+S while the request runs sends nothing more; a refusal keeps the page open.
    void oneSaveAtATime() {
        // The recorder notes the loading box being shown and closed, which the test compares with
        // the time the request is held back.
        Bulk b(false);
        UiRecorder ui;
        Opened<BatchEditName> o(b.model);
        o.type("tail", "尾");
        // Has to be set before the save. The request then arrives but gets no answer until
        // releaseHeld(), which leaves time to press Alt+S again.
        b.server().holdNext("POST", "base/goods/batch_edit_name");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QVERIFY(asks(QStringLiteral("确认进行批量修改吗？")));
        answerQuestion(true);
        QTRY_COMPARE(b.count("POST", "base/goods/batch_edit_name"), 1);
        QCOMPARE(ui.loading, QStringList{"请稍后..."}); // the waiting box stands while the request runs
        QCOMPARE(ui.shown.last(), QString("loading:请稍后..."));
        // The focus may be nowhere while the loading box is up; the keys then go to the page
        // itself.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : o.page, Qt::Key_S, Qt::AltModifier);
        QTest::qWait(50);
        QVERIFY(ModalRoute::top() == ModalRoute::of(o.page)); // no second question
        b.server().releaseHeld(); // the request answers only now
        QVERIFY(closedWithTrue(o));
        QCOMPARE(ui.shown.last(), QString("close"));
        QCOMPARE(b.count("POST", "base/goods/batch_edit_name"), 1);
        // An edit applied twice would have added the tail twice, so a name ending in 尾尾 gives it
        // away even if the request count did not.
        int tails = 0;
        for (const auto &g : b.store().all())
            tails += textOf(g, "name").endsWith("尾尾");
        QCOMPARE(tails, 0);

        // Refused: the service's message, the page open for another try.
        GoodsListModel again;
        // A new model, since the names have just changed. The goods still match the search because
        // only a tail was added.
        again.searchWord = kSearch;
        again.loadedGoods = QCoro::waitFor(again.loadPageData(1, 10));
        QCoro::waitFor(again.setSelect({.index = 0, .select = true}));
        Opened<BatchEditName> r(again);
        r.type("tail", "x");
        // The refusal holds for one request only, so the second save below gets through.
        b.refuseNext("POST", "base/goods/batch_edit_name", "服务繁忙");
        r.saveConfirmed();
        QTRY_VERIFY(b.toasts.texts().contains("服务繁忙"));
        QVERIFY(!r.task.isReady());
        // The page has to be out of its saving state again, or the second try would be ignored
        // like the extra Alt+S above.
        QVERIFY(!r.page->saving());
        r.saveConfirmed();
        QVERIFY(closedWithTrue(r));

        // A reply code above 0 is a success too: the page closes and says so.
        Opened<BatchEditName> above(again);
        above.type("tail", "y");
        // Answers with code 1 and a message. The toast checked below is the page's own text, not
        // the 已提交 of the reply.
        b.server().answerNext("POST", "base/goods/batch_edit_name", SandboxReply::refusal("已提交", 1));
        above.saveConfirmed();
        QVERIFY(closedWithTrue(above));
        QCOMPARE(b.toasts.texts().last(), QString("货品批量修改成功！"));
    }

    // The goods list's six entries open the six pages on its own model.
    void openedFromTheGoodsList() {
        Screen screen;
        auto *form = new GoodsListForm(0, screen.host.win.get());
        // The form is a child of the host window and takes its size, so that it is laid out as in
        // use.
        form->resize(screen.host->size());
        form->show();
        // The bulk entries are opened only after the first 100 rows are in.
        QTRY_COMPARE_WITH_TIMEOUT(int(form->controller()->rows().size()), 100, kelvo::test::kPatienceMs);
        // In the order of batchItems(), as the loop pairs them by index; the size check below
        // keeps that index in range.
        const QStringList titles{"批量修改名称", "批量修改货品状态", "批量修改货品分类",
                                 "批量修改货品属性", "批量修改货品价格", "批量修改商品业务状态"};
        QCOMPARE(form->batchItems().size(), titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            auto opening = form->openBatchPage(form->batchItems()[i]);
            // Waiting for the common base class finds any of the six pages; the title then tells
            // which one it is.
            BatchEditFrame *page = waitPage<BatchEditFrame>();
            QVERIFY(page);
            QCOMPARE(page->findChild<SuperRichText *>("infoTitle")->text(), titles[i]);
            ModalRoute::closeOwn(page);
            QCOMPARE(finished(opening), std::optional<bool>(false));
        }
        // Deleted here while its host window still exists; the window's own clean-up then finds it
        // gone.
        delete form;
    }

    void status_data() {
        // `option` is the index into BatchEditStatus::kOptions and `dst` the status expected in
        // the body, kept as text so that an empty one can mean that no status is sent.
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("dst"); // "": not sent
        QTest::newRow("ticked 停用") << false << 2 << "0";
        QTest::newRow("all 停用") << true << 2 << "0";
        QTest::newRow("ticked 不变") << false << 0 << "";
        QTest::newRow("ticked 删除") << false << 3 << "-1";
        QTest::newRow("all 删除") << true << 3 << "-1";
    }
    void status() {
        QFETCH(bool, all);
        QFETCH(int, option);
        QFETCH(QString, dst);
        Bulk b(all);
        // Goods on a bill cannot be deleted, so the rows for 删除 need a store without bills.
        SandboxBills::of(b.server()).forgetAll(); // no goods is on a bill
        const QList<int> targets = b.targets(all);
        Opened<BatchEditStatus> o(b.model);
        // The option ticked at start is the one sent.
        QCOMPARE(o.find<CheckBoxList>("target")->selectIndexList(), QList<int>{0});
        // Counts what the preview shows: one line per chosen loaded goods, at most 20. It also
        // makes sure that the loop below has something to compare.
        QCOMPARE(o.previewTexts("will").size(), std::min<int>(20, int(b.idList().size())));
        // Option 0 is ticked from the start and is not pressed, so that row checks what an
        // untouched page sends.
        if (option)
            o.choose("target", option);
        const QString target = BatchEditStatus::kOptions[option];
        for (const QString &t : o.previewTexts("will"))
            QCOMPARE(t, target);
        o.saveConfirmed();
        QVERIFY(closedWithTrue(o));
        QCOMPARE(b.toasts.texts().last(), QString("货品状态批量修改成功！"));
        QCOMPARE(b.lastQuery("POST", "base/goods/batch_edit_status"), kQuery);
        // edit_all comes before id_list here, unlike in the name body. The texts are compared, so
        // the order is part of the check.
        Json expected{{"edit_all", all}, {"id_list", b.idList()}};
        if (!dst.isEmpty())
            expected["dst_status"] = dst.toInt();
        QCOMPARE(dumped(b.lastBody("POST", "base/goods/batch_edit_status")), dumped(expected));
        // With 不变 the request still goes out and succeeds, but no goods may differ afterwards.
        if (dst.isEmpty())
            b.verifyStore({}, {});
        else
            b.verifyStore(targets, [&](const Json &, const Json *now) {
                // A deleted goods is no longer found in the store. A stopped one must say status 0
                // itself, since a missing status reads as 1.
                return dst == "-1" ? now == nullptr : now && now->value("status", 1) == 0;
            });
    }

    // Goods on bills are the service's to refuse; the page says so and stays.
    void statusDeleteRefused() {
        Bulk b(false);
        // The first loaded goods is one of the three ticked rows, so the selection mixes one goods
        // on a bill with others.
        const int held = b.model.loadedGoods.first().id.get();
        QVERIFY(b.putOnASale(held));
        QVERIFY(SandboxBills::of(b.server()).holdsGoods(held));
        // Shown statuses: 1 启用, 0 停用, others empty.
        GoodsListData g;
        g.status = 5;
        QCOMPARE(BatchEditStatus::statusText(g), QString());
        g.status = 0;
        QCOMPARE(BatchEditStatus::statusText(g), QString("停用"));
        Opened<BatchEditStatus> o(b.model);
        o.choose("target", 3);
        o.saveConfirmed();
        QTRY_VERIFY(!b.toasts.texts().isEmpty() && b.toasts.texts().last().contains("不能删除"));
        QVERIFY(!o.task.isReady());
        // Compared with the snapshot taken after the sale. The other ticked goods must be
        // untouched as well: one goods that cannot be deleted stops the whole request.
        b.verifyStore({}, {});
        ModalRoute::closeOwn(o.page);
        finished(o.task);
    }

    void classEdit_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("ticked") << false;
        QTest::newRow("select all") << true;
    }
    void classEdit() {
        QFETCH(bool, all);
        Bulk b(all);
        const QList<int> targets = b.targets(all);
        Opened<BatchEditClass> o(b.model);
        // Saving before a class is chosen says so and sends nothing.
        o.save();
        // Refused before any question, so the page must still be the top route. The count of 1 at
        // the end of the test confirms that this first save sent nothing.
        QTRY_VERIFY(b.toasts.texts().contains("请选择分类"));
        QCOMPARE(ModalRoute::top(), ModalRoute::of(o.page));
        // A tap on a parent already makes it the target; the tap on its child then replaces it.
        tapClass(o.page->panel(), 0, "上装");
        QCOMPARE(o.page->target()->name, QString("上装"));
        tapClass(o.page->panel(), 1, "衬衫");
        QCOMPARE(o.page->target()->id.get(), 14); // the child tapped after its parent
        for (const QString &t : o.previewTexts("will"))
            QCOMPARE(t, QString("衬衫"));
        // A goods without a class name is expected to show an empty text.
        QCOMPARE(o.previewTexts("was").first(), b.model.loadedGoods.first().className.value_or(QString()));
        o.saveConfirmed();
        QVERIFY(closedWithTrue(o));
        QCOMPARE(b.toasts.texts().last(), QString("商品分类批量修改成功！"));
        QCOMPARE(b.lastQuery("POST", "base/goods/batch_edit_class"), kQuery);
        const Json expected{{"edit_all", all}, {"id_list", b.idList()}, {"dst_class_id", 14}};
        QCOMPARE(dumped(b.lastBody("POST", "base/goods/batch_edit_class")), dumped(expected));
        b.verifyStore(targets, [](const Json &, const Json *now) { return now && now->value("class_id", 0) == 14; });
        QCOMPARE(b.count("POST", "base/goods/batch_edit_class"), 1);
    }

    void attr_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("ticked") << false;
        QTest::newRow("select all") << true;
    }
    // The colour picked in its picker (a standard one), then the season, then the fabrics, then the season again.
    void attr() {
        QFETCH(bool, all);
        Bulk b(all);
        const QList<int> targets = b.targets(all);
        Opened<BatchEditAttr> o(b.model);
        QCOMPARE(o.find<ClickItem>("sku2")->findChild<SuperRichText *>() ? drive::shows(o.find("sku2"), "未修改") : false,
                 true);
        tapWhenReady(o.find<ClickItem>("sku2")->valueArea());
        auto *colours = waitPage<SelectSkuSheetPage>();
        QVERIFY(colours);
        QTRY_VERIFY(colours->loaded());
        // The standard colours have a section of their own on the board, and its index depends on
        // the sections before it, so it is asked for.
        const int std = colours->stdSection(0);
        const QString stdName = colours->board()->sections().at(std).tags.value(0);
        tap(colours->board(), TagBoard::Part::tag, std, 0);
        tapWhenReady(colours->findChild<ExIconButton *>("confirm"));
        QTRY_VERIFY(drive::shows(o.find("sku2"), stdName));
        // A copy, as it is needed again after the page has closed.
        const auto chosenColour = o.page->holder()->skuSelectMap.value(2);
        QCOMPARE(chosenColour.size(), 1);
        // A standard colour carries a stdId and no id of the firm's own. This is why it is
        // expected under std_color_list in the body.
        QVERIFY(chosenColour.first().stdId && !chosenColour.first().id);

        // Opens the value sheet of one attribute type, taps the given names in turn and leaves
        // with the sheet closed.
        const auto pickAttr = [&](int typeId, const QStringList &names) {
            tapWhenReady(o.find<ClickItem>(QStringLiteral("attr%1").arg(typeId))->valueArea());
            auto *sheet = waitPage<BottomDataSheet>();
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->loadedCount() > 0);
            for (const QString &n : names) {
                // Searched anew for each name, so an unknown name fails with its text instead of
                // tapping the row found before.
                int at = -1;
                for (int i = 0; i < sheet->loadedCount(); ++i)
                    if (std::any_cast<AttrData>(sheet->itemAt(i)).name == n)
                        at = i;
                QVERIFY2(at >= 0, qPrintable(n));
                QWidget *cell = nullptr;
                // The cell of a row may not exist until the sheet has laid it out, so it is waited
                // for.
                QTRY_VERIFY((cell = sheet->cellWidget(at)));
                clickButton(cell);
                QTest::qWait(20);
            }
            // A sheet may close itself when a value is tapped. Only one that is still on top has a
            // confirm button left to press.
            if (ModalRoute::top() && ModalRoute::top()->findChild<BottomDataSheet *>() == sheet) {
                ExIconButton *ok = sheet->headerButton(QStringLiteral("sheetConfirm"));
                QVERIFY(ok);
                tapWhenReady(ok);
            }
            QTRY_VERIFY(!ModalRoute::top()->findChild<BottomDataSheet *>());
        };
        pickAttr(33, {"春夏"});
        pickAttr(32, {"纯棉", "氨纶"});
        // The second season replaces the first one but keeps its place before the fabrics, as the
        // order of the values sent shows below.
        pickAttr(33, {"秋冬"});
        QTRY_VERIFY(drive::shows(o.find("attr33"), "秋冬"));
        o.saveConfirmed();
        QVERIFY(closedWithTrue(o));
        QCOMPARE(b.toasts.texts().last(), QString("货品属性批量修改成功！"));
        QCOMPARE(b.lastQuery("POST", "base/goods/batch_edit_attr"), kQuery);
        const Json sent = b.lastBody("POST", "base/goods/batch_edit_attr");
        // The full list of keys is compared, so the body may carry no further entry for things
        // that were not chosen.
        QStringList keys;
        for (const auto &[k, v] : sent.items())
            keys.append(QString::fromStdString(k));
        QCOMPARE(keys, (QStringList{"id_list", "edit_all", "goods_attr", "std_color_list"}));
        QVERIFY(sent["id_list"] == b.idList());
        QVERIFY(sent["edit_all"] == Json(all));
        QStringList values;
        for (const auto &v : sent["goods_attr"]) {
            values.append(textOf(v, "name"));
            QVERIFY(v.contains("type_id") && v.contains("sort_id") && v.contains("select"));
        }
        QCOMPARE(values, (QStringList{"秋冬", "纯棉", "氨纶"})); // the season was chosen first
        QVERIFY(sent["std_color_list"] == Json::array({*chosenColour.first().stdId}));
        // The chosen colour must be the only one left on each goods, and 秋冬 its only season; a
        // value that was merely added to the old ones fails.
        b.verifyStore(targets, [&](const Json &, const Json *now) {
            if (!now || now->value("color", Json::array()).size() != 1)
                return false;
            if (textOf(now->value("color", Json::array())[0], "name") != stdName)
                return false;
            QStringList seasons;
            for (const auto &group : now->value("attr", Json::array()))
                if (group.value("type_id", 0) == 33)
                    for (const auto &v : group["attr_list"])
                        seasons.append(textOf(v, "name"));
            return seasons == QStringList{"秋冬"};
        });
    }

    // The value sheet loads the type's values and adds one on the spot.
    void attrValueSheet() {
        Bulk b(false);
        Opened<BatchEditAttr> o(b.model);
        tapWhenReady(o.find<ClickItem>("attr32")->valueArea());
        auto *sheet = waitPage<BottomDataSheet>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->loadedCount() > 0);
        // first() also checks that type_id leads the query.
        QCOMPARE(b.lastQuery("GET", "base/std/attr").first(), (QPair<QString, QString>{"type_id", "32"}));
        const Query asked = b.lastQuery("GET", "base/std/attr");
        QVERIFY(asked.contains(QPair<QString, QString>{"page_size", "50"}));
        // Checks only that trade_id is sent, not which value it has.
        QVERIFY(std::any_of(asked.cbegin(), asked.cend(), [](const auto &p) { return p.first == "trade_id"; }));
        QWidget *add = nullptr;
        QTRY_VERIFY((add = sheet->findChild<QWidget *>("sheetAddCell")));
        clickButton(add);
        QVERIFY(asks(QStringLiteral("请输入面料名称")));
        answerInput("摇粒绒");
        // The new value is posted at once, on its own, long before any bulk save.
        QTRY_COMPARE(b.count("POST", "base/attr/list"), 1);
        // The added value counts as chosen without another tap, so confirming the sheet is enough.
        QTRY_VERIFY(std::any_of(sheet->chosen().cbegin(), sheet->chosen().cend(), [](const std::any &a) {
            return std::any_cast<AttrData>(a).name == QString("摇粒绒");
        }));
        tapWhenReady(sheet->headerButton(QStringLiteral("sheetConfirm")));
        QTRY_VERIFY(drive::shows(o.find("attr32"), "摇粒绒"));
        // The body is read straight from the page; nothing needs to be saved to see it.
        const Json sent = o.page->requestBody();
        QCOMPARE(sent["goods_attr"].size(), size_t(1));
        QCOMPARE(textOf(sent["goods_attr"][0], "name"), QString("摇粒绒"));
        ModalRoute::closeOwn(o.page);
        finished(o.task);
    }

    // No choice: only the envelope; a refusal is told in a tips dialog and the page stays.
    void attrNothingAndRefusal() {
        Bulk b(false);
        Opened<BatchEditAttr> o(b.model);
        const Json expected{{"id_list", b.idList()}, {"edit_all", false}};
        // Compared as text, so goods_attr must be absent and not merely empty.
        QCOMPARE(dumped(o.page->requestBody()), dumped(expected));
        // A colour picker closed with nothing chosen shows an empty value and sends nothing.
        o.page->holder()->setGoodsSku(2, {});
        QCOMPARE(dumped(o.page->requestBody()), dumped(expected));
        // Holds for the next request only; the second save below is answered normally.
        b.refuseNext("POST", "base/goods/batch_edit_attr", "属性不存在");
        o.saveConfirmed();
        QTRY_VERIFY(ModalRoute::top() && drive::dialogShows("批量修改失败！\n属性不存在"));
        QVERIFY(!b.toasts.texts().contains("属性不存在"));
        // The tips dialog has a 确定 button like a question, so the same helper closes it.
        answerQuestion(true);
        QVERIFY(!o.task.isReady());
        o.saveConfirmed();
        QVERIFY(closedWithTrue(o));
        QCOMPARE(dumped(b.lastBody("POST", "base/goods/batch_edit_attr")), dumped(expected));
        // The request with nothing chosen succeeds and still changes no goods.
        b.verifyStore({}, {});
    }

    void price_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("ticked") << false;
        QTest::newRow("select all") << true;
    }
    // Retail × 0.8, wholesale + 5; VIP typed in and emptied again stays out.
    void price() {
        QFETCH(bool, all);
        Bulk b(all);
        const QList<int> targets = b.targets(all);
        Opened<BatchEditPrice> o(b.model);
        // The preview gets its prices through a request of its own, for at most 20 goods, so they
        // have to arrive before they are checked.
        QTRY_COMPARE(o.page->previewPrices().size(), std::min<qsizetype>(20, b.idList().size()));
        QStringList asked;
        // The ids are asked for in list order and joined by commas, such as "7,9,12".
        for (int i = 0; i < std::min<int>(20, int(b.idList().size())); ++i)
            asked.append(QString::number(b.idList()[size_t(i)].get<int>()));
        QCOMPARE(b.lastQuery("GET", "base/price/list"), (Query{{"id_list", asked.join(",")}}));
        // Only the first row gets another operation. The second keeps the one it starts with, 加,
        // which the body shows as calc_type 0.
        o.operation(1, 2);
        o.type("value1", "0.8");
        o.type("value2", "5");
        o.type("value3", "3");
        // Emptying the field takes the level out again: price_data below has two entries, not a
        // third one with value 0.
        o.type("value3", "");
        o.saveConfirmed();
        QVERIFY(closedWithTrue(o));
        QCOMPARE(b.toasts.texts().last(), QString("货品价格批量修改成功！"));
        QCOMPARE(b.lastQuery("POST", "base/goods/batch_edit_price"), kQuery);
        // Row 1 of the page is level_id 2 and row 2 is level_id 3. Numbers are sent as floating
        // point, so the typed 5 is expected as 5.0.
        const Json expected{{"id_list", b.idList()},
                            {"edit_all", all},
                            {"default_price_level", 2},
                            {"price_data", Json::array({Json{{"level_id", 2}, {"calc_type", 2}, {"calc_value", 0.8}},
                                                        Json{{"level_id", 3}, {"calc_type", 0}, {"calc_value", 5.0}}})}};
        QCOMPARE(dumped(b.lastBody("POST", "base/goods/batch_edit_price")), dumped(expected));
        // The price of a level on the default spec. No such spec and no such level both give
        // nullopt, so that a missing price is not taken for 0.
        const auto priceAt = [](const Json &g, const char *level) -> std::optional<double> {
            for (const auto &s : g.value("specs", Json::array()))
                if (s.value("id", 0) == g.value("default_spec_id", 0)) {
                    const Json p = s.value("prices", Json::object());
                    return p.contains(level) ? std::optional<double>(p[level].get<double>()) : std::nullopt;
                }
            return std::nullopt;
        };
        b.verifyStore(targets, [&](const Json &was, const Json *now) {
            if (!now)
                return false;
            // A goods without its own price at a level is calculated from its default price.
            const double retail = priceAt(was, "2").value_or(was.value("def_price", 0.0));
            const double whole = priceAt(was, "3").value_or(was.value("def_price", 0.0));
            // Rounds to two decimals. The small addend lifts a half that a binary number holds
            // slightly too low: 502.4999999 becomes 503, which gives 5.03.
            const double want = std::round(retail * 0.8 * 100 + 1e-6) / 100;
            // Both sides get + 1 because qFuzzyCompare does not work when one of them is 0. Level
            // 4 must be as before, also when it had no price, and the default price follows the
            // retail price.
            return qFuzzyCompare(*priceAt(*now, "2") + 1, want + 1) && qFuzzyCompare(*priceAt(*now, "3") + 1, whole + 5 + 1)
                   && priceAt(*now, "4") == priceAt(was, "4") && qFuzzyCompare(now->value("def_price", 0.0) + 1, want + 1);
        });
    }

    // The preview of each operation, the level missing, and the refusals before asking.
    void pricePreview_data() {
        // Worked through: 12.35 × 0.8 = 9.88, 12.35 ÷ 3 = 4.1166… shown as 4.12, 8 ÷ 3 shown as
        // 2.67. Taking 20 from either price would go below zero and shows 0.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("news"); // for 12.35 at retail, and a goods without a retail price (def 8); no end zeros
        QTest::newRow("加") << 0 << "10" << QStringList{"22.35", "18"};
        QTest::newRow("减 below 0") << 1 << "20" << QStringList{"0", "0"};
        QTest::newRow("乘") << 2 << "0.8" << QStringList{"9.88", "6.4"};
        QTest::newRow("除") << 3 << "3" << QStringList{"4.12", "2.67"};
        QTest::newRow("等于") << 4 << "7.5" << QStringList{"7.5", "7.5"};
        // An empty value previews as 0, but saving is refused as no change, which the test handles
        // in a branch of its own.
        QTest::newRow("等于 untouched") << 4 << "" << QStringList{"0", "0"};
    }
    void pricePreview() {
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(QStringList, news);
        Screen s;
        // Gets a retail price of its own through the price list that createPlain sends.
        const int a = s.createPlain(QStringLiteral("预览甲"), QStringLiteral("YL-1"), 12.35);
        // Has only a default price and no price list, so its preview has to start from the
        // default, 8.
        const int c = s.createGoods(Json{{"name", "预览乙"}, {"code", "YL-2"}, {"unit_id", *Firm::defaultUnit->id},
                                         {"class_id", Firm::defaultGoodsClass->id.get()}, {"class_par_id", 0}, {"price", 8}});
        QVERIFY(a && c);
        GoodsListModel model;
        model.searchWord = QStringLiteral("预览");
        model.sortAscending = true;
        // The sort has to be fixed because the expected lists go by position.
        model.sortPosition = 4; // by code: 甲 first
        model.loadedGoods = QCoro::waitFor(model.loadPageData(1, 10));
        QCOMPARE(model.loadedGoods.size(), 2);
        QCoro::waitFor(model.setSelect({.select = true}));
        s.server().clearRequests();
        Opened<BatchEditPrice> o(model);
        QTRY_COMPARE(o.page->previewPrices().size(), 2);
        // New prices appear only after a level has been touched; choosing an operation is enough,
        // even without a value.
        QVERIFY(o.previewTexts("will").isEmpty()); // no level previewed yet
        o.operation(1, op);
        QCOMPARE(o.page->calcTypeList()[1], op);
        QCOMPARE(o.find<MenuButton>("operation1")->labelText(), BatchEditPrice::kOperations[op]);
        QCOMPARE(o.find<SuperRichText>("wasTitle")->text(), QString("原零售价"));
        QCOMPARE(o.find<SuperRichText>("willTitle")->text(), QString("新零售价"));
        if (!value.isEmpty())
            o.type("value1", value);
        QCOMPARE(o.previewTexts("was"), (QStringList{"12.35", "8"}));
        QCOMPARE(o.previewTexts("will"), news);
        o.save();
        QTest::qWait(50);
        if (value.isEmpty()) {
            QTRY_VERIFY(s.toasts.texts().contains("没有对价格做任何修改!"));
            QCOMPARE(ModalRoute::top(), ModalRoute::of(o.page));
        } else {
            QVERIFY(asks(QStringLiteral("你选择了2个货品, 确认进行批量修改吗？")));
            // Giving up keeps the page open for the second part and keeps the request count at 0.
            answerQuestion(false);
        }
        // Dividing by 0 is refused before asking.
        o.operation(1, 3);
        o.type("value1", "0");
        // A division by 0 shows 0 in the preview; the save is what refuses it.
        QCOMPARE(o.previewTexts("will"), (QStringList{"0", "0"}));
        o.save();
        QTRY_VERIFY(s.toasts.texts().contains("零售价不能除以0"));
        QTest::qWait(30);
        QTRY_COMPARE(ModalRoute::top(), ModalRoute::of(o.page));
        // Covers the whole test: neither the question given up nor the refusals sent anything.
        QCOMPARE(s.count("POST", "base/goods/batch_edit_price"), 0);
        ModalRoute::closeOwn(o.page);
        finished(o.task);
    }

    void tradeState_data() {
        QTest::addColumn<bool>("all");
        // A bare name such as "exp" flips that switch, and "expDays=30" types 30 into that field.
        // The order matters, since flipping a switch twice turns it off again.
        QTest::addColumn<QStringList>("steps"); // flips and typings, in order
        QTest::addColumn<QString>("body");      // after the envelope
        QTest::newRow("all off") << false << QStringList{}
                                 << R"("batch_state":false,"exp_state":false,"sn_state":false,"exp_days":0,"warn_days":0,"stock_warn":false,"upper_limit":null,"lower_limit":null)";
        // The day counts are sent as typed, 30 and 7, although the switch is off again at the end.
        QTest::newRow("days kept after off") << false << QStringList{"exp", "expDays=30", "warnDays=7", "exp"}
                                             << R"("batch_state":false,"exp_state":false,"sn_state":false,"exp_days":30,"warn_days":7,"stock_warn":false,"upper_limit":null,"lower_limit":null)";
        // The limits act the other way: with the warning off they go out as null, even though 100
        // was typed.
        QTest::newRow("limits null when off") << false << QStringList{"stockWarn", "upperLimit=100", "stockWarn"}
                                              << R"("batch_state":false,"exp_state":false,"sn_state":false,"exp_days":0,"warn_days":0,"stock_warn":false,"upper_limit":null,"lower_limit":null)";
        // With the warning on, empty limits go out as 0 and not as null.
        QTest::newRow("warn on, limits empty") << false << QStringList{"stockWarn", "batch", "sn"}
                                               << R"("batch_state":true,"exp_state":false,"sn_state":true,"exp_days":0,"warn_days":0,"stock_warn":true,"upper_limit":0,"lower_limit":0)";
        QTest::newRow("select all, everything") << true << QStringList{"stockWarn", "upperLimit=100", "lowerLimit=5", "batch", "exp", "expDays=365", "sn"}
                                                << R"("batch_state":true,"exp_state":true,"sn_state":true,"exp_days":365,"warn_days":0,"stock_warn":true,"upper_limit":100,"lower_limit":5)";
    }
    void tradeState() {
        QFETCH(bool, all);
        QFETCH(QStringList, steps);
        QFETCH(QString, body);
        Bulk b(all);
        const QList<int> targets = b.targets(all);
        Opened<BatchEditTradeState> o(b.model);
        QVERIFY(drive::shows(o.page, QStringLiteral("┋%1┋ 个商品").arg(b.model.selectedCount)));
        for (const QString &step : steps) {
            // For "expDays=30" the first section is the field name and everything after the equals
            // sign is the text to type.
            if (step.contains('=')) {
                o.type(step.section('=', 0, 0), step.section('=', 1));
            } else {
                tapWhenReady(o.find<StatusBar>(step)->switchView());
                QTest::qWait(20);
            }
        }
        o.saveConfirmed();
        QVERIFY(closedWithTrue(o));
        QCOMPARE(b.toasts.texts().last(), QString("商品状态批量修改成功！"));
        QCOMPARE(b.lastQuery("POST", "base/goods/batch_edit_trade_state"), kQuery);
        // Ends after the comma, so that the row's body and a closing brace complete the JSON text.
        // Comparing text keeps null, 0 and the key order apart.
        const QString envelope = QStringLiteral(R"({"edit_all":%1,"id_list":%2,)")
                                     .arg(all ? "true" : "false", dumped(b.idList()));
        const Json sent = b.lastBody("POST", "base/goods/batch_edit_trade_state");
        QCOMPARE(dumped(sent), envelope + body + "}");
        b.verifyStore(targets, [&](const Json &, const Json *now) {
            if (!now)
                return false;
            // Each field is compared with what was sent, so a null limit must also be stored as
            // null.
            for (const char *key : {"batch_state", "exp_state", "sn_state", "exp_days", "warn_days", "stock_warn",
                                    "upper_limit", "lower_limit"})
                if ((*now)[key] != sent[key])
                    return false;
            return true;
        });
    }

    // A limit or day count that is no whole number is refused by name; nothing is sent.
    void tradeStateRefusesFractions() {
        Bulk b(false);
        Opened<BatchEditTradeState> o(b.model);
        // The limits are sent as null while the warning is off, so it has to be on for a wrong
        // limit to matter.
        tapWhenReady(o.find<StatusBar>("stockWarn")->switchView());
        o.type("upperLimit", "2.5");
        o.save();
        QTRY_VERIFY(b.toasts.texts().contains("库存上限须为0或以上的整数"));
        QCOMPARE(ModalRoute::top(), ModalRoute::of(o.page));
        // The limit has to be valid now, or the next save would be refused for it again and never
        // get to the days.
        o.type("upperLimit", "2");
        // Set through the controller, since typing would not bring the letter in. The days are
        // checked although the expiry switch is off, as they are sent in either case.
        o.find<TextEditor>("warnDays")->controller()->setText("7天"); // pasted text the number keys let in
        o.save();
        QTRY_VERIFY(b.toasts.texts().contains("预警天数须为0或以上的整数"));
        QCOMPARE(b.count("POST", "base/goods/batch_edit_trade_state"), 0);
        ModalRoute::closeOwn(o.page);
        finished(o.task);
    }

    // What the service refuses, over HTTP: nothing changes then.
    void serviceRules_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body"); // "ID": the test goods' id
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no goods") << "batch_edit_status" << R"({"edit_all":false,"id_list":[],"dst_status":0})" << "请选择货品";
        QTest::newRow("unknown goods") << "batch_edit_status" << R"({"edit_all":false,"id_list":[987654],"dst_status":0})"
                                       << "货品不存在：987654";
        QTest::newRow("status 2") << "batch_edit_status" << R"({"edit_all":false,"id_list":[ID],"dst_status":2})" << "货品状态不正确";
        QTest::newRow("class unknown") << "batch_edit_class" << R"({"edit_all":false,"id_list":[ID],"dst_class_id":9999})"
                                       << "货品分类不存在：9999";
        QTest::newRow("name target") << "batch_edit_name"
                                     << R"({"edit_type":"barcode","id_list":[ID],"edit_all":false,"head_str":"a","tail_str":"","replace_src":"","replace_dst":""})"
                                     << "修改目标不正确";
        // GZ-1 would become GZ-2, which the second goods of the test already has; the refusal
        // names both the code and its owner.
        QTest::newRow("code taken") << "batch_edit_name"
                                    << R"({"edit_type":"code","id_list":[ID],"edit_all":false,"head_str":"","tail_str":"","replace_src":"GZ-1","replace_dst":"GZ-2"})"
                                    << "货号【GZ-2】已被货品【规则乙】使用";
        QTest::newRow("divide by 0") << "batch_edit_price"
                                     << R"({"id_list":[ID],"edit_all":false,"default_price_level":2,"price_data":[{"level_id":2,"calc_type":3,"calc_value":0}]})"
                                     << "除数不能为0";
        QTest::newRow("level unknown") << "batch_edit_price"
                                       << R"({"id_list":[ID],"edit_all":false,"default_price_level":2,"price_data":[{"level_id":77,"calc_type":0,"calc_value":1}]})"
                                       << "报价类型不存在：77";
        QTest::newRow("days negative") << "batch_edit_trade_state"
                                       << R"({"edit_all":false,"id_list":[ID],"batch_state":false,"exp_state":false,"sn_state":false,"exp_days":-1,"warn_days":0,"stock_warn":false,"upper_limit":null,"lower_limit":null})"
                                       << "天数须为0或以上的整数";
        QTest::newRow("attr unknown") << "batch_edit_attr" << R"({"id_list":[ID],"edit_all":false,"goods_attr":[{"id":999}]})"
                                      << "辅助属性不存在";
    }
    void serviceRules() {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, refusal);
        Shop shop;
        const int id = shop.createPlain(QStringLiteral("规则甲"), QStringLiteral("GZ-1"));
        // The second goods is there for the row about the taken code.
        QVERIFY(id && shop.createPlain(QStringLiteral("规则乙"), QStringLiteral("GZ-2")));
        // A copy and not a reference, as it has to show the goods as it was before the call.
        const Json was = *shop.store().find(id);
        // The replacement is case sensitive, so ID becomes the number while the key id_list stays
        // as it is.
        RequestArgs<> args{.method = Method::POST,
                           .url = "base/goods/" + path,
                           .postParam = Json::parse(body.replace("ID", QString::number(id)).toStdString())};
        // Goes to the service directly, because the pages themselves would stop some of these,
        // such as dividing by 0, before sending.
        const auto r = nettest::call(std::move(args));
        QCOMPARE(r.errors, 1);
        QCOMPARE(r.msg.value_or(QString()), refusal);
        QVERIFY(*shop.store().find(id) == was);
    }

    // Prices are rounded half away from zero to the firm's price decimals, on their decimal value.
    void serviceRounding() {
        Shop shop;
        const int id = shop.createPlain(QStringLiteral("规则丙"), QStringLiteral("GZ-3"), 10.05);
        QVERIFY(id);
        // Returns -1 when the price is missing, so that an absent price cannot pass for the 0
        // expected below.
        const auto priceOf = [&](const char *level) {
            const Json &g = *shop.store().find(id);
            for (const auto &s : g["specs"])
                if (s.value("id", 0) == g.value("default_spec_id", 0))
                    return s["prices"].value(level, -1.0);
            return -1.0;
        };
        // Halves the retail price and takes 99 from the wholesale price in a single request. The
        // inner braces around id make a JSON array with one entry.
        RequestArgs<> args{.method = Method::POST,
                           .url = "base/goods/batch_edit_price",
                           .postParam = Json{{"id_list", {id}}, {"edit_all", false}, {"default_price_level", 2},
                                             {"price_data", {Json{{"level_id", 2}, {"calc_type", 2}, {"calc_value", 0.5}},
                                                             Json{{"level_id", 3}, {"calc_type", 1}, {"calc_value", 99}}}}}};
        QCOMPARE(nettest::call(std::move(args)).successes, 1);
        QCOMPARE(priceOf("2"), 5.03); // 10.05 × 0.5 = 5.025
        QCOMPARE(priceOf("3"), 0.0);  // the goods had no wholesale price: from its default price, not below 0
        // The default price is expected to follow level 2, the level named as default_price_level.
        QCOMPARE(shop.store().find(id)->value("def_price", 0.0), 5.03);
        RequestArgs<> list{.url = "base/price/list", .getParam = QueryParams{{"id_list", QString::number(id)}}};
        const auto listed = nettest::call(std::move(list));
        QCOMPARE(listed.successes, 1);
        const Json &row = (*listed.data)["data"][0];
        QCOMPARE(row.value("name", std::string()), std::string("规则丙"));
        // The spec id is copied from the reply itself, so only the price and its level are really
        // checked here.
        QVERIFY(row["price"][0] == (Json{{"price", 5.03}, {"price_level_id", 2}, {"spec_id", row["price"][0]["spec_id"]}}));
    }

    // Each page as the user sees it, light and dark.
    void shots() {
        // Compares no pictures; it checks that each page opens, takes its input and can be saved
        // as an image in both looks.
        for (bool dark : {false, true}) {
            const QString look = dark ? "dark" : "light";
            Bulk b(false);
            // Has to come after the Bulk, whose Screen part sets the light look, and before the
            // pages open.
            Screen::useLook(dark);
            {
                Opened<BatchEditName> o(b.model);
                o.type("head", "新款");
                o.type("src", "T恤");
                o.type("dst", "TEE");
                shootTop("batch_name_" + look);
                // Each block closes its page and finishes the task, so that the next page opens
                // alone on the same model.
                ModalRoute::closeOwn(o.page);
                finished(o.task);
            }
            {
                Opened<BatchEditStatus> o(b.model);
                o.choose("target", 2);
                shootTop("batch_status_" + look);
                ModalRoute::closeOwn(o.page);
                finished(o.task);
            }
            {
                Opened<BatchEditClass> o(b.model);
                tapClass(o.page->panel(), 0, "上装");
                tapClass(o.page->panel(), 1, "衬衫");
                shootTop("batch_class_" + look);
                ModalRoute::closeOwn(o.page);
                finished(o.task);
            }
            {
                Opened<BatchEditAttr> o(b.model);
                // One colour with an id and one with only a stdId, so the picture shows both kinds
                // next to each other.
                o.page->holder()->setGoodsSku(2, {{.id = 11, .name = "黑色"}, {.stdId = 25, .name = "雾霾蓝"}});
                o.page->holder()->setGoodsAttr(32, {AttrData::fromJson(Json{{"id", 311}, {"name", "纯棉"}, {"type_id", 32}})});
                // The values were put into the holder directly, past the pickers, so the page has
                // to be told to show them. The cast calls refresh() through the base class.
                static_cast<BatchEditFrame *>(o.page)->refresh();
                shootTop("batch_attr_" + look);
                ModalRoute::closeOwn(o.page);
                finished(o.task);
            }
            {
                Opened<BatchEditPrice> o(b.model);
                // The prices arrive through a request, and without them the picture would show an
                // empty preview.
                QTRY_VERIFY(!o.page->previewPrices().isEmpty());
                o.operation(1, 2);
                o.type("value1", "0.8");
                shootTop("batch_price_" + look);
                ModalRoute::closeOwn(o.page);
                finished(o.task);
            }
            {
                Opened<BatchEditTradeState> o(b.model);
                tapWhenReady(o.find<StatusBar>("stockWarn")->switchView());
                tapWhenReady(o.find<StatusBar>("exp")->switchView());
                o.type("upperLimit", "100");
                shootTop("batch_trade_" + look);
                ModalRoute::closeOwn(o.page);
                finished(o.task);
            }
            Screen::useLook(false);
        }
    }
};

// Comes after the complete class. As the class with Q_OBJECT is declared in a .cpp, its moc output
// has to be included below as well, or linking fails.
KELVO_TEST_CLASS(TestBatchEdit);
#include "tst_batch_edit.moc"

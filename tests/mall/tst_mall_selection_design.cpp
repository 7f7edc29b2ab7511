// The category-page designer and its class picker over the garment shop.
#include "mall_pages_fixture.h"
#include "pages/mall/mall_selection_design_page.h"
#include "pages/mall/view/selection_class_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/tabBar/text_tab_bar.h"

using custscreen::waitFor;

namespace {

// Opens the category page designer in a tab and waits for its design. The helpers come in two
// kinds: names reads the page's record and shownNames its widgets, so a test can tell a changed
// record from a redrawn list.
struct SelectionHost : mallpages::TabHost {
    MallSelectionDesignPage *page = nullptr;
    // The first callback edits the sandbox's world, for example the stored style; the second
    // arranges replies on the server. Both are handed to the base, so they are in place before the
    // page is looked up.
    explicit SelectionHost(std::function<void(SandboxWorld &)> prepare = {}, std::function<void(SandboxServer &)> server = {})
        : mallpages::TabHost(708, "分类页设计", "MallSelectionDesignPage", std::move(prepare), server) {
        page = this->TabHost::page<MallSelectionDesignPage>();
        QVERIFY(page);
        QVERIFY(waitFor([this] { return !sent("GET", "mall/selection/info").isEmpty(); }));
        // A test that arranges the server may make the load fail, and loaded() would then never
        // turn true. Only a plain host waits for it.
        if (!server)
            QVERIFY(waitFor([this] { return page->loaded(); }));
        settle();
    }
    QStringList names() const {
        QStringList out;
        for (const auto &e : page->record().ls)
            out << e.listName.value_or(QString());
        return out;
    }
    // Reads the lines until entryLine gives null and joins the text found in each. The order is
    // the order on screen.
    QStringList shownNames() {
        QStringList out;
        for (int i = 0; page->entryLine(i); ++i) {
            QString t;
            for (auto *s : page->entryLine(i)->findChildren<SuperRichText *>())
                t += s->text();
            out << t;
        }
        return out;
    }
    // Items count from zero: 0 moves the entry to the top, 1 deletes it and 2 renames it. The
    // entry index is the current one, so it shifts after each move or deletion.
    void menu(int entry, int item) {
        drive::press(page->entryLine(entry));
        QVERIFY(mallpages::pickInSheet(item));
    }
    // Returns null if the picker does not come to the top. Otherwise it waits until the picker is
    // ready and idle, so that rows can be pressed at once.
    SelectionClassPage *openPicker() {
        drive::press(page->addLine());
        SelectionClassPage *picker = stafftest::topPage<SelectionClassPage>();
        if (picker)
            waitFor([picker] { return picker->ready() && !picker->loading(); });
        QTest::qWait(30);
        return picker;
    }
    // Adds one for each class request whose par_id equals the given id. The count covers
    // everything recorded for the host, so an unchanged number after reopening a class means the
    // cache answered.
    int classRequests(int parId) {
        int n = 0;
        for (const auto &r : sent("GET", "base/goods_class/list"))
            n += r.queryValue(QStringLiteral("par_id")) == QString::number(parId);
        return n;
    }
    // Pass an answer only when a question is expected, as for an empty list; without one the save
    // has to run through unasked. Waiting for saving() to be false also covers a save that is
    // refused before anything is sent.
    void save(std::optional<bool> answer = std::nullopt) {
        drive::press(page->saveButton());
        if (answer)
            QVERIFY(custscreen::answer(*answer));
        QVERIFY(waitFor([this] { return !page->saving(); }));
        settle();
    }
};

QString selectionStyleShown(MallSelectionDesignPage *page) {
    return page->findChild<SuperRichText *>(QStringLiteral("styleText"))->text();
}

// The button has to be an ExIconButton with a colour set; neither the cast nor the optional is
// checked.
QColor styleIconColour(QWidget *button) { return *qobject_cast<ExIconButton *>(button)->args().color; }

// Presses a picker row on its text (opens it) or on its check box (ticks it).
void pressClassRow(SelectionClassPage *p, const QString &name, int kind, bool check) {
    QWidget *w = nullptr;
    // The row may depend on a reply that is still under way, so it is waited for. The kind is part
    // of the lookup because each of the picker's three kinds has its own rows.
    QVERIFY2(waitFor([&] { return (w = check ? p->checkOf(name, kind) : p->line(name, kind)) != nullptr; }), qPrintable(name));
    if (check) {
        drive::press(w);
    } else {
        auto *text = w->findChild<SuperRichText *>();
        drive::press(text ? text : w);
    }
    // The press needs a moment to start a load. If loading() were asked at once it could still be
    // false, and the wait below would end before the load began.
    QTest::qWait(20);
    waitFor([p] { return !p->loading(); });
    QTest::qWait(20);
}

QStringList pickedClassNames(SelectionClassPage *p) {
    QStringList out;
    for (const auto &s : p->selected())
        out << s.name;
    return out;
}

} // namespace

class TestMallSelectionDesign : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // The stored design, its style texts and the two style buttons.
    void styles_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("style 0") << 0;
        QTest::newRow("style 2 from the server") << 2;
    }
    void styles() {
        QFETCH(int, stored);
        // The style is written into the world before the page asks for it, so the page meets it as
        // stored data and not as a choice made on screen.
        SelectionHost h([stored](SandboxWorld &w) { w.mall().selection["style"] = stored; });
        QCOMPARE(h.shownNames(), (QStringList{"上装", "下装", "纯棉", "童装"}));
        QVERIFY(drive::shows(h.page, QStringLiteral("已选分类4个")));
        QCOMPARE(selectionStyleShown(h.page), MallSelectionDesignPage::styleText(stored));
        // Compares two truth values, so it holds both ways: with style 0 the first button must
        // have the primary colour, with style 2 it must not. Together with the next check, style 2
        // leaves both buttons without it.
        QCOMPARE(styleIconColour(h.page->styleButton(0)) == RGB::primary, stored == 0);
        QVERIFY(styleIconColour(h.page->styleButton(1)) != RGB::primary);
        // The comparison above takes its expected text from the page class itself and would pass
        // with a wrong text, so the wording is spelled out here.
        if (stored == 2)
            QCOMPARE(selectionStyleShown(h.page), QStringLiteral("商品分类显示在顶部，左右滑动切换，商品列表为1列大图展示"));
        else
            QCOMPARE(selectionStyleShown(h.page),
                     QStringLiteral("大多数行业默认样式，商品分类在左边，商品列表在右边滚动选择，适合商品分类较多的情况"));
        drive::press(h.page->styleButton(1));
        QVERIFY(waitFor([&h] { return selectionStyleShown(h.page) == QStringLiteral("商品分类显示在顶部，可以左右滑动切换，商品列表为两列"); }));
        QVERIFY(styleIconColour(h.page->styleButton(1)) == RGB::primary);
        QVERIFY(styleIconColour(h.page->styleButton(0)) != RGB::primary);
    }

    // "置顶", "删除" and "改名", then the save body in list order; the sandbox reads it back.
    void entryMenuAndSave() {
        SelectionHost h;
        // Starting from 上装, 下装, 纯棉, 童装, entry 2 is 纯棉, which goes to the front and pushes the
        // first two down.
        h.menu(2, 0);
        QVERIFY(waitFor([&h] { return h.names() == QStringList({"纯棉", "上装", "下装", "童装"}); }));
        // After the move entry 2 is 下装, so that is the one deleted.
        h.menu(2, 1);
        QVERIFY(waitFor([&h] { return h.names() == QStringList({"纯棉", "上装", "童装"}); }));
        h.menu(0, 2);
        // The rename dialog opens with the current name already filled in.
        QCOMPARE(stafftest::dialogText(), QStringLiteral("纯棉"));
        QVERIFY(stafftest::enterInDialog(QStringLiteral("纯棉专区")));
        QVERIFY(waitFor([&h] { return h.shownNames().value(0) == QStringLiteral("纯棉专区"); }));
        // Closing the menu without a choice changes nothing.
        drive::press(h.page->entryLine(1));
        // The menu has to be up before it can be closed, otherwise top() would still be null on
        // the next line.
        QVERIFY(waitFor([] { return ModalRoute::top() != nullptr; }));
        ModalRoute::top()->close();
        QTest::qWait(50);
        QTRY_COMPARE(h.names(), (QStringList{"纯棉专区", "上装", "童装"}));
        h.save();
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
        const Json body = h.lastBody("POST", "mall/selection/info");
        // Comparing the text of the body also fixes the order of the keys and the numbers being
        // numbers. The renamed entry keeps its id 311 and type 1; only its name differs.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"style":0,"list":[{"list_id":311,"list_name":"纯棉专区","list_type":1},)"
                                R"({"list_id":1,"list_name":"上装","list_type":0},{"list_id":3,"list_name":"童装","list_type":2}]})"));
        QVERIFY(h.mall().selection["ls"][0]["list_name"] == Json("纯棉专区"));
        // A successful save leaves the designer's tab open.
        QVERIFY(h.main.tabs->findChild<MallSelectionDesignPage *>());
    }

    // An empty list asks first; declined sends nothing, confirmed sends an empty list.
    void emptyList() {
        SelectionHost h([](SandboxWorld &w) { w.mall().selection["ls"] = Json::array(); });
        QString question;
        drive::press(h.page->saveButton());
        QVERIFY(custscreen::answer(false, &question));
        QVERIFY(question.contains(QStringLiteral("没有选择任何分类，确认保存吗？")));
        // Gives a request sent by mistake time to arrive before the log is checked for none.
        QTest::qWait(50);
        QVERIFY(h.sent("POST", "mall/selection/info").isEmpty());
        h.save(true);
        QVERIFY(h.lastBody("POST", "mall/selection/info") == Json::parse(R"({"style":0,"list":[]})"));
    }

    // A failed load never saves the empty default over the stored design.
    void failedLoad() {
        SelectionHost h({}, [](SandboxServer &s) {
            s.answerNext("GET", "mall/selection/info", SandboxReply::refusal(QStringLiteral("网络繁忙")));
        });
        QVERIFY(!h.page->loaded());
        QVERIFY(h.names().isEmpty());
        // No answer is passed although the list is empty, so the refusal has to come ahead of the
        // empty-list question.
        h.save();
        QVERIFY(h.toasted(QStringLiteral("分类页设计没有加载成功，请重新打开后再保存")));
        QVERIFY(h.sent("POST", "mall/selection/info").isEmpty());
        QCOMPARE(h.mall().selection["ls"].size(), size_t(4));
    }

    // The picker: tabs, opening and closing, one request per opened class, and the ticks.
    void picker() {
        SelectionHost h;
        SelectionClassPage *p = h.openPicker();
        QVERIFY(p);
        QCOMPARE(p->tabBar()->tabButtons().size(), 3);
        // 上装 is already ticked because it belongs to the stored design.
        QVERIFY(p->checkOf("上装", 0) && qobject_cast<RoundCheckBox *>(p->checkOf("上装", 0))->value());
        // Open 上装: its children come once from the server, and from the cache after.
        pressClassRow(p, "上装", 0, false);
        // Class id 1 is 上装, the same id that its entry carries in the saved list.
        QCOMPARE(h.classRequests(1), 1);
        QVERIFY(p->line("T恤", 0));
        pressClassRow(p, "T恤", 0, true);
        pressClassRow(p, "上装", 0, false);
        QVERIFY(!p->line("T恤", 0));
        pressClassRow(p, "上装", 0, false);
        // Still one request after closing and opening again, so the children shown now did not
        // come from the server a second time.
        QCOMPARE(h.classRequests(1), 1);
        QVERIFY(p->line("T恤", 0));
        QVERIFY(qobject_cast<RoundCheckBox *>(p->checkOf("T恤", 0))->value());
        // Unticking the open 上装 unticks the subclass shown under it.
        pressClassRow(p, "上装", 0, true);
        QVERIFY(!pickedClassNames(p).contains("上装"));
        QVERIFY(!pickedClassNames(p).contains("T恤"));
        // System classes carry their tips; one is ticked.
        drive::press(p->tabBar()->tabButtons()[1]);
        // The tabs are not in the order of the kinds: the second tab is kind 2, the system
        // classes, and the third is kind 1, the attributes.
        QVERIFY(waitFor([p] { return p->kind() == 2 && p->line("女装", 2); }));
        QVERIFY(drive::shows(p->line("女装", 2), QStringLiteral("连衣裙、T恤、衬衫、外套")));
        QVERIFY(qobject_cast<RoundCheckBox *>(p->checkOf("童装", 2))->value());
        pressClassRow(p, "女装", 2, false); // a leaf: tapping ticks it
        // An attribute type opens instead of being picked, by its row or its box.
        drive::press(p->tabBar()->tabButtons()[2]);
        QVERIFY(waitFor([p] { return p->kind() == 1 && p->line("面料", 1); }));
        pressClassRow(p, "面料", 1, true);
        QVERIFY(!pickedClassNames(p).contains("面料"));
        QVERIFY(p->line("纯棉", 1) && qobject_cast<RoundCheckBox *>(p->checkOf("纯棉", 1))->value());
        // Other attribute requests may be in the log, so one with type 32 and a page size of 50 is
        // enough.
        QVERIFY(waitFor([&h] {
            for (const auto &r : h.sent("GET", "base/attr/list"))
                if (r.queryValue("type_id") == "32" && r.queryValue("page_size") == "50")
                    return true;
            return false;
        }));
        pressClassRow(p, "氨纶", 1, true);
        pressClassRow(p, "面料", 1, false);
        // Closing 面料 hides its values, but 纯棉 and 氨纶 stay picked, as the list below shows.
        QVERIFY(!p->line("纯棉", 1));
        // The stored four lose 上装, and T恤 was added and taken out again. The new ticks follow in
        // the order they were made: 女装, then 氨纶.
        QCOMPARE(pickedClassNames(p), (QStringList{"下装", "纯棉", "童装", "女装", "氨纶"}));
        drive::press(p->saveButton());
        QVERIFY(waitFor([&h] { return h.names() == QStringList({"下装", "纯棉", "童装", "女装", "氨纶"}); }));
        // The picker's kind becomes the entry's list type: 氨纶, last in the list, is an attribute
        // (1) and 女装 before it a system class (2).
        QCOMPARE(h.page->record().ls[4].listType, std::optional<int>(1));
        QCOMPARE(h.page->record().ls[3].listType, std::optional<int>(2));
        // "清空" asks; closing the picker otherwise keeps the entries.
        p = h.openPicker();
        drive::press(p->clearButton());
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains(QStringLiteral("确认清除当前所有选择的分类?")));
        // Clearing empties only the picker's own selection. The picker is then closed without
        // saving, so the designer still has its five entries.
        QVERIFY(waitFor([p] { return p->selected().isEmpty(); }));
        ModalRoute::top()->close();
        QTest::qWait(80);
        QTRY_COMPARE(h.names().size(), 5);
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        SelectionHost h;
        const QString look = dark ? "dark" : "light";
        custscreen::shot(h.page, "mall-selection-" + look, gallery::dir("mall"));
        SelectionClassPage *p = h.openPicker();
        pressClassRow(p, "上装", 0, false);
        drive::press(p->tabBar()->tabButtons()[1]);
        drive::press(p->tabBar()->tabButtons()[0]);
        // Changing tabs and back has to bring the first tab's rows up again before the shot is
        // taken.
        QVERIFY(waitFor([p] { return p->kind() == 0 && p->line("上装", 0); }));
        custscreen::shot(h.page, "mall-selection-picker-" + look, gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMallSelectionDesign);
#include "tst_mall_selection_design.moc"

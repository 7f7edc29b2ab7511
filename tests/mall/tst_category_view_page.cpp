// The category block editor and its picker against the sandbox's garment mall, driven through the window.
#include "customers/screen_fixture.h"
#include "pages/mall/view/category_view_page.h"
#include "pages/mall/view/select_category_page.h"
#include "sandbox_goods.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/editor/text_editor.h"
#include "widgets/editor/number_editor.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QPointer>
#include <QLineEdit>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;
// The constructor loads this row for an existing block and the rename test reads it back. The
// expected PUT body writes the same two numbers out as home_id 107 and id 401, so both places move
// together when the sandbox's goods change.
constexpr int kTopsRow = 107; // "上装": class 1, settings 401

// Opens one editor page as a route over the fixture's window and keeps what the route returns.
// Tests press the page's own buttons, then judge by three things: the page's settings, the
// requests the sandbox logged and the sandbox's stored blocks.
struct CategoryHost : custscreen::Host {
    QPointer<CategoryViewPage> page; // a page that closes itself is deleted
    // Two levels of emptiness: the outer optional stays empty while the route is open, and the any
    // inside holds whatever the page handed back. A filled result therefore means that the page
    // has closed.
    std::optional<std::any> result;
    // Kept as a member because a coroutine made from a lambda reads its captures from the closure
    // object, not from its own frame. With a temporary closure, the captured this would be gone
    // when the route resumes.
    std::function<QCoro::Task<>()> run;
    QCoro::Task<> task;

    // Without an existing block the page gets an empty name and no row, and its save goes out as
    // POST. With one it gets row 107 and the settings under that row's "widget" key, and its save
    // goes out as PUT.
    explicit CategoryHost(bool existing) : task(idle()) {
        main.win->resize(1280, 900);
        // The list is shared by the whole program, so it is emptied first; otherwise the types
        // would pile up with each host built.
        Firm::attrTypeList.clear();
        for (const Json &t : SandboxWorld::of(sb.server()).goods().attrTypes())
            Firm::attrTypeList << AttrTypeData::fromJson(t);
        // A type with a name but no values, added after the sandbox's own types. The attributes
        // test taps it to see that nothing gets chosen.
        AttrTypeData empty;
        empty.id = 99;
        empty.name = QStringLiteral("无值属性");
        Firm::attrTypeList << empty;
        std::optional<MallHomeData> block;
        MallCategoryEntity settings;
        settings.name = QString();
        if (existing) {
            const Json row = *mall().block(kTopsRow);
            block = MallHomeData::fromJson(row);
            settings = MallCategoryEntity::fromJson(row["widget"]);
        }
        // Drops what was logged so far, so that sent() finds just the requests made from the
        // page's opening on.
        sb.server().clearRequests();
        page = new CategoryViewPage(settings, block);
        run = [this]() -> QCoro::Task<> { result = co_await Routes::inst().to(page.data()); };
        task = run();
        QTest::qWait(300);
    }
    // Closes the topmost route again and again, so a picker or question goes before the editor
    // under it. Waiting for the result lets run() write to it while the host still exists; the
    // loop also ends when no route is left.
    ~CategoryHost() {
        while (!result && ModalRoute::top()) {
            ModalRoute::top()->close();
            QTest::qWait(50);
        }
    }
    // A finished task for the member to hold until the constructor assigns the real one.
    static QCoro::Task<> idle() { co_return; }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    // The picker pointer is set inside the wait's condition, and the wait goes on until the list
    // has loaded and has entries. If no picker turns up the return value is null, which is why
    // callers verify it before use.
    SelectCateGoryPage *openPicker() {
        drive::press(page->pickButton());
        SelectCateGoryPage *picker = nullptr;
        // QVERIFY leaves its function with a bare return, which does not compile in a function
        // that returns a pointer. The void lambda takes that return; a failure is recorded and
        // openPicker runs on.
        [&] {
            QVERIFY(waitFor([&picker] {
                return ModalRoute::top() && (picker = ModalRoute::top()->findChild<SelectCateGoryPage *>())
                    && !picker->loading() && !picker->items().isEmpty();
            }));
        }();
        QTest::qWait(30);
        return picker;
    }
    // Finds the line by its bare name, without the indent that shown() puts before it. A failed
    // check here leaves tap alone, and the calling test continues.
    static void tap(SelectCateGoryPage *p, const QString &name) {
        QWidget *line = p->line(name);
        QVERIFY2(line, qPrintable(name));
        drive::click(line);
        QTest::qWait(30); // the tap is handled on a later turn
        // Without the short wait before it, this could pass while the tap is still unhandled and
        // the loading has not begun.
        QVERIFY(waitFor([p] { return !p->loading(); }));
        QTest::qWait(30);
    }
    // Puts the indent before the name, so a comparison covers the depth as well: "上装" at the top
    // level, "    T恤" one level below it.
    static QStringList shown(SelectCateGoryPage *p) {
        QStringList out;
        for (const auto &i : p->items())
            out << i.space + i.name;
        return out;
    }
    // In these tests index 0 holds the classes, 1 the attribute types and 2 the system classes,
    // the same numbers that end up in categoryType.
    static void tab(SelectCateGoryPage *p, int i) {
        drive::press(p->tabBar()->tabButtons().value(i));
        QVERIFY(waitFor([p] { return !p->loading() && !p->items().isEmpty(); }));
        QTest::qWait(30);
    }
    // Returns for a save that went through, one that was refused and one that a check stopped. It
    // does not judge which; the callers do, with closedWithTrue(), the toasts or the request log.
    void save() {
        drive::press(page->saveButton());
        // Gives the press time to start the save. Asked at once, saving() could still be false and
        // the wait below would end too early.
        QTest::qWait(50);
        // A save that succeeds closes the window and the page goes with it: then
        // the route hands back its result.
        waitFor([this] { return result || (page && !page->saving()); });
        QTest::qWait(50);
    }
    // The pointer form of any_cast gives null for an empty any or another type, so the cast by
    // value after it cannot throw.
    bool closedWithTrue() const { return result && std::any_cast<bool>(&*result) && std::any_cast<bool>(*result); }
};

} // namespace

// Every test builds its own CategoryHost, so a block or goods changed in one test is prepared
// there and not handed on on purpose. Slots ending in _data supply the rows for the test of the
// same name.
class TestCategoryViewPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and data row, also after a failed one, so the dark look of the gallery
    // does not carry over.
    void cleanup() { custscreen::useLook(false); }

    // A new block has no name: a tap on it does nothing and saving asks for a category.
    void newBlockNeedsACategory() {
        CategoryHost h(false);
        QCOMPARE(qobject_cast<SuperRichText *>(h.page->nameButton()->textWidget())->text(), QString());
        drive::press(h.page->nameButton());
        // The check below expects nothing to appear and would hold at once. The wait gives a
        // wrongly opened text editor time to show up.
        QTest::qWait(100);
        QTRY_VERIFY(!ModalRoute::top()->findChild<TextEditor *>());
        h.save();
        QVERIFY(h.toasted(QStringLiteral("请选择一个分类")));
        // Neither request may go out: the missing category stops the save before it asks about
        // unshelved goods.
        QVERIFY(h.sent("POST", "mall/category/info").isEmpty());
        QVERIFY(h.sent("GET", "mall/category/un_shelves_goods").isEmpty());
    }

    // A class with sub-classes is chosen and lists them below it once, four spaces in.
    void classTree() {
        CategoryHost h(false);
        SelectCateGoryPage *p = h.openPicker();
        QVERIFY(p);
        QCOMPARE(CategoryHost::shown(p).mid(0, 2), (QStringList{"上装", "下装"}));
        CategoryHost::tap(p, QStringLiteral("上装"));
        QCOMPARE(CategoryHost::shown(p).mid(0, 2), (QStringList{"上装", "    T恤"}));
        // "上装" is at 0 and "T恤" at 1, so an index above 2 means that at least one more sub-class
        // stands before "下装".
        QVERIFY(CategoryHost::shown(p).indexOf(QStringLiteral("下装")) > 2);
        const qsizetype count = p->items().size();
        // A second tap on the open class must not add its sub-classes again: the number of lines
        // stays, "T恤" occurs once and class 1 remains chosen.
        CategoryHost::tap(p, QStringLiteral("上装"));
        QCOMPARE(p->items().size(), count);
        QCOMPARE(CategoryHost::shown(p).count(QStringLiteral("    T恤")), 1);
        QCOMPARE(p->record().categoryId, Opt<int>(1));
        drive::press(p->confirmButton());
        QVERIFY(waitFor([&h] { return !ModalRoute::top()->findChild<SelectCateGoryPage *>(); }));
        QTest::qWait(50);
        QTRY_COMPARE(h.page->settings().name, Opt<QString>(QStringLiteral("上装")));
        QVERIFY(drive::shows(h.page->nameButton(), QStringLiteral("上装")));
    }

    // An attribute type chooses its first value; a type without values chooses nothing.
    void attributes() {
        CategoryHost h(false);
        SelectCateGoryPage *p = h.openPicker();
        CategoryHost::tab(p, 1);
        // The tap is on the type's line, but the record takes its first value, 311 "纯棉", with
        // categoryType 1.
        CategoryHost::tap(p, QStringLiteral("面料"));
        QCOMPARE(p->record().categoryId, Opt<int>(311));
        QCOMPARE(p->record().name, Opt<QString>(QStringLiteral("纯棉")));
        QCOMPARE(p->record().categoryType, 1);
        QVERIFY(CategoryHost::shown(p).contains(QStringLiteral("    纯棉")));

        // Leaving the tab and coming back clears the choice of "纯棉", so what is read after the
        // next tap cannot be left over from it.
        CategoryHost::tab(p, 0);
        CategoryHost::tab(p, 1);
        CategoryHost::tap(p, QStringLiteral("无值属性"));
        // value_or(0) lets a missing id and an id of 0 both count as nothing chosen.
        QCOMPARE(p->record().categoryId.value_or(0), 0);
        drive::press(p->confirmButton());
        QVERIFY(h.toasted(QStringLiteral("必须选择一个分类")));
        QVERIFY(ModalRoute::top()->findChild<SelectCateGoryPage *>());
    }

    // A tab switch clears the choice in the picker; a tap outside keeps the editor's own.
    void tabSwitchAndOutsideTap() {
        CategoryHost h(true);
        SelectCateGoryPage *p = h.openPicker();
        CategoryHost::tab(p, 2);
        QCOMPARE(p->record().categoryId.value_or(0), 0);
        drive::press(p->confirmButton());
        QVERIFY(h.toasted(QStringLiteral("必须选择一个分类")));
        QWidget *barrier = ModalRoute::top();
        // A point in the corner of the route's own widget, away from the picker, so the click
        // lands outside it.
        drive::click(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(waitFor([] { return !ModalRoute::top()->findChild<SelectCateGoryPage *>(); }));
        // The picker's choice was cleared by the tab switch, yet the editor still has class 1. The
        // picker must not write to the editor's settings before it is confirmed.
        QCOMPARE(h.page->settings().categoryId, Opt<int>(1));
        QCOMPARE(h.page->settings().categoryType, 0);
        QCOMPARE(h.page->settings().name, Opt<QString>(QStringLiteral("上装")));
    }

    // Renaming keeps the category; the save asks about unshelved goods and sends the whole body.
    void renameAndSave_data() {
        // The answer to the question about unshelved goods. It decides both force_shelves in the
        // request and whether the goods is on the shelves afterwards.
        QTest::addColumn<bool>("yes");
        QTest::newRow("shelve") << true;
        QTest::newRow("leave") << false;
    }
    void renameAndSave() {
        QFETCH(bool, yes);
        CategoryHost h(true);
        // a goods of the class off the shelves
        SandboxWorld &w = SandboxWorld::of(h.sb.server());
        // One goods of class 1 is enough to bring up the question when the page saves.
        const int off = w.goodsOfClass(1).front()->value("id", 0);
        (*w.goods().find(off))["on_shelves"] = false;
        drive::press(h.page->nameButton());
        TextEditor *field = nullptr;
        QVERIFY(waitFor([&field] { return ModalRoute::top() && (field = ModalRoute::top()->findChild<TextEditor *>()); }));
        QVERIFY(drive::shows(ModalRoute::top(), QStringLiteral("请输入新的分类名称")));
        QCOMPARE(field->text(), QStringLiteral("上装"));
        field->field()->setFocus();
        // With the old name selected, typing replaces it; otherwise the new text would be joined
        // to "上装".
        field->field()->selectAll();
        drive::typeText(field->field(), QStringLiteral("当季上装"));
        drive::press(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("okButton")));
        QVERIFY(waitFor([&h] { return h.page->settings().name == Opt<QString>(QStringLiteral("当季上装")); }));
        // Pressed directly instead of through save(), because a question now has to be answered
        // before the route can return.
        drive::press(h.page->saveButton());
        QString question;
        QVERIFY(custscreen::answer(yes, &question));
        QVERIFY(question.contains(QStringLiteral("所选分类【当季上装】存在未上架商品，是否立即上架相关商品？")));
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        QVERIFY(h.closedWithTrue());
        QCOMPARE(custtest::queryOf(h.sent("GET", "mall/category/un_shelves_goods").value(0)),
                 (custtest::Query{{"category_id", "1"}, {"category_type", "0"}}));
        // Comparing the text of the whole body pins the order of the keys as well as the values.
        // The new name goes out with the old category_id 1, and force_shelves alone differs
        // between the two rows.
        QCOMPARE(custtest::js(custtest::bodyOf(h.sent("PUT", "mall/category/info").value(0))),
                 QStringLiteral(R"({"home_id":107,"id":401,"name":"当季上装","category_id":1,"category_type":0,)"
                                R"("goods_cols":2,"goods_rows":2,"force_shelves":)")
                     + (yes ? "true}" : "false}"));
        QCOMPARE(w.goods().find(off)->value("on_shelves", false), yes);
        QVERIFY(h.mall().block(kTopsRow)->at("widget")["name"] == Json("当季上装"));
    }

    // A system class saves without the shelves request; 3 × 6 shows 18 cells and is saved.
    void systemClassAndGrid() {
        CategoryHost h(false);
        SelectCateGoryPage *p = h.openPicker();
        CategoryHost::tab(p, 2);
        CategoryHost::tap(p, QStringLiteral("女装"));
        drive::press(p->confirmButton());
        QVERIFY(waitFor([] { return !ModalRoute::top()->findChild<SelectCateGoryPage *>(); }));
        QTest::qWait(50);
        // One press takes the columns from 2 to 3. The six presses on the rows run into the upper
        // bound of 6, so the preview has 3 × 6 = 18 empty cells.
        drive::press(h.page->colsEditor()->plusButton());
        for (int i = 0; i < 6; ++i)
            drive::press(h.page->rowsEditor()->plusButton()); // stops at 6
        QTest::qWait(50);
        QCOMPARE(h.page->preview()->findChildren<QWidget *>(QStringLiteral("emptyCell")).size(), 18);
        const auto blocks = h.mall().blocks.size();
        h.save();
        QVERIFY(h.closedWithTrue());
        QVERIFY(h.sent("GET", "mall/category/un_shelves_goods").isEmpty());
        const Json body = custtest::bodyOf(h.sent("POST", "mall/category/info").value(0));
        QVERIFY(body["category_type"] == Json(2) && body["category_id"] == Json(1));
        QVERIFY(body["goods_cols"] == Json(3) && body["goods_rows"] == Json(6));
        // Both ids are null because the block is new; the sandbox then holds one block more than
        // before.
        QVERIFY(body["force_shelves"] == Json(false) && body["home_id"].is_null() && body["id"].is_null());
        QCOMPARE(h.mall().blocks.size(), blocks + 1);
    }

    // One save at a time; a refused save leaves the editor open.
    void oneSaveAtATime() {
        CategoryHost h(true);
        SandboxWorld &w = SandboxWorld::of(h.sb.server());
        // With the whole class on the shelves no question comes up, so save() can run through
        // without an answer.
        for (const Json *g : w.goodsOfClass(1))
            (*w.goods().find(g->value("id", 0)))["on_shelves"] = true;
        h.sb.server().answerNext("PUT", "mall/category/info", SandboxReply::refusal(QStringLiteral("分类栏保存失败")));
        h.save();
        QVERIFY(!h.result);
        QVERIFY(h.toasted(QStringLiteral("分类栏保存失败")));
        // Holding the answer keeps the first save under way while the button is pressed again.
        h.sb.server().holdNext("PUT", "mall/category/info");
        drive::press(h.page->saveButton());
        QTest::qWait(30);
        drive::press(h.page->saveButton());
        h.sb.server().releaseHeld(); // the first save answers only now
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        // One PUT was refused and one was held. A third would mean that the press during the
        // running save had been sent too.
        QCOMPARE(h.sent("PUT", "mall/category/info").size(), 2);
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        // Set before the host is built, so the page is created in the look that is to be pictured.
        custscreen::useLook(dark);
        CategoryHost h(true);
        drive::press(h.page->colsEditor()->plusButton());
        QTest::qWait(50);
        custscreen::shot(h.page, QStringLiteral("category-editor-") + (dark ? "dark" : "light"), gallery::dir("mall"));
        SelectCateGoryPage *p = h.openPicker();
        CategoryHost::tap(p, QStringLiteral("上装"));
        custscreen::shot(h.page, QStringLiteral("category-picker-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

// The .moc include below it is needed because a class with Q_OBJECT is declared in a .cpp file.
KELVO_TEST_CLASS(TestCategoryViewPage);
#include "tst_category_view_page.moc"

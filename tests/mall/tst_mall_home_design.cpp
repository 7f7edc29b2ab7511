// The home-page designer on the garment shop, driven through the window.
#include "customers/screen_fixture.h"
#include "model/mall_model.h"
#include "pages/mall/mall_home_design_page.h"
#include "pages/mall/view/swiper_view_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "sandbox_cos.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/list/lazy_list.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QScrollBar>
#include <memory>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;

struct DesignHost : custscreen::Host {
    MallHomeDesignPage *page = nullptr;
    explicit DesignHost(std::function<void(SandboxWorld &)> prepare = {}) {
        if (prepare)
            prepare(SandboxWorld::of(sb.server()));
        for (const char *m : {R"({"id": 707, "name": "首页设计", "form_names": "MallHomeDesignPage", "power": true, "named_routes": true})",
                              R"({"id": 704, "name": "商城商品管理", "form_names": "GoodsListForm", "formArguments": {"mall": 1}, "power": true, "named_routes": true})"}) {
            const ModuleData d = ModuleData::fromJson(Json::parse(m));
            Firm::moduleList.insert(*d.id, d);
        }
        Firm::data.firmId = 10001;
        main.win->resize(1280, 800);
        sb.server().clearRequests();
        auto opening = FormRoutes::inst().toNamed(QStringLiteral("MallHomeDesignPage"));
        QCoro::waitFor(std::move(opening));
        page = main.tabs->findChild<MallHomeDesignPage *>();
        settle();
    }
    void settle() {
        QTest::qWait(30);
        waitFor([this] { return page && !page->isLoading && DioUtils::pendingCalls() == 0; });
        QTest::qWait(30);
    }
    // Scrolls until the box at the list's end is in sight (rows are measured as they come).
    void toTheEnd() {
        for (int i = 0; i < 10 && page->addBox()->visibleRegion().isEmpty(); ++i) {
            page->listView()->verticalScrollBar()->setValue(page->listView()->verticalScrollBar()->maximum());
            QTest::qWait(20);
        }
    }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    // The row of a block, scrolled into sight.
    // Rows are measured as they come, so the top moves until the rows before it are built.
    TitleSwitchWidget *row(int id) {
        for (int i = 0; i < page->dataList.size(); ++i)
            if (page->dataList[i].id == id)
                for (int pass = 0; pass < 5 && !page->listView()->builtRows().contains(i); ++pass) {
                    page->listView()->verticalScrollBar()->setValue(page->listView()->rowTop(i));
                    QTest::qWait(20);
                }
        return page->rowOf(id);
    }
    // Chooses a menu entry of a row by clicking its menu button, then the entry.
    void choose(int id, int code) {
        TitleSwitchWidget *r = row(id);
        QVERIFY(r);
        drive::click(r->menu()->button());
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("menuEntry0"); }));
        drive::click(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(code)));
        QTest::qWait(20);
    }
    QString ids() const {
        QStringList out;
        for (const auto &b : page->dataList)
            out << QString::number(b.id.value_or(-1));
        return out.join(u',');
    }
};

Json bodyOf(const SandboxRequest &r) { return r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString()); }

QStringList shownTexts(QWidget *w) {
    QStringList out;
    for (auto *t : w->findChildren<SuperRichText *>())
        if (t->isVisibleTo(w))
            out << t->text();
    return out;
}

} // namespace

class TestMallHomeDesign : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // From the route table: page 1 of 20, every block drawn as the store holds it.
    void opensWithTheStoresBlocks() {
        DesignHost h([](SandboxWorld &w) {
            w.mall().blocks.push_back({{"id", 150}, {"type_id", 7}, {"status", 1}, {"type_name", "钩子"}, {"widget", Json::object()}});
            w.mall().blocks.push_back({{"id", 151}, {"type_id", 2}, {"status", 1}, {"type_name", "轮播图"},
                                       {"widget", {{"image_list", "none"}, {"ratio", "wide"}}}});
        });
        QVERIFY(h.page);
        const auto lists = h.sent("GET", "mall/widget/list");
        QCOMPARE(lists.size(), 1);
        QCOMPARE(custtest::queryOf(lists.first()), (custtest::Query{{"page", "1"}, {"page_size", "20"}}));
        QCOMPARE(h.ids(), QStringLiteral("101,102,103,104,105,106,107,108,109,110,111,112,150,151"));
        // the brochure shows its shelved goods' names and prices
        TitleSwitchWidget *album = h.row(105);
        QVERIFY(album->preview()->isVisible());
        const QStringList albumTexts = shownTexts(album);
        QVERIFY(albumTexts.contains(QStringLiteral("宣传册")));
        for (int id : h.mall().albumGoods.value(105).mid(0, 2)) {
            const Json *g = SandboxWorld::of(h.sb.server()).goods().find(id);
            QVERIFY2(albumTexts.contains(QString::fromStdString(g->value("name", std::string()))), qPrintable(albumTexts.join('|')));
        }
        // the running limited-time discount counts to its end
        auto *limit = h.row(104)->findChild<MallPromoteWidget *>();
        QCOMPARE(limit->stateText(), QStringLiteral("距结束"));
        // the claimed-out coupon is grey
        bool grey = false;
        for (auto *c : h.row(103)->findChildren<CouponSmallWidget *>())
            grey |= c->sideText() == QStringLiteral("已\n领\n完") && c->pictureName() == QStringLiteral("mall/coupon_grey_small");
        QVERIFY(grey);
        // the hidden brochure: the bar alone; the hook: an empty row
        TitleSwitchWidget *hidden = h.row(112);
        QVERIFY(hidden->bar()->isVisible());
        QVERIFY(!hidden->preview()->isVisible());
        QVERIFY(!h.row(150));
        // settings that cannot be read: the empty record's preview (a carousel without pictures)
        TitleSwitchWidget *odd = h.row(151);
        QVERIFY(odd);
        QCOMPARE(odd->findChild<MallSwiperWidget *>()->pageCount(), 0);
        QVERIFY(h.page->footLink()->isVisible());
        QVERIFY(!h.page->footHint()->isVisible());
    }

    // Menu choices: what is sent and what the row shows.
    void menuChoices_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("answer"); // -1 no question, 0 放弃, 1 确定
        QTest::addColumn<QString>("body"); // the PUT sent, "" none
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("previewShown");
        const QString all = "101,102,103,104,105,106,107,108,109,110,111,112";
        QTest::newRow("hide") << 105 << 0 << -1 << R"({"id":105,"status":0})" << all << false;
        QTest::newRow("show a shown block") << 105 << 1 << -1 << "" << all << true;
        QTest::newRow("show a hidden block") << 112 << 1 << -1 << R"({"id":112,"status":1})" << all << true;
        QTest::newRow("delete, declined") << 102 << 2 << 0 << "" << all << true;
        QTest::newRow("delete") << 102 << 2 << 1 << R"({"id":102,"status":2})" << "101,103,104,105,106,107,108,109,110,111,112" << false;
        QTest::newRow("to the top") << 112 << 3 << -1 << R"({"id":112,"status":3})" << "112,101,102,103,104,105,106,107,108,109,110,111" << false;
        QTest::newRow("to the end") << 101 << 4 << -1 << R"({"id":101,"status":4})" << "102,103,104,105,106,107,108,109,110,111,112,101" << true;
    }
    void menuChoices() {
        QFETCH(int, id);
        QFETCH(int, code);
        QFETCH(int, answer);
        DesignHost h;
        h.sb.cos().store("mall/10001/banner-summer.png", "x");
        h.sb.server().clearRequests();
        h.choose(id, code);
        if (answer >= 0) {
            QString question;
            QVERIFY(custscreen::answer(answer == 1, &question));
            QVERIFY(question.contains(QStringLiteral("确认删除当前组件吗?")));
        }
        h.settle();
        QFETCH(QString, body);
        const auto puts = h.sent("PUT", "mall/widget/status");
        QCOMPARE(puts.size(), body.isEmpty() ? 0 : 1);
        if (!body.isEmpty())
            QCOMPARE(QString::fromUtf8(puts.first().body), body);
        QTEST(h.ids(), "order");
        QFETCH(bool, previewShown);
        if (TitleSwitchWidget *r = h.row(id))
            QCOMPARE(r->preview() && r->preview()->isVisible(), previewShown);
        // a changed order or a delete reloads from page 1
        const int reloads = int(h.sent("GET", "mall/widget/list").size());
        QCOMPARE(reloads, code >= 2 && !body.isEmpty() ? 1 : 0);
        if (code == 2 && !body.isEmpty()) // the carousel's pictures are gone from the store
            QVERIFY(waitFor([&h] { return !h.sb.cos().contains("mall/10001/banner-summer.png"); }));
    }

    // After a delete the following block keeps its own preview: its view is reused, not rebuilt.
    void deleteKeepsTheNextBlocksPreview() {
        DesignHost h;
        TitleSwitchWidget *next = h.row(103);
        const QStringList before = shownTexts(next);
        h.choose(102, 2);
        QVERIFY(custscreen::answer(true));
        h.settle();
        const int built = h.page->rowsBuilt();
        QCOMPARE(h.row(103), next);
        QCOMPARE(shownTexts(h.row(103)), before);
        QVERIFY(h.row(103)->preview()->isVisible());
        QCOMPARE(h.page->rowsBuilt(), built); // it was not built again
    }

    // A reload rebuilds only the rows whose records changed.
    void editRebuildsOneRow() {
        DesignHost h;
        const QPointer<TitleSwitchWidget> album = h.row(105);
        const QPointer<TitleSwitchWidget> next = h.row(106);
        h.mall().block(105)->at("widget")["caption"] = "新品七折";
        const int built = h.page->rowsBuilt();
        drive::click(h.page->refreshButton());
        h.settle();
        QVERIFY(next);
        QVERIFY(h.row(106) == next.data());
        QVERIFY(!album);
        QVERIFY(shownTexts(h.row(105)).contains(QStringLiteral("新品七折")));
        QCOMPARE(h.page->rowsBuilt(), built + 1);
    }

    // A reload places the unchanged rows' views again as they were (the same
    // widgets), builds only the changed record's row, and leaves nothing aside.
    void reloadKeepsUnchangedRowsPlaced_data() {
        QTest::addColumn<int>("id");      // the block acted on
        QTest::addColumn<QString>("act"); // "settings": its settings changed, then 刷新; else a menu code
        QTest::addColumn<int>("rebuilt");
        QTest::newRow("one changed") << 102 << "settings" << 1;
        QTest::newRow("deleted") << 102 << "2" << 0;
        QTest::newRow("hidden one to the top") << 112 << "3" << 0;
    }
    void reloadKeepsUnchangedRowsPlaced() {
        QFETCH(int, id);
        QFETCH(QString, act);
        DesignHost h;
        h.row(id);
        QHash<int, QPointer<QWidget>> placed; // block id → the list's view of its row
        for (int r : h.page->listView()->builtRows())
            placed.insert(h.page->dataList[r].id.value_or(-1), h.page->listView()->rowWidget(r));
        const int built = h.page->rowsBuilt();
        h.sb.server().clearRequests();
        if (act == "settings") {
            h.mall().block(id)->at("widget")["auto_play"] = false;
            drive::click(h.page->refreshButton());
        } else {
            h.choose(id, act.toInt());
            if (act == "2")
                QVERIFY(custscreen::answer(true));
        }
        h.settle();
        QCOMPARE(h.sent("GET", "mall/widget/list").size(), 1);
        QTEST(h.page->rowsBuilt() - built, "rebuilt");
        LazyList *list = h.page->listView();
        int kept = 0;
        for (int r : list->builtRows()) {
            const int blockId = h.page->dataList[r].id.value_or(-1);
            QWidget *view = list->rowWidget(r);
            QVERIFY(view->isVisible());
            QVERIFY(view->geometry().top() >= 0);
            if (blockId == id && act == "settings")
                QVERIFY(!placed.contains(blockId) || placed[blockId] != view);
            else if (placed.contains(blockId)) {
                QCOMPARE(view, placed[blockId].data());
                ++kept;
            }
        }
        QVERIFY(kept > 0);
        // the hidden block keeps its look at its new place; the deleted one's row is gone
        if (act == "3") {
            QCOMPARE(h.page->dataList.first().id, Opt<int>(id));
            QVERIFY(h.row(id)->bar()->isVisible());
            QVERIFY(!h.row(id)->preview()->isVisible());
        }
        if (act == "2") {
            QVERIFY(!placed.value(id));
            QVERIFY(h.row(103)->preview()->isVisible());
        }
        // nothing waits aside in the list: every view shown in it is a placed row or its foot
        QSet<QWidget *> rows;
        for (int r : list->builtRows())
            rows.insert(list->rowWidget(r));
        for (auto *child : list->widget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(list->widget()))
                QVERIFY(rows.contains(child) || child == list->footer() || child == list->header());
    }

    // Previews take the list's width − 20, again after a resize.
    void previewsFollowTheListsWidth() {
        DesignHost h;
        const auto cardWidth = [&h] {
            auto *card = h.row(105)->findChild<GoodsColumnWidget *>(); // the grid brochure
            return card ? card->width() : -1;
        };
        const auto expected = [&h] { return int(std::lround(mallCardWidth(h.page->previewWidth(), 2))); };
        QVERIFY2(std::abs(cardWidth() - expected()) <= 1, qPrintable(QStringLiteral("%1 %2 %3").arg(cardWidth()).arg(expected()).arg(h.page->previewWidth())));
        h.main.win->resize(760, 800);
        QTest::qWait(100);
        h.settle();
        QVERIFY(h.page->previewWidth() < 760);
        QVERIFY2(std::abs(cardWidth() - expected()) <= 1, qPrintable(QStringLiteral("%1 %2").arg(cardWidth()).arg(expected())));
        for (auto *grid : h.row(105)->findChildren<GoodsColumnWidget *>())
            QVERIFY(grid->geometry().right() <= h.page->listView()->viewport()->width());
    }

    // A refused delete puts the row and the record back, and 删除 can be chosen again.
    void refusedDeleteComesBack() {
        DesignHost h;
        h.sb.server().answerNext("PUT", "mall/widget/status", SandboxReply::refusal(QStringLiteral("组件正在使用")));
        h.choose(105, 2);
        QVERIFY(custscreen::answer(true));
        h.settle();
        QVERIFY(waitFor([&h] { return h.toasted(QStringLiteral("组件正在使用")); }));
        QVERIFY(h.row(105)->bar()->isVisible());
        QVERIFY(h.row(105)->preview()->isVisible());
        QCOMPARE(h.page->dataList[4].status, Opt<int>(1));
        h.choose(105, 2);
        QVERIFY(custscreen::answer(true));
        h.settle();
        QCOMPARE(h.sent("PUT", "mall/widget/status").size(), 2);
        QVERIFY(!h.ids().contains(QStringLiteral("105")));
    }

    // The add menu: nine types in order; each opens its editor or adds at once.
    void addMenu_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("post");     // the add call, "" none
        QTest::addColumn<QString>("editor");   // the editor opened, "" none
        QTest::addColumn<QString>("record");   // keys of the record handed over
        QTest::newRow("search bar") << "搜索栏" << "mall/search/info" << "" << "";
        QTest::newRow("shop") << "店铺介绍" << "mall/shop/add_widget" << "" << "";
        QTest::newRow("carousel") << "轮播图" << "" << "SwiperViewPage" << "";
        QTest::newRow("coupons") << "优惠券" << "" << "CouponViewPage" << R"({"color_style":1,"data":null,"show_all":true})";
        QTest::newRow("brochure") << "宣传册" << "" << "AlbumViewPage" << "";
    }
    void addMenu() {
        DesignHost h;
        h.sb.server().clearRequests();
        h.toTheEnd();
        QVERIFY(!h.page->addBox()->visibleRegion().isEmpty());
        drive::click(h.page->addBox());

        QVERIFY(waitFor([] { return drive::dialogShows(QStringLiteral("请选择添加的组件类型")) || ModalRoute::top(); }));
        QStringList order;
        for (const auto &[t, text] : MallHomeDesignPage::addTypes())
            QVERIFY2(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("addType:") + text), qPrintable(text));
        for (const auto &[t, text] : MallHomeDesignPage::addTypes())
            order << text;
        QCOMPARE(order, (QStringList{"搜索栏", "轮播图", "宣传册", "分类栏", "优惠券", "特价促销", "限时折扣", "满减优惠", "店铺介绍"}));
        QFETCH(QString, type);
        drive::click(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("addType:") + type));
        QTest::qWait(50);
        QFETCH(QString, post);
        QFETCH(QString, editor);
        if (!post.isEmpty()) {
            h.settle();
            const auto posts = h.sent("POST", post);
            QCOMPARE(posts.size(), 1);
            QVERIFY(posts.first().body.isEmpty());
            QCOMPARE(h.page->dataList.size(), 13);
            QCOMPARE(h.sent("GET", "mall/widget/list").size(), 1);
            return;
        }
        QVERIFY(waitFor([&editor] {
            if (!ModalRoute::top())
                return false;
            auto *standIn = ModalRoute::top()->findChild<PreparingPage *>();
            return ModalRoute::top()->findChild<QWidget *>(editor) || (standIn && standIn->screenName() == editor);
        }));
        if (auto *swiper = ModalRoute::top()->findChild<SwiperViewPage *>()) {
            QCOMPARE(swiper->settings().ratio, Opt<double>(0.33));
            QCOMPARE(swiper->settings().style, Opt<int>(0));
            QVERIFY(!swiper->deleteButton());
        }
        if (auto *standIn = ModalRoute::top()->findChild<PreparingPage *>()) {
            QFETCH(QString, record);
            if (!record.isEmpty())
                QCOMPARE(QString::fromStdString(standIn->arguments()["record"].dump()), record);
            QVERIFY(standIn->arguments()["block"].is_null());
        }
        // closed without a result: nothing reloads
        Routes::inst().back();
        QTest::qWait(100);
        QTRY_COMPARE(h.sent("GET", "mall/widget/list").size(), 0);
    }

    // With at most one block the hint; with two or more the link to the mall goods.
    void footFollowsTheBlockCount() {
        DesignHost h([](SandboxWorld &w) {
            Json first = w.mall().blocks[0];
            w.mall().blocks = Json::array({first});
        });
        QVERIFY(h.page->footHint()->isVisible());
        QVERIFY(!h.page->footLink()->isVisible());
        QVERIFY(QCoro::waitFor(MallModel::addSearchWidget()));
        drive::click(h.page->refreshButton());
        h.settle();
        QCOMPARE(h.page->dataList.size(), 2);
        QVERIFY(!h.page->footHint()->isVisible());
        QVERIFY(h.page->footLink()->isVisible());
        drive::click(h.page->footLink());
        QVERIFY(waitFor([&h] { return h.main.texts().contains(QStringLiteral("商城商品管理")); }));
    }

    // "分享预览": the code of the home page, or nothing when it cannot be made.
    void share_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("made") << false;
        QTest::newRow("refused") << true;
    }
    void share() {
        QFETCH(bool, refused);
        DesignHost h;
        if (refused)
            h.sb.server().answerNext("POST", "mina/share/page", SandboxReply::refusal(QStringLiteral("小程序未发布")));
        drive::click(h.page->shareButton());
        QVERIFY(waitFor([&h] { return !h.sent("POST", "mina/share/page").isEmpty(); }));
        const auto posts = h.sent("POST", "mina/share/page");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(QString::fromUtf8(posts.first().body), QStringLiteral(R"({"page_path":"pages/home/index?firmId=10001"})"));
        const bool shown = waitFor([] { return drive::dialogShows(QStringLiteral("请打开手机微信扫一扫预览商城")); }, refused ? 300 : 3000);
        QCOMPARE(shown, !refused);
    }

    // The title bar's captions stand on one line beside their icons, whole, in a wide and a narrow window.
    void headerCaptionsOnOneLine_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 760;
    }
    void headerCaptionsOnOneLine() {
        QFETCH(int, width);
        DesignHost h;
        h.main.win->resize(width, 800);
        h.settle();
        const SuperRichText oneLine({}, QStringLiteral("刷新"), {.style = TextStyle{.fontSize = 11}, .softWrap = false});
        const int lineHeight = oneLine.sizeHint().height();
        for (const auto &[button, caption] : {std::pair{h.page->refreshButton(), QStringLiteral("刷新效果")},
                                              std::pair{h.page->shareButton(), QStringLiteral("分享预览")}}) {
            auto *b = qobject_cast<ExIconButton *>(button);
            QVERIFY(b && b->isVisible());
            auto *text = qobject_cast<SuperRichText *>(b->textWidget());
            QVERIFY(text);
            QVERIFY2(text->height() <= lineHeight, qPrintable(QStringLiteral("%1: %2 high, a line is %3").arg(caption).arg(text->height()).arg(lineHeight)));
            QVERIFY2(text->width() >= text->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 wide, needs %3").arg(caption).arg(text->width()).arg(text->sizeHint().width())));
            // whole inside the button, and shown in the window
            QVERIFY(b->rect().contains(QRect(text->mapTo(b, QPoint(0, 0)), text->size())));
            QCOMPARE(text->visibleRegion().boundingRect(), text->rect());
            QCOMPARE(text->text(), caption);
        }
    }

    // Screenshots of the designer, its add menu and a row's menu, light and dark.
    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        DesignHost h;
        QTest::qWait(300);
        const QString look = dark ? "dark" : "light";
        custscreen::shot(h.page, "designer-" + look, gallery::dir("mall"));
        TitleSwitchWidget *album = h.row(105);
        QVERIFY(album);
        drive::click(album->menu()->button());
        QVERIFY2(waitFor([] { return ModalRoute::top() != nullptr; }), qPrintable(QString::number(album->menu()->button()->visibleRegion().isEmpty())));
        custscreen::shot(h.page, "row-menu-" + look, gallery::dir("mall"));
        ModalRoute::top()->close();
        QTest::qWait(50);
        h.toTheEnd();
        drive::click(h.page->addBox());
        QVERIFY(waitFor([] { return ModalRoute::top() != nullptr; }));
        custscreen::shot(h.page, "add-menu-" + look, gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMallHomeDesign);
#include "tst_mall_home_design.moc"

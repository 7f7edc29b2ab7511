#include "screen_fixture.h"
#include "forms/base/goods/goods_list_form.h"
#include "forms/base/goods_class/goods_class_list_form.h"
#include "forms/form_routes_list.h"
#include "forms/report/price/price_track_form.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "entity/base/module_entity.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "sandbox_bills.h"
#include "sandbox_world.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/base/goods/goods_info_page.h"
#include "print/print_label_form.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/widget_helpers.h"

#include <QLabel>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace recordstest;
using nlohmann::ordered_json;

namespace {

const QString kGoodsList = QStringLiteral("base/goods/list");
const QString kClassList = QStringLiteral("base/goods_class/list");

// The top dialog's button with that label, pressed once it shows.
void answer(const QString &label) {
    QTRY_VERIFY(ModalRoute::top());
    QTest::qWait(30);
    QWidget *b = buttonWithText(ModalRoute::top(), label);
    if (!b) // a button without a caption, by its name
        b = ModalRoute::top()->findChild<QWidget *>(label);
    QVERIFY2(b, qPrintable(label));
    clickButton(b);
    QTest::qWait(30);
}

// Types into the top dialog's field and presses its confirming button.
void enter(const QString &text, const QString &ok) {
    QTRY_VERIFY(ModalRoute::top());
    QTest::qWait(30);
    auto *field = ModalRoute::top()->findChild<QLineEdit *>();
    QVERIFY(field);
    field->setFocus();
    field->selectAll();
    field->del();
    drive::typeText(field, text);
    answer(ok);
}

QString confirmText() {
    if (!ModalRoute::top())
        return {};
    QStringList texts;
    for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
        texts.append(t->shownText());
    return texts.join(QLatin1Char('|'));
}

struct ListForm {
    Screen &screen;
    GoodsListForm *form;
    ListForm(Screen &s, int mall) : screen(s) {
        SpUtil::remove(QStringLiteral("goods_list_form"));
        SandboxBills::of(screen.server()).forgetAll();
        form = new GoodsListForm(mall, screen.host.win.get());
        form->resize(screen.host->size());
        form->show();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(int(form->controller()->rows().size()), 100, kelvo::test::kPatienceMs); }();
        settle();
    }
    ~ListForm() { delete form; }
    MosraGrid *view() const { return form->grid()->grid(); }
    void settle() const {
        for (int i = 0; i < 4; ++i) {
            view()->flushChanges();
            QTest::qWait(2);
        }
    }
    QList<MosraRowPtr> rows() const { return form->controller()->rows(); }
    int idAt(int i) const { return rows().at(i)->cell(QStringLiteral("id"))->value().toInt(); }
    QString nameAt(int i) const { return rows().at(i)->cell(QStringLiteral("name"))->value().toString(); }
    void check(int i, bool on) {
        form->controller()->stateManager()->setRowChecked(rows().at(i), on);
        form->onRowChecked(MosraGridOnRowCheckedEvent::one(rows().at(i), on));
    }
    void checkAll(bool on) {
        form->controller()->stateManager()->toggleAllRowChecked(on);
        form->onRowChecked(MosraGridOnRowCheckedEvent::all(on));
    }
    Query lastQuery() { return screen.lastQuery("GET", kGoodsList); }
    QString queryValue(const QString &key) {
        for (const auto &p : lastQuery())
            if (p.first == key)
                return p.second;
        return QStringLiteral("<none>");
    }
};

QStringList fields(const FormGridColumns &cols) {
    QStringList out;
    for (const auto &c : *cols)
        out.append(c->field);
    return out;
}

} // namespace

class TestGoodsListForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Screen::useLook(false); }

    void firstPageAndScrolling() {
        Screen screen;
        ListForm f(screen, 0);
        QCOMPARE(f.lastQuery().mid(0, 6),
                 (Query{{"page", "1"},
                        {"page_size", "100"},
                        {"whse_id", QString::number(Firm::config->defaultWhseId.get())},
                        {"get_price", "true"},
                        {"show_class", "true"},
                        {"desc", "create_time"}}));
        QCOMPARE(f.form->goodsModel().loadedGoods.size(), 100);
        // The next page comes on scrolling to the end.
        auto next = f.form->controller()->buildGridData(false);
        QCoro::waitFor(std::move(next));
        QCOMPARE(f.queryValue("page"), QString("2"));
        QCOMPARE(f.form->goodsModel().loadedGoods.size(), qsizetype(f.rows().size()));
    }

    // Opened before the sign-in's defaults arrived, the stock column's title
    // names the default warehouse once they do.
    void stockTitleNamesTheDefaultWarehouse() {
        Screen screen;
        const std::optional<WhseData> before = Firm::defaultWarehouse;
        QCoro::waitFor(Firm::loadBillDefaultInfo());
        const std::optional<WhseData> kept = Firm::defaultWarehouse;
        QVERIFY(kept && !kept->name.value_or(QString()).isEmpty());
        Firm::defaultWarehouse.reset();
        ListForm f(screen, 0);
        MosraColumnPtr stock;
        for (const MosraColumnPtr &c : f.form->controller()->columns())
            if (c->field == QLatin1String("stock_qty"))
                stock = c;
        QVERIFY(stock);
        QTRY_COMPARE(stock->title, kept->name.value_or(QString()) + QStringLiteral("库存"));
        QVERIFY(f.view()->titleRect(*stock));
        Firm::defaultWarehouse = before;
    }

    void reloadsFromPageOne() {
        Screen screen;
        ListForm f(screen, 0);
        f.check(0, true);
        QCOMPARE(f.form->goodsModel().selectedCount, 1);
        // A search: page 1 with its text, the selection gone.
        auto *line = f.form->searchEditor()->editor()->field();
        line->setFocus();
        typeText(line, QStringLiteral("T恤"));
        QTRY_COMPARE(f.queryValue("q"), QString("T恤"));
        QCOMPARE(f.queryValue("page"), QString("1"));
        QCOMPARE(f.form->goodsModel().selectedCount, 0);
        // A class chosen in the panel.
        GoodsListClassPanel *panel = f.form->classPanel();
        QTRY_VERIFY(!panel->classList().isEmpty());
        const QString key = QString::number(panel->classList().first().id.get());
        panel->chooseClass(key);
        QTRY_COMPARE(f.queryValue("class_id"), key);
        const int sent = screen.count("GET", kGoodsList);
        panel->chooseClass(key); // the chosen one again: nothing
        QTest::qWait(20);
        QTRY_COMPARE(screen.count("GET", kGoodsList), sent);
        panel->clearClass();
        QTRY_COMPARE(f.queryValue("class_id"), QString("<none>"));
    }

    void columns_data() {
        QTest::addColumn<int>("mall");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("trade");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("catalogue") << 0 << false << 1 << QStringList{"barcode", "create_time", "comment"}
                                   << QStringList{"on_shelves", "shelves_time", "moq", "batch_state"} << QStringList{};
        QTest::newRow("mall") << 1 << false << 1 << QStringList{"on_shelves", "shelves_time", "moq"}
                              << QStringList{"barcode", "create_time", "comment"} << QStringList{};
        QTest::newRow("batch, other trade") << 0 << true << 1 << QStringList{"batch_state", "exp_state", "exp_days"}
                                            << QStringList{} << QStringList{"batch_state", "exp_state", "exp_days"};
        QTest::newRow("batch, food trade") << 0 << true << 4 << QStringList{"batch_state", "exp_state", "exp_days"}
                                           << QStringList{} << QStringList{};
    }
    void columns() {
        QFETCH(int, mall);
        QFETCH(bool, batch);
        QFETCH(int, trade);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, hidden);
        Shop shop;
        Firm::config->openBatch = batch;
        Firm::data.tradeId = trade;
        const FormGridColumns cols = GoodsListForm::buildColumns(mall);
        const QStringList names = fields(cols);
        for (const QString &p : present)
            QVERIFY2(names.contains(p), qPrintable(p));
        for (const QString &a : absent)
            QVERIFY2(!names.contains(a), qPrintable(a));
        for (const auto &c : *cols)
            QCOMPARE(c->hide, hidden.contains(c->field));
        // One column per price level, in the firm's order, after the fixed ones.
        for (const PriceLevelData &level : Firm::priceLevelList)
            QVERIFY(names.contains("lvl_" + QString::number(level.id.get())));
        QCOMPARE(names.mid(0, 5), (QStringList{"photo", "code", "name", "unit_name", "class_name"}));
    }

    void routes() {
        Shop shop;
        const RouteTable &table = FormRouteList::pageRoutes();
        std::unique_ptr<QWidget> mall(table.value("/GoodsListForm")(ordered_json{{"mall", 1}}));
        auto *form = qobject_cast<GoodsListForm *>(mall.get());
        QVERIFY(form);
        QCOMPARE(form->mallMode(), 1);
        std::unique_ptr<QWidget> tree(table.value("/GoodsClassListForm")(std::nullopt));
        auto *classes = qobject_cast<GoodsClassListForm *>(tree.get());
        QVERIFY(classes);
        classes->show();
        form->show();
        QTRY_VERIFY(!form->classPanel()->classList().isEmpty());
        QTRY_VERIFY(!classes->controller()->rows().isEmpty() && !form->controller()->rows().isEmpty());
    }

    void levelCellsAndMenus() {
        Shop shop;
        QVERIFY(Firm::priceLevelList.size() >= 2);
        const int first = Firm::priceLevelList.at(0).id.get();
        const int second = Firm::priceLevelList.at(1).id.get();
        GoodsListData g;
        g.id = 5;
        g.price = QList<GoodsListDataPrice>{{.price = 12.5, .priceId = first}};
        const FormRecord row = GoodsListForm::rowOf(g);
        QCOMPARE(row["lvl_" + std::to_string(first)].get<double>(), 12.5);
        QCOMPARE(row["lvl_" + std::to_string(second)].get<double>(), 0.0); // shown empty
        GoodsListData bare;
        bare.id = 6;
        QVERIFY(!GoodsListForm::rowOf(bare).contains("lvl_" + std::to_string(first)));
        // The level column shows a zero as nothing.
        const FormGridColumns cols = GoodsListForm::buildColumns(0);
        for (const auto &c : *cols)
            if (c->field == "lvl_" + QString::number(second)) {
                MosraCell zero(0.0), some(3.0);
                QCOMPARE(c->formattedValueForDisplay(&zero), QString());
                QVERIFY(!c->formattedValueForDisplay(&some).isEmpty());
            }
        GoodsListForm catalogue(0), mall(1);
        // their class loads end before the sandbox does
        QTRY_VERIFY(!catalogue.classPanel()->classList().isEmpty() && !mall.classPanel()->classList().isEmpty());
        QCOMPARE(catalogue.menuTitles(), (QStringList{"打印标签", "库存详情", "价格跟踪", "复制新增", "批量修改", "批量删除", "清空选择"}));
        QCOMPARE(mall.menuTitles(), (QStringList{"库存详情", "复制新增", "清空选择", "批量下架", "批量上架"}));
    }

    void selectionAndBatchTitles() {
        Screen screen;
        ListForm f(screen, 0);
        f.check(0, true);
        QCOMPARE(f.form->batchTitle(), "你选择了 ┋" + f.nameAt(0) + "┋ 进行批量修改...");
        f.check(1, true);
        f.check(2, true);
        QCOMPARE(f.form->batchTitle(), "你选择了 ┋" + f.nameAt(0) + "┋ 等 ┋3┋ 款货品进行批量修改...");
        f.checkAll(true);
        QTRY_VERIFY(f.form->goodsModel().selectedCount > 100);
        QCOMPARE(f.form->batchTitle(), QString("你选择了满足筛选条件的 ┋所有┋ 货品进行批量修改..."));
        // Unchecking one row leaves select-all, the others keep their marks.
        f.check(1, false);
        QVERIFY(!f.form->goodsModel().allSelected);
        QCOMPARE(f.form->goodsModel().selectedCount, 99);
        QVERIFY(!f.form->goodsModel().loadedGoods.at(1).selected);
        // A bulk page that changed something reloads.
        int opened = 0;
        f.form->openBatchPage = [&opened](GoodsListForm::BatchItem) -> QCoro::Task<bool> {
            ++opened;
            co_return true;
        };
        const int loads = screen.count("GET", kGoodsList);
        auto editing = f.form->batchEdit();
        QTRY_VERIFY(ModalRoute::top());
        QTest::qWait(40);
        auto *entry = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("价格"));
        QVERIFY(entry);
        drive::click(entry);
        QTRY_COMPARE(opened, 1);
        QTRY_COMPARE(screen.count("GET", kGoodsList), loads + 1);
        // Nothing checked: the toast and no sheet.
        f.form->clearSelection();
        QCOMPARE(f.form->goodsModel().selectedCount, 0);
        auto again = f.form->batchEdit();
        QVERIFY(screen.toasts.texts().contains("请在左边方框列先勾选货品再批量处理"));
    }

    void deleting() {
        Screen screen;
        ListForm f(screen, 0);
        const int id = f.idAt(0);
        const QString name = f.nameAt(0);
        auto one = f.form->deleteOne(f.rows().at(0));
        QTRY_COMPARE(confirmText().contains("确认删除货品【" + name + "】"), true);
        answer("确定");
        QTRY_VERIFY(!screen.store().find(id));
        QTRY_VERIFY(f.idAt(0) != id);
        // Select-all deletes every matching goods, asked with their number.
        auto *line = f.form->searchEditor()->editor()->field();
        line->setFocus();
        typeText(line, QStringLiteral("T恤"));
        QTRY_COMPARE(f.queryValue("q"), QString("T恤"));
        f.settle();
        f.checkAll(true);
        QTRY_VERIFY(f.form->goodsModel().selectedCount > 0);
        const int count = f.form->goodsModel().selectedCount;
        const size_t before = screen.store().all().size();
        auto bulk = f.form->batchDelete();
        QTRY_COMPARE(confirmText().contains("确认删除" + QString::number(count) + "个货品吗?"), true);
        answer("确定");
        QTRY_COMPARE(screen.store().all().size(), before - size_t(count));
        QCOMPARE(screen.lastBody("DELETE", kGoodsList)["id_list"].size(), size_t(count));
    }

    void cardAndEditor() {
        Screen screen;
        UiRecorder ui;
        ui.answer = true;
        ListForm f(screen, 0);
        const int rows = int(f.rows().size());
        const int first = f.idAt(0), second = f.idAt(1), third = f.idAt(2);
        // "改": the saved goods rewrites its row.
        auto editing = f.form->editGoods(f.rows().at(0));
        auto *edit = waitPage<GoodsEditPage>();
        QVERIFY(edit);
        QTRY_VERIFY(edit->loaded());
        typeInto(edit, "name", "改过的名字");
        altS(edit);
        QTRY_COMPARE(f.nameAt(0), QString("改过的名字"));
        QCOMPARE(f.idAt(0), first);
        // The card deletes its goods: only that row goes.
        auto carding = f.form->openCard(f.rows().at(1));
        auto *card = waitPage<GoodsInfoPage>();
        QVERIFY(card);
        QCOMPARE(card->goodsId(), second);
        QTRY_VERIFY(card->loaded());
        auto deleting = card->deleteGoods();
        answer("确定");
        QTRY_COMPARE(int(f.rows().size()), rows - 1);
        QCOMPARE(f.idAt(0), first);
        QCOMPARE(f.idAt(1), third);
        QVERIFY(!screen.store().find(second));
        QVERIFY(!f.form->goodsModel().positionOf(second));
        // A copy made from the card comes first.
        auto again = f.form->openCard(f.rows().at(1));
        card = waitPage<GoodsInfoPage>();
        QVERIFY(card);
        QTRY_VERIFY(card->loaded());
        auto copying = card->copyGoods();
        auto *copy = waitPage<GoodsEditPage>();
        QVERIFY(copy);
        QTRY_VERIFY(copy->loaded());
        typeInto(copy, "code", "COPY-9");
        typeInto(copy, "barcode", "");
        altS(copy);
        QTRY_COMPARE(int(f.rows().size()), rows);
        QTRY_COMPARE(f.rows().at(0)->cell("code")->value().toString(), QString("COPY-9"));
        QCOMPARE(f.idAt(2), third);
    }

    // The row menu's 库存详情 opens the stock of that goods in the default
    // warehouse as a tab; a goods without stock there only says so.
    void rowMenuOpensTheStockDetail() {
        Screen screen;
        (void)FormRoutes::inst();
        Firm::moduleList.clear();
        Firm::moduleList.insert(401, ModuleData::fromJson(ordered_json{{"id", 401}, {"name", "库存查询"},
                                                                        {"form_names", "StockQueryForm,StockQueryInfoForm"},
                                                                        {"power", true}, {"named_routes", true}}));
        std::unique_ptr<FormTabHost> tabs(new FormTabHost(new QLabel(QStringLiteral("首页"))));
        tabs->resize(800, 600);
        tabs->show();
        ListForm f(screen, 0);
        // the first goods listed holds nothing in the default warehouse
        SandboxWorld &world = SandboxWorld::of(screen.server());
        const int whse = Firm::config->defaultWhseId.get();
        for (const SandboxStock::Sku &s : world.stock().skus(whse, f.idAt(0)))
            world.stock().add(s.key, -s.qty);
        QCoro::waitFor(f.form->controller()->buildGridData(true));
        f.settle();
        MosraGridStateManager &sm = *f.view()->stateManager();
        int name = -1;
        for (int c = 0; c < 64 && name < 0; ++c)
            if (auto col = sm.columnAtPosition(c); col && col->field == "name")
                name = c;
        QVERIFY(name >= 0);
        // a row in stock and one without, among those in sight
        int stocked = -1, empty = -1;
        for (int i = 0; i < f.rows().size(); ++i) {
            const auto rect = f.view()->cellRect(name, i);
            if (!rect || !f.view()->rect().contains(rect->center().toPoint()))
                continue;
            const MosraCell *qty = f.rows().at(i)->cell("stock_qty");
            int &slot = qty && !qty->value().isNull() && qty->value().toDouble() != 0 ? stocked : empty;
            if (slot < 0)
                slot = i;
        }
        QVERIFY(stocked >= 0 && empty >= 0);
        const auto pressStock = [&](int row) {
            QTest::mouseClick(f.view(), Qt::RightButton, {}, f.view()->cellRect(name, row)->center().toPoint());
            f.settle();
            QTRY_VERIFY(f.form->controller()->menuSheet()->isShown());
            QWidget *card = f.form->controller()->menuSheet()->card();
            QVERIFY(card);
            auto *entry = card->findChild<ExIconButton *>(QStringLiteral("库存详情"));
            QVERIFY(entry);
            drive::press(entry);
            f.settle();
        };
        pressStock(empty);
        QTRY_VERIFY(screen.toasts.texts().contains("当前货品在默认仓库没有库存"));
        QCOMPARE(tabs->count(), 1);

        pressStock(stocked);
        QTRY_COMPARE(tabs->count(), 2);
        auto *stock = qobject_cast<StockQueryInfoForm *>(tabs->page(tabs->currentIndex()));
        QVERIFY(stock);
        QCOMPARE(stock->goodsId(), f.idAt(stocked));
        QCOMPARE(stock->whseId(), whse);
        QCOMPARE(tabs->tabText(tabs->currentIndex()).trimmed(), QString("库存详情"));
    }

    // The row menu's 价格跟踪 opens price tracking on that goods as a tab,
    // asking for its tracked prices over every partner.
    void rowMenuOpensThePriceTracking() {
        Screen screen;
        (void)FormRoutes::inst();
        std::unique_ptr<FormTabHost> tabs(new FormTabHost(new QLabel(QStringLiteral("首页"))));
        tabs->resize(800, 600);
        tabs->show();
        ListForm f(screen, 0);
        Firm::moduleList.insert(950, ModuleData::fromJson(ordered_json{{"id", 950}, {"name", "价格跟踪"},
                                                                        {"form_names", "PriceTrackForm"},
                                                                        {"power", true}, {"named_routes", true}}));
        MosraGridStateManager &sm = *f.view()->stateManager();
        int name = -1;
        for (int c = 0; c < 64 && name < 0; ++c)
            if (auto col = sm.columnAtPosition(c); col && col->field == "name")
                name = c;
        QVERIFY(name >= 0);
        const int row = 1;
        const auto rect = f.view()->cellRect(name, row);
        QVERIFY(rect && f.view()->rect().contains(rect->center().toPoint()));
        screen.server().clearRequests();
        QTest::mouseClick(f.view(), Qt::RightButton, {}, rect->center().toPoint());
        f.settle();
        QTRY_VERIFY(f.form->controller()->menuSheet()->isShown());
        auto *entry = f.form->controller()->menuSheet()->card()->findChild<ExIconButton *>(QStringLiteral("价格跟踪"));
        QVERIFY(entry);
        drive::press(entry);
        QTRY_VERIFY2(tabs->count() == 2, qPrintable(screen.toasts.texts().join(u',')));
        auto *track = qobject_cast<PriceTrackForm *>(tabs->page(tabs->currentIndex()));
        QVERIFY(track);
        QCOMPARE(tabs->tabText(tabs->currentIndex()).trimmed(), QString("价格跟踪"));
        QVERIFY(!track->showsGoodsList());
        QTRY_VERIFY(track->goods().has_value());
        QCOMPARE(track->goods()->id, std::optional<int>(f.idAt(row)));
        QTRY_VERIFY(!screen.sent("GET", "report/price_track/detail").isEmpty());
        QCOMPARE(screen.sent("GET", "report/price_track/detail").first().queryValue("goods_id"),
                 QString::number(f.idAt(row)));
    }

    // The row menu's 打印标签 loads the goods and its attributes and opens the
    // label form with one label per spec, colour and size.
    void rowMenuPrintsLabels() {
        Screen screen;
        (void)FormRoutes::inst();
        SpUtil::remove(QStringLiteral("LabelTemplateId"));
        ListForm f(screen, 0);
        auto *line = f.form->searchEditor()->editor()->field();
        line->setFocus();
        typeText(line, QStringLiteral("T2401"));
        QTRY_COMPARE(f.queryValue("q"), QString("T2401"));
        const auto listed = [&] {
            for (int i = 0; i < f.rows().size(); ++i)
                if (f.idAt(i) == 2051)
                    return true;
            return false;
        };
        QTRY_VERIFY(listed());
        f.settle();
        MosraGridStateManager &sm = *f.view()->stateManager();
        int name = -1;
        for (int c = 0; c < 64 && name < 0; ++c)
            if (auto col = sm.columnAtPosition(c); col && col->field == "name")
                name = c;
        int row = -1;
        for (int i = 0; i < f.rows().size() && row < 0; ++i)
            if (f.idAt(i) == 2051)
                row = i;
        QVERIFY(name >= 0 && row >= 0);
        const auto rect = f.view()->cellRect(name, row);
        QVERIFY(rect && f.view()->rect().contains(rect->center().toPoint()));
        screen.server().clearRequests();
        QTest::mouseClick(f.view(), Qt::RightButton, {}, rect->center().toPoint());
        f.settle();
        QTRY_VERIFY(f.form->controller()->menuSheet()->isShown());
        auto *entry = f.form->controller()->menuSheet()->card()->findChild<ExIconButton *>(QStringLiteral("打印标签"));
        QVERIFY(entry);
        drive::press(entry);
        PrintLabelForm *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = topPage<PrintLabelForm>()) && form->pdfBytes() && !form->isBusy(), kelvo::test::kPatienceMs);
        QCOMPARE(screen.sent("GET", "base/goods/info").size(), 1);
        QCOMPARE(screen.sent("GET", "base/goods/info").first().queryValue("id"), QString("2051"));
        QCOMPARE(screen.sent("POST", "bill/goods/attr").first().queryValue("goods_id_list"), QString("2051"));
        const QList<LabelGoodsPtr> &labels = form->labels();
        QCOMPARE(labels.size(), 18);
        const auto variant = [](const LabelGoods &l) { return l.specName + "/" + l.colorName + "/" + l.sizeName; };
        QCOMPARE(variant(*labels.first()), QString("件/黑色/M"));
        QCOMPARE(variant(*labels.last()), QString("箱/藏青/XL"));
        QCOMPARE(labels.first()->price, 79.0);
        QCOMPARE(labels.last()->price, 1500.0);
        QVERIFY(drive::shows(form->countRow(), "共 ┋1┋ 款货品 ┋18┋ 张标签"));
    }

    void mallShelves() {
        Screen screen;
        ListForm f(screen, 1);
        f.check(0, true);
        f.check(1, true);
        const int a = f.idAt(0), b = f.idAt(1);
        auto off = f.form->batchOffShelves();
        QTRY_COMPARE(confirmText().contains("确认将选择的所有货品全部下架？"), true);
        answer("确定");
        QTRY_COMPARE(f.rows().at(0)->cell("on_shelves")->value().toBool(), false);
        QCOMPARE(f.rows().at(0)->cell("moq")->value().toDouble(), 0.0);
        QCOMPARE(screen.store().find(a)->value("on_shelves", true), false);
        QCOMPARE(screen.store().find(b)->value("on_shelves", true), false);
        QVERIFY(f.form->controller()->stateManager()->checkedRows().isEmpty());
        QCOMPARE(f.form->goodsModel().selectedCount, 0);
        // On the shelves through the shelves form, which sets the records.
        auto on = f.form->batchOnShelves();
        QVERIFY(screen.toasts.texts().contains("请先勾选需要上架的货品"));
        f.check(0, true);
        f.form->openShelvesForm = [&f](QList<GoodsListData>) -> QCoro::Task<bool> {
            const bool done = co_await f.form->goodsModel().batchEditShelves(true, {.moq = 3});
            co_return done;
        };
        auto on2 = f.form->batchOnShelves();
        QTRY_COMPARE(f.rows().at(0)->cell("on_shelves")->value().toBool(), true);
        QCOMPARE(f.rows().at(0)->cell("moq")->value().toDouble(), 3.0);
        QCOMPARE(screen.store().find(a)->value("on_shelves", false), true);
    }
};

class TestGoodsListClassPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Screen::useLook(false); }

    void widthKeptAndClamped() {
        Screen screen;
        SpUtil::remove(GoodsListClassPanel::kWidthKey);
        {
            GoodsListClassPanel panel;
            QCOMPARE(panel.classWidth(), 200.0);
            panel.dragBy(-1000, 1000);
            QCOMPARE(panel.classWidth(), 0.0);
            panel.dragBy(5000, 1000);
            QCOMPARE(panel.classWidth(), 600.0);
            panel.dragBy(10, 300); // narrower than the grid's share: no room at all
            QCOMPARE(panel.classWidth(), 0.0);
            panel.dragBy(250, 1000);
            panel.saveWidth();
        }
        GoodsListClassPanel again;
        QCOMPARE(again.classWidth(), 250.0);
        SpUtil::remove(GoodsListClassPanel::kWidthKey);
    }

    void editingTheTree() {
        Screen screen;
        SpUtil::remove(GoodsListClassPanel::kWidthKey);
        auto *panel = new GoodsListClassPanel(screen.host.win.get());
        panel->resize(220, 500);
        panel->show();
        QCoro::waitFor(panel->loadClassList());
        QVERIFY(panel->treeModel()->rowCount() > 0);
        // Collapse all, then expand all.
        panel->toggleAll();
        QVERIFY(panel->allCollapsed());
        panel->toggleAll();
        QVERIFY(!panel->allCollapsed());
        QVERIFY(panel->tree()->isExpanded(panel->treeModel()->index(0, 0)));

        const QString top = panel->treeModel()->item(0)->data(Qt::UserRole + 1).toString();
        // A sub-class goes last under its parent.
        auto adding = panel->addNewClass(top, true);
        enter("新子类", "新增");
        QTRY_VERIFY(panel->node(top)->rowCount() > 0
                    && panel->node(top)->child(panel->node(top)->rowCount() - 1)->text() == "新子类");
        const QStandardItem *made = panel->node(top)->child(panel->node(top)->rowCount() - 1);
        const QString madeKey = made->data(Qt::UserRole + 1).toString();
        // A sibling of a top-level class reloads the tree.
        const int loads = screen.count("GET", kClassList);
        auto sibling = panel->addNewClass(top, false);
        enter("新大类", "新增");
        QTRY_VERIFY(screen.count("GET", kClassList) > loads + 1);
        QTRY_VERIFY(!panel->treeModel()->findItems("新大类").isEmpty());

        // Rename: an empty name sends nothing; a refused one is not shown.
        auto renaming = panel->renameClass(madeKey);
        enter("", "okButton");
        QCOMPARE(screen.count("PUT", kClassList), 0);
        screen.refuseNext("PUT", kClassList, "名称不可用");
        auto refused = panel->renameClass(madeKey);
        enter("坏名字", "okButton");
        QTRY_COMPARE(screen.count("PUT", kClassList), 1);
        QTest::qWait(30);
        QTRY_COMPARE(panel->node(madeKey)->text(), QString("新子类"));
        auto renamed = panel->renameClass(madeKey);
        enter("好名字", "okButton");
        QTRY_COMPARE(panel->node(madeKey)->text(), QString("好名字"));

        // The chosen class deleted: the filter goes with it.
        QList<int> chosen;
        panel->onClassChosen = [&chosen](int id) { chosen.append(id); };
        panel->chooseClass(madeKey);
        auto deleting = panel->deleteClass(madeKey);
        QTRY_COMPARE(confirmText().contains("确认删除当前分类好名字？"), true);
        answer("确定");
        QTRY_VERIFY(!panel->node(madeKey));
        QCOMPARE(chosen, (QList<int>{madeKey.toInt(), 0}));
        QVERIFY(panel->classKey().isEmpty());
        delete panel;
    }

    void deletingAParentAsksTwice() {
        Screen screen;
        auto *panel = new GoodsListClassPanel(screen.host.win.get());
        QCoro::waitFor(panel->loadClassList());
        const QString top = panel->treeModel()->item(0)->data(Qt::UserRole + 1).toString();
        QVERIFY(panel->node(top)->rowCount() > 0);
        auto deleting = panel->deleteClass(top);
        QTRY_COMPARE(confirmText().contains("分类含有下级分类，是否一并删除？"), true);
        answer("确定");
        QTRY_COMPARE(confirmText().contains("确认删除当前分类"), true);
        answer("确定");
        // The catalogue's goods use it: the service refuses and says why.
        QTRY_COMPARE(confirmText().contains("不能删除"), true);
        QVERIFY(panel->node(top));
        delete panel;
    }
};

class TestGoodsClassListForm : public QObject {
    Q_OBJECT

    struct Form {
        GoodsClassListForm *form;
        explicit Form(Screen &screen) {
            SpUtil::remove(QStringLiteral("goods_class_list_form"));
            form = new GoodsClassListForm(screen.host.win.get());
            form->resize(screen.host->size());
            form->show();
            [&] { QTRY_VERIFY(!form->controller()->rows().isEmpty()); }();
        }
        ~Form() { delete form; }
        QStringList names() const {
            QStringList out;
            for (const auto &r : form->controller()->rows()) {
                const GoodsClassData c = GoodsClassListForm::classOf(*r);
                out.append(c.space + c.name);
            }
            return out;
        }
        int at(const QString &name) const {
            const auto rows = form->controller()->rows();
            for (int i = 0; i < rows.size(); ++i)
                if (GoodsClassListForm::classOf(*rows.at(i)).name == name)
                    return i;
            return -1;
        }
    };

private Q_SLOTS:
    void init() { Screen::useLook(false); }

    void branches() {
        Screen screen;
        Form f(screen);
        const QStringList tops = f.names();
        QCOMPARE(screen.lastQuery("GET", kClassList), (Query{{"par_id", "0"}}));
        // Open the first class and one of its sub-classes; closing the first removes both levels.
        QCoro::waitFor(f.form->toggle(0));
        QVERIFY(f.names().size() > tops.size());
        QVERIFY(f.names().at(1).startsWith(GoodsClassListForm::kIndent));
        int sub = -1;
        for (int i = 1; i < f.names().size(); ++i)
            if (GoodsClassListForm::classOf(*f.form->controller()->rows().at(i)).sonCount > 0) {
                sub = i;
                break;
            }
        QVERIFY(sub > 0);
        QCoro::waitFor(f.form->toggle(sub));
        QVERIFY(f.names().at(sub + 1).startsWith(GoodsClassListForm::kIndent + GoodsClassListForm::kIndent));
        QCoro::waitFor(f.form->toggle(0));
        QCOMPARE(f.names(), tops);
        QVERIFY(!GoodsClassListForm::classOf(*f.form->controller()->rows().at(0)).expand);
    }

    // A tap on a class's marker opens and closes its branch; a tap on its name
    // beside the marker, or on a class without sub-classes, does not.
    void markerTapTogglesTheBranch() {
        Screen screen;
        Form f(screen);
        const QStringList tops = f.names();
        MosraGrid *view = f.form->grid()->grid();
        int namePos = -1;
        for (int i = 0; i < 32 && namePos < 0; ++i)
            if (auto c = view->stateManager()->columnAtPosition(i); c && c->field == "name")
                namePos = i;
        QVERIFY(namePos >= 0);
        const auto tapAt = [&](int row, double dx) {
            QTest::qWait(350); // apart from the tap before: not a double click
            const QRectF cell = *view->cellRect(namePos, row);
            drive::click(view, Qt::LeftButton, {}, QPointF(cell.left() + dx, cell.center().y()).toPoint());
        };
        QVERIFY(GoodsClassListForm::classOf(*f.form->controller()->rows().at(0)).sonCount > 0);
        tapAt(0, 6 + 12); // the marker's centre, after no indent
        QTRY_VERIFY(f.names().size() > tops.size());
        QVERIFY(GoodsClassListForm::classOf(*f.form->controller()->rows().at(0)).expand);
        const int opened = int(f.names().size());
        tapAt(0, 80); // the name itself
        QTest::qWait(100);
        QCOMPARE(f.names().size(), opened);
        tapAt(0, 6 + 12);
        QTRY_COMPARE(f.names(), tops);
        QVERIFY(!GoodsClassListForm::classOf(*f.form->controller()->rows().at(0)).expand);
    }

    void inserting() {
        Screen screen;
        Form f(screen);
        const QString first = GoodsClassListForm::classOf(*f.form->controller()->rows().at(0)).name;
        // Two siblings typed in one dialog land in reverse order below the anchor.
        auto adding = f.form->insert(0, false);
        QTRY_VERIFY(ModalRoute::top());
        QTest::qWait(30);
        auto *field = ModalRoute::top()->findChild<QLineEdit *>();
        field->setFocus();
        typeText(field, "甲类");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(f.at("甲类"), 1);
        typeText(field, "乙类");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(f.at("乙类"), 1);
        QCOMPARE(f.at("甲类"), 2);
        ModalRoute::top()->close();
        QTest::qWait(50);
        // A sibling of the branch's last class whose sub-classes show lands above them.
        const int last = int(f.form->controller()->rows().size()) - 1;
        QVERIFY(GoodsClassListForm::classOf(*f.form->controller()->rows().at(last)).sonCount > 0);
        QCoro::waitFor(f.form->toggle(last));
        QVERIFY(f.form->controller()->rows().size() > last + 1);
        auto beside = f.form->insert(last, false);
        enter("丙类", "新增");
        QTRY_COMPARE(f.at("丙类"), last + 1);
        // One with a next sibling goes after its open branch, before that sibling.
        QCoro::waitFor(f.form->toggle(0));
        const int next = f.at("乙类");
        auto after = f.form->insert(0, false);
        enter("丁类", "新增");
        QTRY_COMPARE(f.at("丁类"), next);
        // A child under a collapsed class opens it with the service's list.
        const int yi = f.at("乙类");
        auto child = f.form->insert(yi, true);
        enter("乙类子", "新增");
        QTRY_COMPARE(f.at("乙类子"), yi + 1);
        QVERIFY(GoodsClassListForm::classOf(*f.form->controller()->rows().at(yi)).expand);
        QCOMPARE(GoodsClassListForm::classOf(*f.form->controller()->rows().at(yi)).sonCount, 1);
        Q_UNUSED(first);
    }

    void renameDeleteAndTop() {
        Screen screen;
        Form f(screen);
        auto adding = f.form->insert(0, false);
        enter("临时类", "新增");
        QTRY_COMPARE(f.at("临时类"), 1);
        // An empty name is ignored.
        auto blank = f.form->rename(1);
        enter("", "okButton");
        QCOMPARE(screen.count("PUT", kClassList), 0);
        auto renaming = f.form->rename(1);
        enter("临时二类", "okButton");
        QTRY_COMPARE(f.at("临时二类"), 1);
        // Moving to the top reloads with the class first.
        auto moving = f.form->top(1);
        QTRY_COMPARE(f.at("临时二类"), 0);
        // Delete asks once for a class without sub-classes; then the grid reloads without it.
        auto deleting = f.form->remove(0);
        QTRY_COMPARE(confirmText().contains("确认删除当前分类【临时二类】？"), true);
        answer("确定");
        QTRY_COMPARE(f.at("临时二类"), -1);
    }
};

class TestGoodsListShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shots_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void shots() {
        QFETCH(bool, dark);
        Screen screen;
        Screen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        const QString dir = QStringLiteral("/tmp/shots/goodslist");
        QDir().mkpath(dir);
        for (int mall : {0, 1}) {
            ListForm f(screen, mall);
            f.form->resize(1400, 820);
            QTRY_VERIFY(f.form->classPanel()->treeModel()->rowCount() > 0);
            const QStandardItem *tee = f.form->classPanel()->treeModel()->item(0)->child(0);
            f.form->classPanel()->chooseClass(tee->data(Qt::UserRole + 1).toString());
            QTRY_COMPARE(f.queryValue("class_id"), tee->data(Qt::UserRole + 1).toString());
            QTRY_VERIFY(!f.rows().isEmpty());
            f.form->classPanel()->toggleAll();
            f.form->classPanel()->toggleAll();
            f.settle();
            QTest::qWait(300);
            QVERIFY(f.form->grab().save(dir + (mall ? "/mall_goods_" : "/goods_list_") + look + ".png"));
        }
        GoodsClassListForm *form = new GoodsClassListForm(screen.host.win.get());
        form->resize(1000, 700);
        form->show();
        QTRY_VERIFY(!form->controller()->rows().isEmpty());
        QCoro::waitFor(form->toggle(0));
        form->grid()->grid()->flushChanges();
        QTest::qWait(200);
        QVERIFY(form->grab().save(dir + "/goods_class_" + look + ".png"));
        delete form;
        Screen::useLook(false);
    }
};

KELVO_TEST_CLASS(TestGoodsListForm);
KELVO_TEST_CLASS(TestGoodsListClassPanel);
KELVO_TEST_CLASS(TestGoodsClassListForm);
KELVO_TEST_CLASS(TestGoodsListShots);
#include "tst_goods_list_form.moc"

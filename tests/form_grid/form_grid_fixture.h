#pragma once

#include "network/dio_utils.h"
#include "network/net_fixture.h"
#include "support/drive.h"
#include "support/toast_recorder.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "grid_engine/grid_fixture.h"
#include "sandbox_world.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace formgrid {

using Json = nlohmann::ordered_json;

// Loads pages of the sandbox's goods list of one class, as a goods list form does.
inline FormGridLoader goodsLoader(int classId) {
    return [classId](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
        QList<FormRecord> out;
        RequestArgs<Json> args{
            .method = Method::GET,
            .url = QStringLiteral("base/goods/page"),
            .getParam = QueryParams{{QStringLiteral("class_id"), classId},
                                    {QStringLiteral("page"), page},
                                    {QStringLiteral("pageSize"), pageSize}},
            .onSuccess =
                [&out](std::optional<Json> data, int) {
                    // the whole reply comes back; the records are its "data"
                    if (data && data->contains("data") && (*data)["data"].is_array())
                        for (const Json &r : (*data)["data"])
                            out.append(r);
                },
        };
        co_await DioUtils::instance().requestNetwork<Json>(std::move(args));
        co_return out;
    };
}

// The same pages as the replies hold them (a long list's road).
inline FormGridReplyLoader goodsReplyLoader(int classId) {
    return [classId](int page, int pageSize) -> QCoro::Task<ReplyList> {
        FetchArgs args{.url = QStringLiteral("base/goods/page"),
                       .getParam = QueryParams{{QStringLiteral("class_id"), classId},
                                               {QStringLiteral("page"), page},
                                               {QStringLiteral("pageSize"), pageSize}}};
        Fetched<ReplyList> r = co_await DioUtils::instance().fetch<ReplyList>(std::move(args));
        co_return r.data.value_or(ReplyList());
    };
}

// The goods list columns: code, name, price (masked as "***" without the cost right), qty.
inline FormGridColumns goodsColumns(bool maskPrice = false) {
    auto list = std::make_shared<QList<MosraColumnPtr>>();
    list->append(MosraColumn::make({.title = "编号", .field = "code", .width = 100}));
    list->append(MosraColumn::make({.title = "名称", .field = "name", .width = 140}));
    auto price = MosraColumn::make({.title = "单价", .field = "price",
                                    .type = MosraColumnType::decimal({.decimalPoint = 2}), .width = 90});
    if (maskPrice) { // without the cost right the column shows "***" in place of every price
        price->type = MosraColumnType::text();
        price->formatter = [](const MosraCell &) { return QVariant(QStringLiteral("***")); };
    }
    list->append(price);
    list->append(MosraColumn::make({.title = "库存", .field = "qty", .type = MosraColumnType::integer(), .width = 80}));
    return list;
}

struct Spec {
    int classId = 1;
    int pageSize = 50;
    QList<ActionColumn> actions{ActionColumn::number, ActionColumn::modify, ActionColumn::del};
    MosraGridMode mode = MosraGridMode::select;
    QString key = QStringLiteral("goods_list_form");
    bool maskPrice = false;
    QList<MosraColumnGroupPtr> groups{};
    FormGridColumns columns{};
    FormGridRowMenuBuilder rowMenu{};
    bool fromReplies = false; // pages through goodsReplyLoader
};

// The classes the tests page through: 上装 held to 120 goods (two full pages
// of 50 and a short one), 下装 to exactly 100 (two full pages, then an empty one).
constexpr int kTopsClass = 1, kTopsCount = 120;
constexpr int kBottomsClass = 2, kBottomsCount = 100;

// A signed-in user and a shown form holding one form grid over the sandbox.
struct Sandbox {
    TestSandbox sb;
    ToastRecorder toasts;
    Sandbox() {
        ENV::isDesktopApp = true;
        gridtest::useDecimals(2, 2, 2, false);
        nettest::signIn(sb);
        SpUtil::remove(QStringLiteral("goods_list_form")); // no layout left by an earlier case
        keepGoods(kTopsClass, kTopsCount);
        keepGoods(kBottomsClass, kBottomsCount);
    }
    // The firm of this sandbox holds exactly `count` goods in the class: its
    // first ones, and copies of the first with new ids and codes when it has fewer.
    void keepGoods(int classId, int count) {
        SandboxWorld &world = SandboxWorld::of(sb.server());
        auto goods = world.goodsOfClass(classId);
        QVERIFY(!goods.empty());
        const Json first = *goods.front(); // adding moves the catalogue
        for (int n = int(goods.size()); n < count; ++n) {
            Json copy = first;
            copy["id"] = world.goods().newId();
            copy["code"] = QStringLiteral("FX%1%2").arg(classId).arg(n, 4, 10, QChar(u'0')).toStdString();
            copy["name"] = copy["name"].get<std::string>() + QStringLiteral("%1号").arg(n).toStdString();
            world.goods().add(std::move(copy));
        }
        goods = world.goodsOfClass(classId);
        QList<int> extra;
        for (size_t i = size_t(count); i < goods.size(); ++i)
            extra.append(goods[i]->value("id", 0));
        for (const int id : extra)
            world.goods().remove(id);
    }
    // The rows base/goods/page gives of a class, every page, in order.
    QList<Json> rows(int classId) {
        const SandboxWorld &world = SandboxWorld::of(sb.server());
        QList<Json> out;
        for (const Json *g : world.goodsOfClass(classId))
            out.append(world.goodsPageRow(*g));
        return out;
    }
    QString codeAt(int classId, int index) { return QString::fromStdString(rows(classId).value(index).value("code", std::string())); }
    // How many of the class's first `count` goods have `word` in their name.
    int namedAmongFirst(int classId, int count, const QString &word) {
        int n = 0;
        for (const Json &r : rows(classId).mid(0, count))
            n += QString::fromStdString(r.value("name", std::string())).contains(word);
        return n;
    }
    int goodsRequests() {
        int n = 0;
        for (const auto &r : sb.server().requests())
            n += r.path == QStringLiteral("base/goods/page");
        return n;
    }
};

struct Form {
    explicit Form(Spec spec = {}) {
        columns = spec.columns ? spec.columns : goodsColumns(spec.maskPrice);
        window = std::make_unique<QWidget>();
        window->resize(1000, 600);
        DialogHost::setWindow(window.get());
        controller = new FormGridController(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new FormGrid({.columns = columns,
                             .columnGroups = spec.groups,
                             .mode = spec.mode,
                             .controller = controller,
                             .loadData = spec.fromReplies ? FormGridLoader() : goodsLoader(spec.classId),
                             .loadReply = spec.fromReplies ? goodsReplyLoader(spec.classId) : FormGridReplyLoader(),
                             .pageSize = spec.pageSize,
                             .actions = spec.actions,
                             .saveConfigKey = spec.key,
                             .rowMenuBuilder = spec.rowMenu,
                             .onLoaded = [this](const MosraGridOnLoadedEvent &) { ++loaded; },
                             .onCellTap = [this](const MosraGridOnCellTapEvent &e) { taps.append(e.rowIdx); },
                             .onRowDoubleTap =
                                 [this](const MosraRowPtr &row, int idx, const MosraColumnPtr &) {
                                     doubleTaps.append({row, idx});
                                 },
                             .onModify = [this](const MosraRowPtr &row, int idx) { modifies.append({row, idx}); },
                             .onDelete = [this](const MosraRowPtr &row) { deletes.append(row); }},
                            window.get());
        layout->addWidget(grid);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), kelvo::test::kPatienceMs))
            qWarning("form not exposed");
        settle();
    }
    ~Form() {
        ModalRoute *top = nullptr;
        while ((top = ModalRoute::top()))
            top->close();
        DialogHost::setWindow(nullptr);
    }
    MosraGrid *view() const { return grid->grid(); }
    MosraGridStateManager &sm() const { return *view()->stateManager(); }
    void settle() const {
        for (int i = 0; i < 4; ++i) {
            view()->flushChanges();
            QTest::qWait(2);
        }
    }
    int rowCount() const { return int(controller->rows().size()); }
    bool waitRows(int n) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kelvo::test::kPatienceMs) {
            if (rowCount() == n && !controller->isLoading())
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    bool waitIdle() const {
        QTest::qWaitFor([this] { return !controller->isLoading(); }, kelvo::test::kPatienceMs);
        settle();
        return !controller->isLoading();
    }
    int pos(const QString &field) const {
        for (int i = 0; i < 64; ++i)
            if (auto c = sm().columnAtPosition(i); c && c->field == field)
                return i;
        return -1;
    }
    MosraColumnPtr column(const QString &field) const {
        for (const auto &c : *columns)
            if (c->field == field)
                return c;
        return nullptr;
    }
    QPoint cellCenter(const QString &field, int row) const {
        return view()->cellRect(pos(field), row)->center().toPoint();
    }
    void click(const QString &field, int row, Qt::MouseButton b = Qt::LeftButton) const {
        drive::click(view(), b, {}, cellCenter(field, row));
        settle();
    }
    // Scrolls the body to its end, as dragging the scrollbar down does.
    void scrollToEnd() const {
        // The extent of rows just added is known once the view has laid them out, as its next paint would.
        view()->flushChanges();
        sm().scroll()->vertical->jumpTo(sm().scroll()->maxScrollVertical());
        settle();
    }

    FormGridColumns columns;
    std::unique_ptr<QWidget> window;
    FormGridController *controller = nullptr;
    FormGrid *grid = nullptr;
    int loaded = 0;
    QList<int> taps;
    QList<std::pair<MosraRowPtr, int>> doubleTaps, modifies;
    QList<MosraRowPtr> deletes;
};

inline QString text(const MosraRowPtr &row, const QString &field) {
    const MosraCell *c = row->cell(field);
    return c ? c->value().toString() : QString();
}

} // namespace formgrid

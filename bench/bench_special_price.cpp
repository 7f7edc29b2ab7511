// The special-price editor at the selection limit: 1,000 goods of two specs in
// 50 replies of 20, each decoded, its rows and inputs made and taken into the
// page's own list, which builds the cards in sight, until the first paint; the
// same with every card built and laid out; then every input typed, one goods removed, and the saved prices and the
// body written. The peer lays out a QTableView over a QStandardItemModel of the
// same 2,000 price cells.
#include "network/base_entity.h"
#include "pages/mall/promote/special_info_page.h"
#include "util/firm.h"
#include "widgets/editor/text_editor.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;
constexpr int kGoods = 1000;
constexpr int kPage = 20;

QList<qint64> goodsIds() {
    QList<qint64> out;
    for (int i = 0; i < kGoods; ++i)
        out << 3000 + i;
    return out;
}

// The service's reply to one page of ids, in another order than asked.
QByteArray replyBytes(const QList<qint64> &ids) {
    Json data = Json::array();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        const qint64 id = *it;
        data.push_back({{"code", "T24" + std::to_string(id)},
                        {"def_price", 79.0},
                        {"default_spec_id", id * 10 + 1},
                        {"id", id},
                        {"name", "男士纯棉圆领T恤" + std::to_string(id)},
                        {"photo", ""},
                        {"price_list", Json::array({{{"price", 79.0}, {"spec_id", id * 10 + 1}, {"spec_name", "件"}},
                                                    {{"price", 1500.0}, {"spec_id", id * 10 + 2}, {"spec_name", "箱"}}})}});
    }
    return QByteArray::fromStdString(Json{{"data", data}, {"msg", "ok"}, {"retCode", 0}}.dump());
}

// The page's own row builder, as the list calls it.
class Page : public SpecialInfoPage {
public:
    Page() : SpecialInfoPage(std::nullopt) {}
    QWidget *row(const SpecialGoodsData &g) { return buildListItem(0, g); }
};

struct Replies {
    QList<QList<qint64>> slices;
    QList<QByteArray> bytes;
    Replies() {
        const QList<qint64> ids = goodsIds();
        for (int p = 0; p * kPage < kGoods; ++p) {
            slices << ids.mid(p * kPage, kPage);
            bytes << replyBytes(slices.last());
        }
    }
};

const Replies &replies() {
    static const Replies r;
    return r;
}

// One page from its bytes to the rows kept in the page, their inputs made.
QList<SpecialGoodsData> decodePage(Page &page, int p) {
    const Replies &r = replies();
    DecodedReply decoded = DecodedReply::decodeForRecords(r.bytes[p]);
    auto entity = BaseEntity<SpecialGoodsEntity>::generateOBJ(decoded);
    QList<SpecialGoodsData> rows = page.takePage(r.slices[p], entity && entity->data ? *entity->data : QList<SpecialGoodsData>{});
    page.dataList.append(rows);
    return rows;
}

// One page from its bytes to cards laid out in a box.
void takePage(Page &page, int p) {
    const QList<SpecialGoodsData> rows = decodePage(page, p);
    QWidget box;
    box.resize(480, kPage * 130);
    auto *l = new QVBoxLayout(&box);
    for (const SpecialGoodsData &g : rows)
        l->addWidget(page.row(g));
    l->activate();
    benchmark::DoNotOptimize(box.sizeHint());
}

// A page holding every goods, every input typed.
std::unique_ptr<Page> fullPage() {
    auto page = std::make_unique<Page>();
    for (int p = 0; p < replies().slices.size(); ++p)
        takePage(*page, p);
    int i = 0;
    for (const auto &[key, input] : page->priceInputs())
        input->setText(QString::number(10 + i++ % 90) + QStringLiteral(".90"));
    return page;
}

} // namespace

// What the user waits for: each reply taken into the shown page as its list
// hears of it, the events each reply's turn of the loop would send sent, and
// the page painted. The list builds only the cards in sight.
static void BM_FiftyPagesIntoList(benchmark::State &state) {
    QImage shot(480, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Page page;
        page.resize(shot.size());
        page.show();
        QCoreApplication::sendPostedEvents();
        for (int p = 0; p < replies().slices.size(); ++p) {
            decodePage(page, p);
            page.listProvider->count = page.rowCount();
            page.listProvider->refresh();
            QCoreApplication::sendPostedEvents();
        }
        page.render(&shot);
        const qsizetype built = page.rowViews().size();
        if (page.priceInputs().size() != 2 * kGoods || built == 0 || built >= kGoods)
            state.SkipWithError("cards not in sight");
        state.counters["cards"] = double(built);
    }
}
BENCHMARK(BM_FiftyPagesIntoList)->Unit(benchmark::kMillisecond);

// Each iteration: the 50 pages, one after the other, every card built (the per-page figure is the time / 50).
static void BM_FiftyPagesToCards(benchmark::State &state) {
    for (auto _ : state) {
        Page page;
        for (int p = 0; p < replies().slices.size(); ++p)
            takePage(page, p);
        if (page.priceInputs().size() != 2 * kGoods)
            state.SkipWithError("inputs lost");
    }
    state.counters["pages"] = double(replies().slices.size());
}
BENCHMARK(BM_FiftyPagesToCards)->Unit(benchmark::kMillisecond);

static void BM_OnePageToCards(benchmark::State &state) {
    Page page;
    int p = 0;
    for (auto _ : state) {
        takePage(page, p);
        p = (p + 1) % int(replies().slices.size());
    }
}
BENCHMARK(BM_OnePageToCards)->Unit(benchmark::kMillisecond);

static void BM_RemoveOneGoods(benchmark::State &state) {
    auto page = fullPage();
    qint64 next = 3000;
    for (auto _ : state) {
        page->removeGoods(next++);
        if (next >= 3000 + kGoods)
            state.SkipWithError("out of goods");
    }
}
BENCHMARK(BM_RemoveOneGoods)->Unit(benchmark::kMicrosecond)->Iterations(200);

static void BM_PricesAndBody(benchmark::State &state) {
    auto page = fullPage();
    for (auto _ : state) {
        SpecialInfoPage::PriceWalk walk = page->walkPrices();
        if (walk.missing || walk.goodsList.size() != size_t(2 * kGoods))
            state.SkipWithError("prices lost");
        const Json body = page->saveBody(std::move(walk.goodsList));
        benchmark::DoNotOptimize(body.dump());
    }
}
BENCHMARK(BM_PricesAndBody)->Unit(benchmark::kMillisecond);

// The peer: the same 2,000 price cells in a table, filled and laid out.
static void BM_PeerTableView(benchmark::State &state) {
    for (auto _ : state) {
        QStandardItemModel model(kGoods, 3);
        for (int r = 0; r < kGoods; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("T24%1男士纯棉圆领T恤%1").arg(3000 + r)));
            model.setItem(r, 1, new QStandardItem(QStringLiteral("%1.90").arg(10 + r % 90)));
            model.setItem(r, 2, new QStandardItem(QStringLiteral("%1.90").arg(10 + (r + 1) % 90)));
        }
        QTableView view;
        view.resize(480, 700);
        view.setModel(&model);
        view.resizeRowsToContents();
        view.horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
        benchmark::DoNotOptimize(view.sizeHint());
    }
}
BENCHMARK(BM_PeerTableView)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FirmDataConfig c;
    c.decimalPrice = 2;
    c.decimalTotal = 2;
    c.decimalQty = 2;
    c.decimalDiscount = 2;
    c.decimalEndZero = false;
    Firm::config = c;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

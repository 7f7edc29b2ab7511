// The promotion goods page: 1,000 picked ids (half of them repeats) put in front
// of a list of 999, beside plainly joining the two lists; and a page of 20 rows
// from the reply's bytes to rows laid out and painted, beside 20 plain labels of
// the same texts painted in the same box.
#include "network/base_entity.h"
#include "pages/mall/promote/promote_goods_page.h"
#include "util/firm.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;

QList<int> picked() {
    QList<int> out;
    for (int i = 0; i < 1000; ++i)
        out << (i % 2 ? 5000 + i : 1 + i); // every other id is one of the list's
    return out;
}

QList<int> list999() {
    QList<int> out;
    for (int i = 1; i <= 999; ++i)
        out << i;
    return out;
}

QByteArray replyBytes(const QList<int> &ids) {
    Json data = Json::array();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) // the service answers by ascending id
        data.push_back({{"code", "T24" + std::to_string(*it)},
                        {"id", *it},
                        {"name", "男士纯棉圆领T恤" + std::to_string(*it)},
                        {"photo", ""},
                        {"price", 79.0 + *it}});
    return QByteArray::fromStdString(Json{{"data", data}, {"msg", "ok"}, {"retCode", 0}}.dump());
}

// The page's own row builder, as the list calls it.
class Page : public PromoteGoodsPage {
public:
    Page() : PromoteGoodsPage({}, 1) {}
    QWidget *row(const RawGoodsData &g) { return buildListItem(0, g); }
};

void paint(QWidget &box) {
    box.layout()->activate();
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    box.render(&img);
    benchmark::DoNotOptimize(img.bits());
}

QList<int> slice() {
    QList<int> out;
    for (int i = 0; i < 20; ++i)
        out << 100 + 7 * i;
    return out;
}

} // namespace

static void BM_AppendGoodsList(benchmark::State &state) {
    const QList<int> a = picked(), b = list999();
    for (auto _ : state) {
        QList<int> out = PromoteGoodsPage::appendGoodsList(a, b);
        if (out.size() != 1499)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_AppendGoodsList)->Unit(benchmark::kMicrosecond);

static void BM_PeerJoinLists(benchmark::State &state) {
    const QList<int> a = picked(), b = list999();
    for (auto _ : state) {
        QList<int> out = a + b;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PeerJoinLists)->Unit(benchmark::kMicrosecond);

static void BM_PageFromReply(benchmark::State &state) {
    const QList<int> ids = slice();
    const QByteArray bytes = replyBytes(ids);
    Page page;
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        auto entity = BaseEntity<RawGoodsEntity>::generateOBJ(decoded);
        const QList<RawGoodsData> rows = PromoteGoodsPage::inSliceOrder(ids, entity && entity->data ? *entity->data : QList<RawGoodsData>{});
        if (rows.size() != 20)
            state.SkipWithError("rows lost");
        QWidget box;
        box.resize(480, 20 * 76);
        auto *l = new QVBoxLayout(&box);
        for (const RawGoodsData &g : rows)
            l->addWidget(page.row(g));
        paint(box);
    }
}
BENCHMARK(BM_PageFromReply)->Unit(benchmark::kMillisecond);

static void BM_PeerPlainLabels(benchmark::State &state) {
    const QList<int> ids = slice();
    for (auto _ : state) {
        QWidget box;
        box.resize(480, 20 * 76);
        auto *l = new QVBoxLayout(&box);
        for (int id : ids)
            l->addWidget(new QLabel(QStringLiteral("T24%1男士纯棉圆领T恤%1\n￥%2").arg(id).arg(79 + id)));
        paint(box);
    }
}
BENCHMARK(BM_PeerPlainLabels)->Unit(benchmark::kMillisecond);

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

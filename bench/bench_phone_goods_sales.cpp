// The phone goods sales ranking of the large firm over its year:
//   - the sandbox answering the page's own first request, and the page from
//     made to its first page painted (that answer included);
//   - a page of 20 rows appended at 1,000 loaded rows, scrolled to the end,
//     from its reply to painted, beside a QListView over a QStandardItemModel
//     with a painting delegate appending the same 20 rows.
#include "bench_large_firm.h"
#include "bench_main.h"
#include "pages/report/goods/goods_sale_list_page.h"
#include "widgets/list/lazy_list.h"
#include "widgets/media/load_image.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVariantAnimation>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;
const QString kPath = QStringLiteral("report/goods_sale/list");

std::optional<SandboxRequest> lastSent() {
    const QList<SandboxRequest> &all = firm().server->requests();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->path == kPath)
            return *it;
    return std::nullopt;
}

// The window at rest, its pending repaints done, as a frame after the scroll
// leaves it: render() alone leaves them (and the late updates a paint posts, and
// the rows the scroll dropped) for the next turns of the event loop, that is for
// the timing.
void paintPending() {
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// The photos of the rows in sight arrived and faded in: their repaints belong
// to the scroll that built those rows, not to the next page.
bool photosShown(QWidget *page) {
    return QTest::qWaitFor(
        [page] {
            for (const LoadImage *photo : page->findChildren<LoadImage *>())
                if (photo->isVisible() && photo->shown() == LoadImage::Shown::placeholder && !photo->url().isEmpty())
                    return false;
            for (const QVariantAnimation *a : page->findChildren<QVariantAnimation *>())
                if (a->state() == QAbstractAnimation::Running)
                    return false;
            return true;
        },
        60000);
}

// Waits for the rows (a reply left in flight would take the next canned answer).
bool waitLoaded(GoodsSaleListPage *page, int rows) {
    return QTest::qWaitFor([page, rows] { return !page->isLoading && page->rowCount() >= rows; }, 60000);
}

std::unique_ptr<GoodsSaleListPage> openPage() {
    auto page = std::make_unique<GoodsSaleListPage>();
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(390, 844);
    page->show();
    return page;
}

// The page's own first request, as it sends it on opening.
std::optional<SandboxRequest> pageRequest() {
    static const std::optional<SandboxRequest> r = [] {
        {
            auto page = openPage();
            waitLoaded(page.get(), 1);
        }
        settle();
        return lastSent();
    }();
    return r;
}

// The sandbox answering the page's first request.
void BM_SandboxAnswer(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const std::optional<SandboxRequest> request = pageRequest();
    if (!request)
        return state.SkipWithError("the page sent no request");
    dispatchEach(state, *request);
}
BENCHMARK(BM_SandboxAnswer)->Unit(benchmark::kMillisecond)->MinTime(1);

// From the page made to its first page painted.
void BM_FirstPageShown(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    QImage canvas(390, 844, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto page = openPage();
        if (!waitLoaded(page.get(), 1)) {
            state.SkipWithError("no first page");
            break;
        }
        settle();
        page->render(&canvas);
        state.PauseTiming();
        state.counters["rows"] = double(page->rowCount());
        page.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPageShown)->Unit(benchmark::kMillisecond)->MinTime(1);

// The year's first 1,020 rows as the service sends them: 1,000 as one reply,
// then the next 20 as the page after.
struct Pages {
    Json thousand, next;
    QList<QStringList> nextTexts; // the 20 rows' texts, for the peer
};

const Pages &pages() {
    static const Pages p = [] {
        Pages out;
        const std::optional<SandboxRequest> first = pageRequest();
        if (!first)
            return out;
        Json rows = Json::array();
        Json next = Json::array();
        for (int page = 1; page <= 51; ++page) {
            // The page's own query at another page, signed anew by the client.
            QueryParams q;
            for (const auto &[key, value] : first->query)
                if (key != QLatin1String("sign") && key != QLatin1String("timestamp"))
                    q.set(key, key == QLatin1String("page") ? QString::number(page) : value);
            FetchArgs args{.url = kPath, .getParam = std::move(q), .limitTimeOut = false};
            const auto r = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
            if (!r.data || !r.data->contains("data") || !r.data->at("data").contains("ls"))
                break;
            if (page == 1)
                out.thousand = out.next = *r.data;
            for (const Json &row : r.data->at("data").at("ls"))
                (page <= 50 ? rows : next).push_back(row);
        }
        out.thousand["data"]["ls"] = rows;
        out.next["data"]["ls"] = next;
        for (const Json &row : next)
            out.nextTexts << QStringList{QString::fromStdString(row.value("name", std::string())),
                                         QString::fromStdString(row.value("code", std::string())),
                                         QString::number(row.value("qty", 0.0)), QString::number(row.value("total", 0.0))};
        return out;
    }();
    return p;
}

// 20 rows appended at 1,000, the list at its end: from the reply to painted.
void BM_AppendAtThousand(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const Pages &p = pages();
    if (p.nextTexts.size() < 20)
        return state.SkipWithError("the year has fewer than 1,020 goods sold");
    QImage canvas(390, 844, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        firm().server->answerNext(QStringLiteral("GET"), kPath, SandboxReply::json(p.thousand));
        auto page = openPage();
        waitLoaded(page.get(), 1000);
        // Just short of the end, which would ask for the next page itself.
        page->scrollController()->setValue(page->scrollController()->maximum() - 1);
        photosShown(page.get());
        settle();
        page->render(&canvas);
        paintPending();
        const int before = page->rowCount();
        firm().server->answerNext(QStringLiteral("GET"), kPath, SandboxReply::json(p.next));
        state.ResumeTiming();
        QCoro::waitFor(page->loadListData(false));
        settle();
        page->render(&canvas);
        state.PauseTiming();
        state.counters["rows_before"] = before;
        state.counters["rows_after"] = page->rowCount();
        page.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendAtThousand)->Unit(benchmark::kMillisecond)->Iterations(30);

// Name, code, quantity and amount painted in two lines.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        painter->fillRect(option.rect.adjusted(10, 0, -10, -1), Qt::white);
        const QStringList t = index.data(Qt::UserRole).toStringList();
        const QRect r = option.rect.adjusted(20, 8, -20, -8);
        painter->setPen(Qt::black);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, t.value(0));
        painter->setPen(Qt::gray);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignBottom, t.value(1));
        painter->drawText(r, Qt::AlignRight | Qt::AlignTop, t.value(3));
        painter->drawText(r, Qt::AlignRight | Qt::AlignBottom, t.value(2));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {390, 76}; }
};

void BM_PeerListViewAppend(benchmark::State &state) {
    if (!firm().ok)
        return state.SkipWithError("no signed-in firm");
    const Pages &p = pages();
    if (p.nextTexts.size() < 20)
        return state.SkipWithError("the year has fewer than 1,020 goods sold");
    QListView view;
    auto *model = new QStandardItemModel(&view);
    view.setModel(model);
    view.setItemDelegate(new RowDelegate(&view));
    view.setUniformItemSizes(true);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(390, 844);
    view.show();
    for (int i = 0; i < 1000; ++i) {
        auto *item = new QStandardItem;
        item->setData(p.nextTexts[i % 20], Qt::UserRole);
        model->appendRow(item);
    }
    QImage canvas(390, 844, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        model->setRowCount(1000);
        view.scrollToBottom();
        settle();
        view.render(&canvas);
        paintPending();
        state.ResumeTiming();
        for (const QStringList &texts : p.nextTexts) {
            auto *item = new QStandardItem;
            item->setData(texts, Qt::UserRole);
            model->appendRow(item);
        }
        settle();
        view.render(&canvas);
    }
}
BENCHMARK(BM_PeerListViewAppend)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

KELVO_WIDGET_BENCH_MAIN()

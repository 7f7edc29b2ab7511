// The phone layout's paged list frame with 10,000 rows loaded: appending a page
// of 20 rows at the end the user scrolled to (built and painted), and one scroll step, beside the frame that made a view per row.
#include "bench_main.h"
#include "util/state_page/list_page_state.h"
#include "widgets/list/tap_box.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr int kLoaded = 10000;
constexpr int kPage = 20;

// A bill row as the phone lists draw one: two lines of text in a pressable box.
QWidget *rowView(int i) {
    auto *inner = new QWidget;
    auto *l = new QVBoxLayout(inner);
    l->setContentsMargins(10, 6, 10, 6);
    l->setSpacing(2);
    l->addWidget(textView(QStringLiteral("XS-2026-%1  锦绣服饰").arg(i, 6, 10, QLatin1Char('0')), TST::content()));
    l->addWidget(textView(QStringLiteral("数量 %1  金额 %2.00").arg(i % 17 + 1).arg(i % 997), TST::note()));
    return new TapBox(inner, {.onPressed = [] {}});
}

// The list frame as it is: rows built lazily, pages appended from the model.
class LazyRows : public ListPageState<int> {
public:
    LazyRows() { resize(390, 760); }
    void add(int n) {
        const int from = int(dataList.size());
        for (int i = 0; i < n; ++i)
            dataList.append(from + i);
        listProvider->count = int(dataList.size());
        listProvider->refresh();
    }

protected:
    QWidget *title() override { return textView(QStringLiteral("单据")); }
    QCoro::Task<std::optional<QList<int>>> loadPageData(int) override { co_return QList<int>(); }
    QWidget *buildListItem(int index, const int &) override { return rowView(index); }
};

// The frame as it was: one view per loaded row in a column of a scroll area.
class EveryRow : public QScrollArea {
public:
    EveryRow() {
        setWidgetResizable(true);
        auto *content = new QWidget;
        column_ = new QVBoxLayout(content);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        column_->addStretch();
        setWidget(content);
        resize(390, 760);
    }
    void add(int n) {
        for (int i = 0; i < n; ++i) {
            QWidget *row = rowView(count_++);
            column_->insertWidget(column_->count() - 1, row);
            row->show();
        }
        widget()->layout()->activate();
    }

private:
    QVBoxLayout *column_;
    int count_ = 0;
};

size_t heapInUse() { return mallinfo2().uordblks; }

template <class List>
QScrollBar *barOf(List &list) {
    if constexpr (std::is_same_v<List, LazyRows>)
        return list.scrollController();
    else
        return list.verticalScrollBar();
}

// A page appended at the end of what is loaded, as the user scrolled there:
// the list goes to its new end, so the page's rows are built and painted.
template <class List>
void appendPage(benchmark::State &state) {
    List list;
    list.show();
    QApplication::processEvents(); // the frame is built and its first (empty) page is in
    list.add(kLoaded);
    QApplication::processEvents();
    QScrollBar *bar = barOf(list);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    for (auto _ : state) {
        const int before = bar->maximum();
        list.add(kPage);
        QApplication::processEvents();
        bar->setValue(bar->maximum());
        list.repaint();
        if (bar->maximum() <= before)
            state.SkipWithError("the page did not lengthen the list");
    }
}

template <class List>
void scrollStep(benchmark::State &state) {
    List list;
    list.show();
    QApplication::processEvents(); // the frame is built and its first (empty) page is in
    list.add(kLoaded);
    QApplication::processEvents();
    QScrollBar *bar = barOf(list);
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ % 200) * 120 + 600);
        QApplication::processEvents();
    }
}

template <class List>
void memoryPerRow(benchmark::State &state) {
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto *list = new List;
        list->show();
        QApplication::processEvents();
        list->add(kLoaded);
        QApplication::processEvents();
        state.counters["bytes_per_row"] = double(heapInUse() - before) / kLoaded;
        delete list;
    }
}

BENCHMARK(appendPage<LazyRows>)->Name("append_page_at_10000/lazy")->Unit(benchmark::kMillisecond);
BENCHMARK(appendPage<EveryRow>)->Name("append_page_at_10000/widget_per_row")->Unit(benchmark::kMillisecond);
BENCHMARK(scrollStep<LazyRows>)->Name("scroll_step_over_10000/lazy")->Unit(benchmark::kMillisecond);
BENCHMARK(scrollStep<EveryRow>)->Name("scroll_step_over_10000/widget_per_row")->Unit(benchmark::kMillisecond);
BENCHMARK(memoryPerRow<LazyRows>)->Name("memory_10000/lazy")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(memoryPerRow<EveryRow>)->Name("memory_10000/widget_per_row")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

KELVO_WIDGET_BENCH_MAIN()

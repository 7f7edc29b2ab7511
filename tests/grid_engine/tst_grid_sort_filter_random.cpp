// Sorting by text and text filters on random rows, checked against the plain
// forms they replaced for speed: a stable sort of (text, position) pairs and
// QString's own search. Order and rows must be identical, ties and missing
// values included.
#include "grid_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace gridtest;

namespace {

// Short texts from few pieces, so that ties, shared heads of four and more
// code units, prefixes of one another, surrogate pairs and zero code units
// all occur; some cells hold no value or a number.
QVariant randomCellValue(QRandomGenerator &rng) {
    static const QStringList pieces{"a", "A", "b", "可乐", "可", "1", "12", "0", "螺丝", "😀", QString(QChar(0)),
                                    "ab", "aB", " ", "z"};
    const int roll = int(rng.bounded(20));
    if (roll == 0)
        return {};
    if (roll == 1)
        return int(rng.bounded(200));
    if (roll == 2)
        return QString();
    QString s;
    const int n = int(rng.bounded(7));
    for (int i = 0; i < n; ++i)
        s += pieces[rng.bounded(int(pieces.size()))];
    return s;
}

QList<MosraRowPtr> randomRows(QRandomGenerator &rng, int count) {
    QList<QVariantList> values;
    for (int r = 0; r < count; ++r)
        values.append({randomCellValue(rng), randomCellValue(rng), r});
    // a tenth of the rows lack the second column altogether
    QList<MosraRowPtr> rows = rowsOf({"t", "u", "id"}, values);
    const auto narrow = MosraRowFields::of({"t", "id"});
    for (int r = 0; r < count; r += 10)
        rows[r] = MosraRow::create(narrow, {values[r][0], r});
    return rows;
}

QList<MosraRow *> shownRows(const MosraGridStateManager &sm) {
    QList<MosraRow *> out;
    for (const auto &r : sm.refRows())
        out.append(r.get());
    return out;
}

// The order the sort had before: rows without a value first (last when
// descending), the others by a stable sort of their texts.
QList<MosraRow *> plainTextSort(const QList<MosraRowPtr> &rows, const QString &field, bool descending) {
    QList<MosraRow *> nones;
    std::vector<std::pair<QString, MosraRow *>> keyed;
    for (const auto &r : rows) {
        MosraCell *cell = r->cell(field);
        if (!cell) {
            nones.append(r.get());
            continue;
        }
        cell->valueForSorting();
        const QVariant &v = cell->sortValue();
        if (v.isNull())
            nones.append(r.get());
        else
            keyed.emplace_back(MosraValue::text(v), r.get());
    }
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return QStringView(b.first) < QStringView(a.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return QStringView(a.first) < QStringView(b.first); });
    QList<MosraRow *> out;
    for (const auto &k : keyed)
        out.append(k.second);
    return descending ? out + nones : nones + out;
}

bool plainTextMatch(MosraFilterType type, const QString &text, const QString &search) {
    switch (type.kind()) {
    case MosraFilterType::Contains: return text.contains(search, Qt::CaseInsensitive);
    case MosraFilterType::Equals: return text.compare(search, Qt::CaseInsensitive) == 0;
    case MosraFilterType::StartsWith: return text.startsWith(search, Qt::CaseInsensitive);
    case MosraFilterType::EndsWith: return text.endsWith(search, Qt::CaseInsensitive);
    default: return false;
    }
}

QString cellText(const MosraRow &r, const QString &field) {
    const MosraCell *c = r.cell(field);
    return c ? MosraValue::text(c->value()) : QString();
}

} // namespace

class TestGridSortFilterRandom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useDecimals(); }

    void textSortMatchesStableSort() {
        QRandomGenerator rng(4601);
        for (int round = 0; round < 60; ++round) {
            auto t = textColumn("t");
            auto u = textColumn("u");
            const auto rows = randomRows(rng, 1 + int(rng.bounded(400)));
            Grid g({.columns = {t, u, column("id", MosraColumnType::integer())}, .rows = rows});
            // equal texts keep the order the rows had before (the last sort's)
            for (const auto &col : {t, u, t}) {
                QList<MosraRowPtr> current = g.sm->refRows().toList();
                g.sm->sortAscending(col);
                QCOMPARE(shownRows(*g.sm), plainTextSort(current, col->field, false));
                current = g.sm->refRows().toList();
                g.sm->sortDescending(col);
                QCOMPARE(shownRows(*g.sm), plainTextSort(current, col->field, true));
            }
            g.sm->sortBySortIdx();
            QCOMPARE(shownRows(*g.sm), plainTextSort(rows, "no such field", false));
        }
    }

    void textFiltersMatchQStringSearch() {
        QRandomGenerator rng(4602);
        static const QStringList searches{"a", "A", "可乐", "12", "1", "😀", "ab", "螺", "b1", "可乐1", "zz", "0"};
        const MosraFilterType types[] = {MosraFilterType::Contains, MosraFilterType::Equals, MosraFilterType::StartsWith,
                                         MosraFilterType::EndsWith};
        for (int round = 0; round < 60; ++round) {
            auto t = textColumn("t", {.enableFilterMenuItem = true});
            auto u = textColumn("u", {.enableFilterMenuItem = true});
            const auto rows = randomRows(rng, 1 + int(rng.bounded(400)));
            Grid g({.columns = {t, u}, .rows = rows});
            if (round % 2)
                g.sm->sortAscending(u); // the filter keeps the sorted order
            const QList<MosraRow *> before = shownRows(*g.sm);
            const MosraFilterType type = types[rng.bounded(4)];
            const QString search = searches[rng.bounded(int(searches.size()))];
            const bool allColumns = rng.bounded(3) == 0;
            const QString field = allColumns ? FilterHelper::filterFieldAllColumns : QString(rng.bounded(2) ? "t" : "u");
            g.sm->setFilterWithFilterRows(
                {FilterHelper::createFilterRow({.columnField = field, .filterType = type, .filterValue = search})});
            QList<MosraRow *> expected;
            for (MosraRow *r : before) {
                const bool hit = allColumns ? plainTextMatch(type, cellText(*r, "t"), search)
                                                  || (r->cell("u") && plainTextMatch(type, cellText(*r, "u"), search))
                                            : plainTextMatch(type, cellText(*r, field), search);
                if (hit)
                    expected.append(r);
            }
            QCOMPARE(shownRows(*g.sm), expected);
        }
    }
};

KELVO_TEST_CLASS(TestGridSortFilterRandom);

#include "tst_grid_sort_filter_random.moc"

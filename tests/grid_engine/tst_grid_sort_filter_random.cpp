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
#include <cmath>
#include <iterator>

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

// Values for typed columns: numbers, number texts, words, dates right and
// wrong, select items and none, so that compare values, parse failures,
// rounding at hand-over and missing values all occur.
QVariant randomTypedValue(QRandomGenerator &rng) {
    static const QVariantList pool{QVariant(), 0, 7, -3, 12.5, 12.504, 0.125, 7.0, "7", "12.5", "-3", "", "many",
                                   "2024-03-01", "2023-12-31", "2024-02-30", "2024-03-01 10:00:00", "低", "中", "高",
                                   "顶", QDate(2024, 1, 5)};
    return pool[rng.bounded(int(pool.size()))];
}

// What the grid holds as a cell's sort value: the type's compare value of
// the value the rows were handed over with, unless hand-over rounding or a
// later edit changed the value; then the formatter's result (a present value
// of a formatted column) or the compare value of the new value.
QVariant expectedSortValue(const MosraColumn &c, const MosraCell &cell, bool changed) {
    if (changed && c.formatter && !cell.value().isNull())
        return c.formatter(cell);
    return c.type->makeCompareValue(cell.value());
}

// A stable sort by the column type's own comparison: the order the grid
// gives, ties in their earlier order, rows without a value first (last
// when descending).
QList<MosraRow *> plainTypedSort(const QList<MosraRowPtr> &rows, const MosraColumn &c,
                                 const QHash<const MosraCell *, QVariant> &expected, bool descending) {
    QList<MosraRow *> nones;
    std::vector<std::pair<QVariant, MosraRow *>> keyed;
    for (const auto &r : rows) {
        const MosraCell *cell = r->cell(c.field);
        const QVariant v = cell ? expected.value(cell) : QVariant();
        if (v.isNull())
            nones.append(r.get());
        else
            keyed.emplace_back(v, r.get());
    }
    const MosraColumnType &type = *c.type;
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) {
        return descending ? type.compare(b.first, a.first) < 0 : type.compare(a.first, b.first) < 0;
    });
    QList<MosraRow *> out;
    for (const auto &k : keyed)
        out.append(k.second);
    return descending ? out + nones : nones + out;
}

// The grid's own sort values (as plainTextSort reads them) in plainTypedSort.
QList<MosraRow *> plainNumberSort(const QList<MosraRowPtr> &rows, const MosraColumn &c, bool descending) {
    QHash<const MosraCell *, QVariant> held;
    for (const auto &r : rows)
        if (MosraCell *cell = r->cell(c.field)) {
            cell->valueForSorting();
            held.insert(cell, cell->sortValue());
        }
    return plainTypedSort(rows, c, held, descending);
}

// Numbers of one shape, drawn so that the sort's leading bits are alike
// (prices of one magnitude), spread (signs and magnitudes far apart), or few
// (ties), or mostly alike with the rest in small far parts of near neighbours;
// NaN and infinities order as 0, -0 as 0, and some cells are empty.
QVariant randomNumber(QRandomGenerator &rng, int shape) {
    const int roll = int(rng.bounded(50));
    if (roll == 0)
        return {};
    if (roll == 1)
        return QString();
    switch (shape) {
    case 0: return 100 + int(rng.bounded(10000)) / 100.0; // 100.00 to 199.99
    case 1: {
        static const double odd[] = {0.0, -0.0, qQNaN(), qInf(), -qInf(), 1e-300, -1e-300, 1e300, -1e300, 0.5, -0.5};
        if (roll < 6)
            return odd[rng.bounded(int(std::size(odd)))];
        const double m = rng.generateDouble() * 2 - 1;
        return m * std::pow(10.0, int(rng.bounded(13)) - 6);
    }
    case 2: return double(int(rng.bounded(7)) - 3);
    case 4:
        // nearly all in one range, a few at far magnitudes: small parts of near neighbours and ties
        if (rng.bounded(500) != 0)
            return 100 + int(rng.bounded(10000)) / 100.0;
        return std::ldexp(1.0 + int(rng.bounded(3)) * 0x1p-40, 64 * (1 + int(rng.bounded(15))));
    default: return int(rng.bounded(2'000'000)) - 1'000'000;
    }
}

// Mostly short lists; the last rounds a few thousand rows, and one more rows
// than the caches' share the sort splits first.
int listSize(QRandomGenerator &rng, int round, int rounds) {
    if (round == rounds - 1)
        return 70'000;
    if (round >= rounds - 4)
        return 2048 + int(rng.bounded(4000));
    return 1 + int(rng.bounded(400));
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
            // long lists too, which the sort orders in passes over its keys
            const auto rows = randomRows(rng, listSize(rng, round, 60));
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

    // Long lists whose texts agree in their first units and differ first in
    // the last bit of the fourth (where the keys' first word ends) or later.
    void textSortOfSharedHeads_data() {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("next");
        QTest::addRow("fourth unit, its last bit") << QStringLiteral("可乐瓶") << QStringList{"0", "1"};
        QTest::addRow("eighth unit") << QStringLiteral("螺丝刀具套装A") << QStringList{"0", "1", "b", "可"};
        QTest::addRow("first unit") << QString() << QStringList{"A", "a", "@"};
    }
    void textSortOfSharedHeads() {
        QFETCH(QString, head);
        QFETCH(QStringList, next);
        QRandomGenerator rng(4605);
        // units of other top bits after it
        static const QStringList then{"0", "可", "螺", "😀", ""};
        auto t = textColumn("t");
        QList<QVariantList> values;
        for (int r = 0; r < 60'000; ++r) {
            QVariant v;
            if (rng.bounded(40) != 0)
                v = head + next[rng.bounded(int(next.size()))] + then[rng.bounded(int(then.size()))] +
                    QString::number(rng.bounded(5000));
            values.append({v, r});
        }
        const auto rows = rowsOf({"t", "id"}, values);
        Grid g({.columns = {t, column("id", MosraColumnType::integer())}, .rows = rows});
        for (const bool descending : {false, true}) {
            const QList<MosraRowPtr> current = g.sm->refRows().toList();
            if (descending)
                g.sm->sortDescending(t);
            else
                g.sm->sortAscending(t);
            QCOMPARE(shownRows(*g.sm), plainTextSort(current, "t", descending));
        }
    }

    void typedSortsMatchTheTypesCompare() {
        QRandomGenerator rng(4603);
        // the formatters read the cell alone; one hides some values as the stock query does
        const auto counted = [](const MosraCell &c) -> QVariant {
            const QString t = MosraValue::text(c.value());
            return t.size() % 3 == 0 ? QVariant(QStringLiteral("***")) : QVariant(t + QStringLiteral("件"));
        };
        const auto doubled = [](const MosraCell &c) -> QVariant { return MosraValue::text(c.value()) + "0"; };
        for (int round = 0; round < 40; ++round) {
            QList<MosraColumnPtr> cols{
                column("i", MosraColumnType::integer()),
                column("d", MosraColumnType::decimal({.decimalPoint = 2})),
                column("day", MosraColumnType::date()),
                column("lv", MosraColumnType::select({"低", "中", "高"})),
                MosraColumn::make({.field = "fi", .type = MosraColumnType::integer(), .formatter = counted}),
                MosraColumn::make({.field = "fd", .type = MosraColumnType::decimal({.decimalPoint = 1}),
                                   .formatter = doubled}),
                MosraColumn::make({.field = "ft", .formatter = doubled}),
            };
            const QStringList fields = fieldsOf(cols);
            QList<QVariantList> values;
            const int count = listSize(rng, round, 40);
            for (int r = 0; r < count; ++r) {
                QVariantList v;
                for (qsizetype c = 0; c < fields.size(); ++c)
                    v.append(randomTypedValue(rng));
                values.append(v);
            }
            QList<MosraRowPtr> rows = rowsOf(fields, values);
            // some rows lack the date and the formatted text column
            const auto narrow = MosraRowFields::of({"i", "d", "lv", "fi", "fd"});
            for (int r = 3; r < count; r += 7)
                rows[r] = MosraRow::create(narrow, {values[r][0], values[r][1], values[r][3], values[r][4], values[r][5]});
            Grid g({.columns = cols, .rows = rows});
            QHash<const MosraCell *, QVariant> expected;
            const auto note = [&](const MosraColumn &c, const MosraCell &cell, bool changed) {
                expected.insert(&cell, expectedSortValue(c, cell, changed));
            };
            for (qsizetype r = 0; r < rows.size(); ++r)
                for (const auto &c : cols)
                    if (const MosraCell *cell = rows[r]->cell(c->field)) {
                        const QVariant &before = values[r][fields.indexOf(c->field)]; // narrow rows too
                        note(*c, *cell, !MosraValue::equals(before, cell->value()));
                    }
            for (int step = 0; step < 6; ++step) {
                const MosraColumnPtr &col = cols[rng.bounded(int(cols.size()))];
                QList<MosraRowPtr> current = g.sm->refRows().toList();
                const bool descending = rng.bounded(2);
                if (descending)
                    g.sm->sortDescending(col);
                else
                    g.sm->sortAscending(col);
                QCOMPARE(shownRows(*g.sm), plainTypedSort(current, *col, expected, descending));
                // edits between sorts: an equal value keeps the cached sort value, another drops it
                for (int e = 0; e < 10; ++e) {
                    MosraRow &row = *rows[rng.bounded(int(rows.size()))];
                    const MosraColumnPtr &c = cols[rng.bounded(int(cols.size()))];
                    MosraCell *cell = row.cell(c->field);
                    if (!cell)
                        continue;
                    const QVariant v = randomTypedValue(rng);
                    if (MosraValue::equals(cell->value(), v))
                        continue;
                    cell->setValue(v);
                    note(*c, *cell, true);
                }
            }
        }
    }

    // Number columns sort by the numbers' bits in passes; lists long enough
    // to be split first, once and more than once, against the stable sort.
    void numberSortMatchesStableSort_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("integers");
        const struct {
            const char *name;
            int shape;
        } shapes[] = {{"prices of one magnitude", 0}, {"signs, magnitudes, NaN, infinities, -0", 1}, {"few values", 2},
                      {"whole numbers either side of 0", 3}, {"one range and scattered near neighbours", 4}};
        for (const auto &s : shapes)
            for (const int count : {3000, 40'000, 150'000})
                if (count < 150'000 || s.shape < 2 || s.shape == 4)
                    QTest::addRow("%s, %d rows", s.name, count) << s.shape << count << false;
        QTest::addRow("integer column, 150000 rows") << 3 << 150'000 << true;
    }
    void numberSortMatchesStableSort() {
        QFETCH(int, shape);
        QFETCH(int, count);
        QFETCH(bool, integers);
        QRandomGenerator rng(4604 + shape);
        auto n = column("n", integers ? MosraColumnType::integer() : MosraColumnType::decimal({.decimalPoint = 6}));
        QList<QVariantList> values;
        for (int r = 0; r < count; ++r)
            values.append({randomNumber(rng, shape), r});
        QList<MosraRowPtr> rows = rowsOf({"n", "id"}, values);
        const auto narrow = MosraRowFields::of({"id"});
        for (int r = 5; r < count; r += 97)
            rows[r] = MosraRow::create(narrow, {r});
        Grid g({.columns = {n, column("id", MosraColumnType::integer())}, .rows = rows});
        // ties keep the order of the sort before, either way
        for (const bool descending : {false, true, false}) {
            const QList<MosraRowPtr> current = g.sm->refRows().toList();
            if (descending)
                g.sm->sortDescending(n);
            else
                g.sm->sortAscending(n);
            QCOMPARE(shownRows(*g.sm), plainNumberSort(current, *n, descending));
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

/*
 * Drives the overall totals form through its target, dimension and attribute boxes and checks that
 * the columns shown agree with the keys sent. init opens the form afresh for each test, and the
 * helpers grid() and last() read that form's controller and the newest request to the overall
 * report. After a tick the tests wait for the grid to fall idle, since last() would otherwise
 * still return the request before it. The drill-down tests double-click a figure and compare the
 * bill list's arguments with the clicked row.
 */
#include "report_centre_fixture.h"
#include "clock/clock.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"

using namespace reportc;

namespace {


// The order matters, because the list is compared item by item with the fields shown.
const QStringList kSale{"sale_qty",        "sale_total",      "sale_price",       "sale_back_qty",
                        "sale_back_total", "sale_back_price", "sale_round_total", "sale_profit"};

} // namespace

// The overall business totals driven over the sandbox: targets, dimensions,
// one attribute type and the bill centre behind each figure.
class TestOverallTotalForm : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportHost> h_;
    ReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }
    // Not owned here; init points it at the form of the new host before each test.
    OverallTotalForm *form_ = nullptr;
    FormGridController *grid() { return form_->gridController(); }
    // QList::last needs a non-empty list, so this may be called only once a query has gone out,
    // which opening the form ensures.
    SandboxRequest last() { return reportRequests(sb(), kOverall).last(); }

private Q_SLOTS:
    void init() {
        h_ = std::make_unique<ReportHost>();
        form_ = h().open<OverallTotalForm>(QStringLiteral("/OverallTotalForm"));
        // When a check in init fails, Qt Test skips the test function, so the tests need not check
        // form_ again.
        QVERIFY(form_);
    }
    void cleanup() { h_.reset(); }

    void atStartTheSales() {
        QCOMPARE(shownFields(grid()), QStringList{"date"} + kSale);
        QCOMPARE(keysWith(last(), "show_"), QStringList{"show_sale"});
        QCOMPARE(keysWith(last(), "grp_"), QStringList{"grp_date"});
        // Collects each group title once, in the order it first appears, so the eight sales
        // columns come down to two titles. Columns that are hidden or have no group are passed
        // over.
        QStringList groups;
        for (const MosraColumnPtr &c : grid()->columns())
            if (!c->hide && c->group && !groups.contains(c->group->title))
                groups << c->group->title;
        QCOMPARE(groups, (QStringList{"销售", "销售退货"}));
        QVERIFY(drive::shows(form_, QStringLiteral("经营综合统计")));
    }

    // Each target alone: its columns and its key.
    void targetsShowTheirColumns_data() {
        // Position among the target boxes, where 1 is the sales that start ticked; -1 presses no
        // further box.
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("key");
        QTest::newRow("进货业务") << 0
                              << QStringList{"pur_qty", "pur_total", "pur_price", "pur_back_qty", "pur_back_total",
                                             "pur_back_price", "pur_round_total"}
                              << "show_pur";
        QTest::newRow("盘点盈亏") << 2 << QStringList{"stock_adjust_qty", "stock_adjust_total"} << "show_adjust";
        QTest::newRow("调拨出入") << 3 << QStringList{"stock_trans_qty", "stock_trans_total"} << "show_trans";
        QTest::newRow("生产组装") << 4 << QStringList{"stock_package_qty", "stock_package_total"} << "show_package";
        QTest::newRow("收款付款") << 5 << QStringList{"receipt_total", "pay_total"} << "show_cash";
        // With the sales switched off too, only the date column remains and no show_ key is sent.
        QTest::newRow("none") << -1 << QStringList{} << "";
    }
    void targetsShowTheirColumns() {
        QFETCH(int, target);
        QFETCH(QStringList, fields);
        QFETCH(QString, key);
        if (target >= 0)
            tick(form_->targets(), target);
        // Comes after the other target is ticked, so except in the "none" row there is no moment
        // without a target.
        tick(form_->targets(), 1); // 销售业务 off
        QVERIFY(ReportHost::waitIdle(grid()));
        QCOMPARE(shownFields(grid()), QStringList{"date"} + fields);
        // An empty key means an empty list; a list holding one empty string would not compare
        // equal to it.
        QCOMPARE(keysWith(last(), "show_"), key.isEmpty() ? QStringList() : QStringList{key});
    }

    // One attribute type at a time; the column takes its name.
    void secondAttributeReplacesTheFirst() {
        // The test needs two types to switch between, and the indexes 0 and 1 below rely on it.
        QVERIFY(Firm::attrTypeList.size() >= 2);
        QList<ExCheckBox *> boxes = form_->attrBoxes();
        // Boxes and types are paired by position, so boxes[1] stands for attrTypeList[1].
        QCOMPARE(boxes.size(), Firm::attrTypeList.size());
        const AttrTypeData first = Firm::attrTypeList[0], second = Firm::attrTypeList[1];
        drive::press(boxes[0]->button());
        QVERIFY(ReportHost::waitIdle(grid()));
        QCOMPARE(last().queryValue("grp_attr_type_id"), QString::number(first.id.value_or(0)));
        QCOMPARE(titleOf(grid(), "attr_name"), first.name.value_or(""));
        // The first box is still on here and is not pressed again; the form itself must clear it.
        drive::press(boxes[1]->button());
        QVERIFY(ReportHost::waitIdle(grid()));
        QVERIFY(!boxes[0]->value());
        QVERIFY(boxes[1]->value());
        QCOMPARE(last().queryValue("grp_attr_type_id"), QString::number(second.id.value_or(0)));
        QCOMPARE(titleOf(grid(), "attr_name"), second.name.value_or(""));
        QVERIFY(shown(grid(), "attr_name"));
        // Pressing the ticked box again leaves no attribute type. The key must then be absent from
        // the query, not sent as 0.
        drive::press(boxes[1]->button());
        QVERIFY(ReportHost::waitIdle(grid()));
        QVERIFY(!last().hasQuery("grp_attr_type_id"));
        QVERIFY(!shown(grid(), "attr_name"));
    }

    // The bill types behind a double-clicked figure.
    void drillDownByField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("销售利润") << "sale_profit" << QList<int>{4};
        QTest::newRow("销售优惠") << "sale_round_total" << QList<int>{4};
        QTest::newRow("销售退货 金额") << "sale_back_total" << QList<int>{5};
        // Several types are compared in order, so the same ids in another sequence would fail.
        QTest::newRow("收入金额") << "receipt_total" << QList<int>{14, 4, 2, 6, 16};
        QTest::newRow("支出金额") << "pay_total" << QList<int>{13, 1, 5, 3, 15};
        QTest::newRow("进货退货 数量") << "pur_back_qty" << QList<int>{2};
        QTest::newRow("进货优惠") << "pur_round_total" << QList<int>{1};
        QTest::newRow("盘点 金额") << "stock_adjust_total" << QList<int>{8, 9, 10};
        QTest::newRow("业务日期") << "date" << QList<int>{};
    }
    void drillDownByField() {
        QFETCH(QString, field);
        QFETCH(QList<int>, types);
        h().win->resize(3200, 800); // every figure column in sight
        // The sales are on from the start; purchases, stock adjustments and cash are added so that
        // each field in the data table has a column to click.
        tick(form_->targets(), 0);
        tick(form_->targets(), 2);
        tick(form_->targets(), 5);
        QVERIFY(ReportHost::waitIdle(grid()));
        QVERIFY(!grid()->rows().isEmpty());
        const Json row = gridRowMap(*grid()->rows().first());
        ReportHost::doubleClick(form_->grid(), 0, field);
        BillListForm *centre = h().billCentre();
        QVERIFY(centre);
        const BillListFormArgs &a = centre->formArgs();
        // The date column names no bill type. An unset list and an empty one both pass for it.
        QCOMPARE(a.typeIdList.value_or(QList<int>()), types);
        QCOMPARE(a.date, std::optional<QDate>(QDate::fromString(QString::fromStdString(row["date"]), Qt::ISODate)));
    }

    // A staff-grouped row gives its staff member; without the date the period goes along.
    void staffRowPassesItsStaff() {
        // Staff is ticked before the date is cleared, so the report is never without a grouping,
        // and grp_owner is the one key left.
        tick(form_->dimensions(), 4);
        tick(form_->dimensions(), 0);
        QVERIFY(ReportHost::waitIdle(grid()));
        QCOMPARE(keysWith(last(), "grp_"), QStringList{"grp_owner"});
        QVERIFY(!grid()->rows().isEmpty());
        const Json row = gridRowMap(*grid()->rows().first());
        // get<int>() below needs an integer, so a missing or null owner_id has to stop the test
        // here.
        QVERIFY(row.contains("owner_id") && row["owner_id"].is_number_integer());
        ReportHost::doubleClick(form_->grid(), 0, "sale_total");
        BillListForm *centre = h().billCentre();
        QVERIFY(centre);
        QCOMPARE(centre->formArgs().ownerId, std::optional<int>(row["owner_id"].get<int>()));
        // The expected first day is read from the form's own query arguments, so it follows the
        // period in use.
        QCOMPARE(centre->formArgs().firstDay, std::optional<QDate>(form_->queryArgs().startTime.date()));
        QCOMPARE(centre->formArgs().lastDay, std::optional<QDate>(Clock::today()));
        QCOMPARE(centre->formArgs().typeIdList, std::optional<QList<int>>(QList<int>{4}));
    }

    void aRefusalShowsItsMessage() {
        // Queued after init has opened the form, so it answers the query of the next tick and not
        // the first load.
        sb().server().answerNext("GET", kOverall, SandboxReply::refusal("统计服务繁忙"));
        tick(form_->dimensions(), 6);
        QTRY_VERIFY(h().toasts.texts().contains("统计服务繁忙"));
        QVERIFY(ReportHost::waitIdle(grid()));
        // The rows of the earlier load must not stay on screen after a refusal.
        QCOMPARE(grid()->rows().size(), 0);
        // The refusal was for one request only. Pressing the same box again undoes the change, and
        // its query must fill the grid once more.
        tick(form_->dimensions(), 6);
        QVERIFY(ReportHost::waitIdle(grid()));
        QVERIFY(!grid()->rows().isEmpty());
    }
};

KELVO_TEST_CLASS(TestOverallTotalForm);
#include "tst_overall_total_form.moc"

// The five promotion list forms on the garment shop, driven through the window.
#include "staff/staff_fixture.h"

#include "entity/mall/coupon_list_entity.h"
#include "entity/mall/share_list_entity.h"
#include "forms/mall/promote_list_form.h"
#include "model/price_level_model.h"
#include "pages/mall/promote/coupon_info_page.h"
#include "pages/base/goods/goods_share_page.h"
#include "sandbox_mall.h"
#include "support/test_registry.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/routes/preparing_page.h"

using custscreen::waitFor;
using stafftest::FirmHost;

namespace {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;

// The word is the one the data rows use. QHash::value gives a null pointer for a word outside the
// table, so a new form needs its route added here before a ListHost can open it.
const char *routeOf(const QString &form) {
    static const QHash<QString, const char *> routes{{"coupon", "CouponListForm"}, {"limit", "LimitListForm"},
                                                     {"reach", "ReachListForm"},   {"special", "SpecialListForm"},
                                                     {"share", "ShareListForm"}};
    return routes.value(form);
}

// Whatever is not coupon, limit or reach ends as special, "share" included. Shares are kept in
// mall.shares instead of under a kind, so a caller has to branch on "share" before asking here, as
// cellTexts does.
Kind kindOf(const QString &form) {
    if (form == QLatin1String("coupon"))
        return Kind::coupon;
    if (form == QLatin1String("limit"))
        return Kind::limit;
    if (form == QLatin1String("reach"))
        return Kind::reach;
    return Kind::special;
}

// A host whose world the test changed first, then the form of the route opened.
struct ListHost : FirmHost {
    // Null until the constructor has opened the route. ctrl(), view() and the helpers built on
    // them go through it, so they cannot be used from the prepare function.
    PromoteListForm *form = nullptr;
    // The order matters: the sandbox data is changed first, then the window is sized, the request
    // log emptied and the form opened, so the form's first load already answers from the prepared
    // data.
    explicit ListHost(const QString &which, const std::function<void(SandboxMall &)> &prepare = {}) {
        // Calling an empty std::function throws, and the tests content with the sandbox's own
        // records pass none.
        if (prepare)
            prepare(SandboxWorld::of(sb.server()).mall());
        main.win->resize(1280, 800);
        // Emptied just before the form opens, so sentCount starts from zero and the first list
        // request of the form counts as 1. The reload checks in the tests build on that number.
        sb.server().clearRequests();
        form = stafftest::openForm<PromoteListForm>(*this, routeOf(which));
        settle();
    }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    FormGridController *ctrl() const { return form->controller(); }
    MosraGrid *view() const { return form->grid()->grid(); }
    // The first pause gives a load just triggered the chance to start, as the condition would
    // otherwise hold before it began; the second lets work queued by the reply run. The result of
    // waitFor is dropped, so a load that hangs shows up in the next assertion and not here.
    void settle() const {
        QTest::qWait(20);
        waitFor([this] { return !ctrl()->isLoading() && DioUtils::pendingCalls() == 0; });
        QTest::qWait(20);
    }
    // The position among the columns as displayed, which is what cellRect takes. It tries
    // positions 0 to 63 and skips those without a column; -1 means the field was not found there.
    int position(const QString &field) const {
        for (int i = 0; i < 64; ++i)
            if (auto c = ctrl()->stateManager()->columnAtPosition(i); c && c->field == field)
                return i;
        return -1;
    }
    QPoint cellCenter(const QString &field, int row) const {
        const auto r = view()->cellRect(position(field), row);
        // A cell without a rectangle gives (-1, -1), outside the grid. A default QPoint would not
        // do, since QTest reads it as "click the centre of the widget" and would hit some other
        // cell.
        return r ? r->center().toPoint() : QPoint(-1, -1);
    }
    void clickCell(const QString &field, int row) const {
        drive::click(view(), Qt::LeftButton, {}, cellCenter(field, row));
        QTest::qWait(20);
    }
    // The centre is worked out again for the second event, so the double click still lands on the
    // cell if the plain click before it moved the layout.
    void doubleClickCell(const QString &field, int row) const {
        QTest::mouseClick(view(), Qt::LeftButton, {}, cellCenter(field, row));
        QTest::mouseDClick(view(), Qt::LeftButton, {}, cellCenter(field, row));
        QTest::qWait(20);
    }
    // What a row's cell shows (what print and export take too).
    QString shown(int row, const QString &field) const {
        // value() returns a null row for an index out of range, so a missing row or an unknown
        // field reads "<no cell>" in the failure message and does not crash the run.
        const MosraRowPtr r = ctrl()->rows().value(row);
        const MosraCell *c = r ? r->cell(field) : nullptr;
        return c ? c->column().formattedValueForDisplay(c) : QStringLiteral("<no cell>");
    }
    QStringList ids() const { return stafftest::column(ctrl(), "id"); }
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call. It must not be stored in a variable first.
    QStringList numbers() const { return stafftest::column(ctrl(), kFormGridRowNumberField.toLatin1().constData()); }
    int sentCount(const QString &method, const QString &path) { return int(custtest::sent(sb, method, path).size()); }
    // Needs at least one GET already sent to the path, because last() on an empty list asserts.
    // The tests wait for a sentCount before they look at the query.
    custtest::Query lastQuery(const QString &path) { return custtest::queryOf(custtest::sent(sb, "GET", path).last()); }
    QString lastQueryValue(const QString &path, const QString &key) {
        for (const auto &[k, v] : lastQuery(path))
            if (k == key)
                return v;
        return QStringLiteral("<none>");
    }
};

// The visible columns as "field:title:width", unprinted ones marked "!".
QString columnTable(FormGridController *ctrl) {
    QStringList out;
    for (const auto &c : ctrl->columns()) {
        // Hidden columns have no place in the expected table, and the action columns are listed by
        // actionTable.
        if (c->hide || c->field.startsWith(QLatin1String("grid_form_column_")))
            continue;
        // The two-argument arg() fills %1 and %2 in one go, then the width goes to %3 and the
        // print mark to %4. An unprinted status column 80 wide becomes "status:状态:80!".
        out << QStringLiteral("%1:%2:%3%4").arg(c->field, c->title).arg(c->width).arg(c->print ? "" : "!");
    }
    return out.join(u'|');
}

// The action columns in their order, each frozen at the left.
QString actionTable(FormGridController *ctrl) {
    QStringList out;
    // The prefix "grid_form_column_" is 17 characters long, so mid(17) leaves "del" of
    // "grid_form_column_del". A column not frozen at the start gets "(loose)" appended and so
    // fails the comparison with the expected list.
    for (const auto &c : ctrl->columns())
        if (c->field.startsWith(QLatin1String("grid_form_column_")))
            out << c->field.mid(17) + (c->frozen == MosraColumnFrozen::start ? "" : "(loose)");
    return out.join(u',');
}

PreparingPage *standIn() { return stafftest::topPage<PreparingPage>(); }

} // namespace

// Each test function builds its own ListHost, so the request counts and changed records of one do
// not reach the next. The slots ending in _data supply the rows that QFETCH and QTEST read by
// column name.
class TestPromoteListForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each data row, also after a failed one. Without it the dark look set
    // by shots would stay on for the tests that follow.
    void cleanup() { custscreen::useLook(false); }

    // Each form's head row and its columns.
    void heads_data() {
        // The actions and columns are each compared as one joined string, so order, title, width
        // and print mark all count. A changed width in a form has to be changed here too.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("adds");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("columns");
        QTest::newRow("coupons") << "coupon" << "优惠券管理" << "用于管理商城用户可以使用的优惠券。" << true
                                 << "modify,del"
                                 << "name:名称:140|begin_date:有效期始:90|end_date:有效期止:90|expire:过期:90|"
                                    "reach:满多少元:90|reduce:抵扣元:90|tp_limit:每人限领张:90|stock:发放张数:90|"
                                    "tp_count:已领张数:90|limit_count:剩余张数:90";
        QTest::newRow("limited-time") << "limit" << "限时折扣管理" << "用于设置微信小程序商城中的限时折扣活动" << true
                                      << "row_number,modify,del"
                                      << "name:方案名称:120|begin_date:开始日期:90|end_date:结束日期:90|"
                                         "day_begin_time:开始时间:90|day_end_time:结束时间:90|repeat_type:循环方式:260|"
                                         "select_goods_type:货品范围:100|status:状态:80!|create_time:创建时间:160";
        QTest::newRow("reductions") << "reach" << "满额促销" << "用于设置微信小程序商城中的满额促销活动" << true
                                    << "row_number,modify,del"
                                    << "name:方案名称:120|begin_date:开始日期:140|end_date:结束日期:140|"
                                       "select_goods_type:货品范围:100|repeat_other_promote:促销叠加:80|status:状态:80|"
                                       "create_time:创建时间:160";
        QTest::newRow("special prices") << "special" << "特价促销" << "用于设置微信小程序商城中的特价促销活动" << true
                                        << "row_number,modify,del"
                                        << "name:方案名称:120|begin_date:开始日期:90|end_date:结束日期:90|"
                                           "day_begin_time:开始时间:90|day_end_time:结束时间:90|repeat_type:循环方式:260|"
                                           "status:状态:80!|create_time:创建时间:130";
        // Shares are records of the past: there is no button to add one and no column to modify or
        // delete one, only the row number.
        QTest::newRow("shares") << "share" << "分享管理" << "用于管理曾经的分享记录，可再次分享给更多客户" << false
                                << "row_number"
                                // the time of day whole, the heading 商品款数 whole
                                << "code_image:码:35!|create_time:分享时间:150|owner_name:分享人:90|"
                                   "share_type:分享类型:120|names:相关商品:320|count:商品款数:75|tips:备注:80";
    }
    void heads() {
        QFETCH(QString, form);
        ListHost h(form);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QVERIFY(drive::shows(h.form, title));
        QVERIFY(drive::shows(h.form, subtitle));
        auto *print = h.form->findChild<PrintReportButton *>();
        QVERIFY(print && print->isVisibleTo(h.form));
        QVERIFY(drive::shows(print, "打印"));
        // Checks both directions: the button has to be there where "adds" is true and absent for
        // shares. The block below then runs only for forms that have it.
        QTEST(h.form->findChild<AddBaseButton *>() != nullptr, "adds");
        if (auto *add = h.form->findChild<AddBaseButton *>()) {
            QVERIFY(add->isVisibleTo(h.form) && drive::shows(add, "新增"));
            // geometry() is relative to the parent widget, so comparing the two edges means
            // something only while both buttons sit in the same parent.
            QVERIFY(add->geometry().left() > print->geometry().right()); // "新增" after "打印"
        }
        // only the coupon form has "类型：", "全部" chosen at start, before "打印"
        auto *filter = h.form->findChild<CheckBoxList *>();
        QCOMPARE(filter != nullptr, form == "coupon");
        if (filter) {
            QVERIFY(drive::shows(filter, "类型："));
            for (const char *label : {"已过期", "有效券", "全部"})
                QVERIFY(drive::shows(filter, label));
            // The labels stand in index order, 0 已过期, 1 有效券, 2 全部, and the index is also what goes
            // out as "status": index 2 here matches the "2" of the first request in
            // couponPagesAndFilter.
            QCOMPARE(filter->selectIndexList(), QList<int>{2});
            QVERIFY(filter->geometry().right() < print->geometry().left());
        }
        QTEST(actionTable(h.ctrl()), "actions");
        QTEST(columnTable(h.ctrl()), "columns");
        QCOMPARE(h.ctrl()->pageSize(), 50);
        QVERIFY(!h.ctrl()->rows().isEmpty());
    }

    // Page 1 of 50 with "status" 2; a chosen filter (also the same again) reloads page 1; the end asks for page 2.
    void couponPagesAndFilter() {
        ListHost h("coupon", [](SandboxMall &mall) {
            // i doubles as the minute of create_time, so it has to stay below 60: i = 7 gives
            // "2026-01-01 10:07:00". With the coupons the sandbox already has, the 55 make 60, a
            // full page of 50 and a rest of 10. Their end date in 2099 keeps them out of the 已过期
            // filter used further down.
            for (int i = 0; i < 55; ++i)
                mall.schemes(Kind::coupon).push_back(
                    {{"id", 100 + i}, {"name", QStringLiteral("券%1").arg(i).toStdString()},
                     {"begin_date", "2026-01-01 00:00:00"}, {"end_date", "2099-12-31 23:59:59"},
                     {"create_time", QStringLiteral("2026-01-01 10:%1:00").arg(i, 2, 10, QChar('0')).toStdString()},
                     {"stock", 10}, {"tp_count", 0}, {"reach", 100.0}, {"reduce", 10.0}});
        });
        const QString path = QStringLiteral("mall/coupon/list");
        QCOMPARE(h.sentCount("GET", path), 1);
        // The whole query is compared, so an extra or missing parameter fails as well as a wrong
        // value.
        QCOMPARE(h.lastQuery(path), (custtest::Query{{"page", "1"}, {"page_size", "50"}, {"status", "2"}}));
        QCOMPARE(h.ctrl()->rows().size(), 50);

        // Pending grid changes are applied first, because the next line reads the end of the
        // scroll range and that has to cover the 50 loaded rows.
        h.view()->flushChanges();
        h.ctrl()->stateManager()->scroll()->vertical->jumpTo(h.ctrl()->stateManager()->scroll()->maxScrollVertical());
        QVERIFY(waitFor([&] { return h.sentCount("GET", path) == 2; }));
        h.settle();
        QCOMPARE(h.lastQuery(path), (custtest::Query{{"page", "2"}, {"page_size", "50"}, {"status", "2"}}));
        // 50 + 10: the second page is added below the first and does not replace it.
        QCOMPARE(h.ctrl()->rows().size(), 60);

        CheckBoxList *filter = h.form->statusList();
        drive::press(filter->boxes().at(0)->button());
        QVERIFY(waitFor([&] { return h.sentCount("GET", path) == 3; }));
        h.settle();
        QCOMPARE(h.lastQuery(path), (custtest::Query{{"page", "1"}, {"page_size", "50"}, {"status", "0"}}));
        // Here the rows are replaced: of the 60 shown before, only the expired coupon with id 1 is
        // left.
        QCOMPARE(h.ids(), QStringList{"1"});
        QCOMPARE(h.shown(0, "expire"), QStringLiteral("已过期"));
        // the days of validity, sent with their times, show as days the column holds whole
        const auto valueOf = [&](const char *field) {
            // Reads the stored value and not the display text, so the two can be compared below.
            const MosraCell *c = h.ctrl()->rows().value(0)->cell(QString::fromLatin1(field));
            return c ? c->value().toString() : QString();
        };
        const QString begin = valueOf("begin_date"), end = valueOf("end_date");
        // A guard for the two comparisons after it. With a value of ten characters or fewer,
        // left(10) would be the value itself and nothing would be shown about cutting off the
        // time; "2026-01-01 00:00:00" has 19 and shows as "2026-01-01".
        QVERIFY2(begin.size() > 10 && end.size() > 10, qPrintable(begin + " " + end));
        QCOMPARE(h.shown(0, "begin_date"), begin.left(10));
        QCOMPARE(h.shown(0, "end_date"), end.left(10));
        // The same box again: the choice does not change, yet a fourth request is expected.
        drive::press(filter->boxes().at(0)->button());
        QVERIFY(waitFor([&] { return h.sentCount("GET", path) == 4; }));
        h.settle();
        QCOMPARE(h.lastQuery(path), (custtest::Query{{"page", "1"}, {"page_size", "50"}, {"status", "0"}}));
        QCOMPARE(h.ids(), QStringList{"1"});
    }

    // A page answering an older filter is not shown over the newer one.
    void olderFilterPageDropped() {
        ListHost h("coupon");
        const QString path = QStringLiteral("mall/coupon/list");
        // The form's first load was answered in the constructor, so the reply held back is the one
        // to the filter pressed next.
        h.sb.server().holdNext("GET", path);
        drive::press(h.form->statusList()->boxes().at(1)->button()); // 有效券, answered late
        // Both have to hold before the second press: the grid is loading and the server has the
        // request in hand. Otherwise the newer request could be the one held, and the case would
        // not be tested.
        QVERIFY(waitFor([&] { return h.ctrl()->isLoading() && h.sb.server().heldCount() == 1; }));
        drive::press(h.form->statusList()->boxes().at(0)->button()); // 已过期 while it loads
        // Three requests: the opening load, the held one and the newer one. The older reply is let
        // go only after the newer request has been sent.
        QVERIFY(waitFor([&] { return h.sentCount("GET", path) == 3; }));
        h.sb.server().releaseHeld(); // the older page is answered now
        QVERIFY(waitFor([] { return DioUtils::pendingCalls() == 0; }));
        h.settle();
        QCOMPARE(h.lastQueryValue(path, "status"), QStringLiteral("0"));
        // Had the late page of status 1 been taken, the valid coupons would stand here and not the
        // expired one.
        QCOMPARE(h.ids(), QStringList{"1"});
    }

    // What the cells show, from records the sandbox lists first.
    void cellTexts_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        const auto add = [](const char *name, const char *form, const char *record, const char *field, const char *text) {
            QTest::newRow(name) << form << record << field << QString::fromUtf8(text);
        };
        // limit_count is stock less tp_count, 10 - 3 = 7. The next row leaves tp_count out, which
        // counts as zero, so all 10 remain.
        add("left: stock less claimed", "coupon", R"({"stock": 10, "tp_count": 3})", "limit_count", "7");
        add("left: nothing claimed", "coupon", R"({"stock": 10})", "limit_count", "10");
        // The dates lie far enough on either side of today that the result does not depend on the
        // day the test runs.
        add("expired", "coupon", R"({"end_date": "2020-01-01 23:59:59"})", "expire", "已过期");
        add("not expired", "coupon", R"({"end_date": "2099-01-01 23:59:59"})", "expire", "");
        add("monthly with days", "limit", R"({"repeat_type": "每月", "repeat_days": "1,15"})", "repeat_type", "每月1,15");
        add("no repeat at all", "limit", R"({"repeat_type": "", "repeat_days": ""})", "repeat_type", "");
        add("repeat of a special price", "special", R"({"repeat_type": "每周", "repeat_days": "6,7"})", "repeat_type", "每周6,7");
        add("all goods", "limit", R"({"select_goods_type": 0})", "select_goods_type", "全部");
        add("listed goods", "limit", R"({"select_goods_type": 1})", "select_goods_type", "部分参与");
        add("goods left out", "reach", R"({"select_goods_type": 2})", "select_goods_type", "部分不参与");
        // 2 and a value without a meaning of its own, here 7, get the same text: only 0 and 1 are
        // told apart from the rest.
        add("any other scope", "reach", R"({"select_goods_type": 7})", "select_goods_type", "部分不参与");
        add("on", "limit", R"({"status": 1})", "status", "启用");
        add("off", "reach", R"({"status": 0})", "status", "停用");
        add("stacked", "reach", R"({"repeat_other_promote": true})", "repeat_other_promote", "是");
        add("not stacked", "reach", R"({"repeat_other_promote": false})", "repeat_other_promote", "否");
        // The record can be empty because cellTexts sets create_time itself, to "2030-01-02
        // 08:09:10"; the cell drops the seconds.
        add("created, to the minute", "special", R"({})", "create_time", "2030-01-02 08:09");
        // 0 to 6 index the seven texts. 9 lies outside them and stands for an unknown type, so the
        // array is not read for it and 其他 is expected.
        for (int type : {0, 1, 2, 3, 4, 5, 6, 9}) {
            static const char *const texts[] = {"整个商城", "单个商品", "多个商品", "商品分类", "商品属性", "系统分类", "促销活动"};
            QTest::newRow(qPrintable(QStringLiteral("share type %1").arg(type)))
                << "share" << QStringLiteral(R"({"share_type": %1})").arg(type) << "share_type"
                << QString::fromUtf8(type < 7 ? texts[type] : "其他");
        }
    }
    void cellTexts() {
        QFETCH(QString, form);
        QFETCH(QString, record);
        Json r = Json::parse(record.toStdString());
        // These three are set after parsing and so override anything a data row gives for them.
        // The id 900 marks the record for the check on row 0.
        r["id"] = 900;
        r["name"] = "测试";
        r["create_time"] = "2030-01-02 08:09:10";
        // A share goes to the front of its list and a scheme to the end of its own, yet both are
        // expected in row 0 when the form has loaded.
        ListHost h(form, [&](SandboxMall &mall) {
            if (form == "share")
                mall.shares.insert(mall.shares.begin(), r);
            else
                mall.schemes(kindOf(form)).push_back(r);
        });
        // Makes sure that row 0 is the prepared record before its text is judged; a changed
        // listing order fails here and not with a puzzling cell text.
        QCOMPARE(h.ids().value(0), QStringLiteral("900"));
        QFETCH(QString, field);
        QTEST(h.shown(0, field), "text");
    }

    // The coupon's row is its whole record again; the editor opens with it.
    void couponOpensWithItsRecord() {
        ListHost h("coupon");
        const MosraRowPtr row = h.ctrl()->rows().at(1);
        // Both sides pass through CouponListData, so the grid row and the stored record have the
        // same keys in the same order and can be compared as text.
        const Json before = CouponListData::fromJson(gridRowMap(*row)).toJson();
        Json stored;
        // The two defaults differ, 0 and -1, so records without an id do not match each other. If
        // no record matches, stored holds nothing but "expire" and the comparison fails.
        for (const auto &c : h.mall().schemes(Kind::coupon))
            if (c.value("id", 0) == before.value("id", -1))
                stored = CouponListData::fromJson(c).toJson();
        stored["expire"] = before["expire"]; // the list reckons it from today
        QCOMPARE(QString::fromStdString(before.dump()), QString::fromStdString(stored.dump()));

        h.clickCell("name", 1); // the row first: "改" acts on the grid's current row
        h.clickCell(kFormGridModifyField, 1);
        CouponInfoPage *page = stafftest::topPage<CouponInfoPage>();
        QVERIFY(page);
        QCOMPARE(QString::fromStdString(page->coupon().toJson().dump()), QString::fromStdString(before.dump()));
        // closed with nothing: no reload
        ModalRoute::closeOwn(page);
        h.settle();
        QCOMPARE(h.sentCount("GET", "mall/coupon/list"), 1);

        // a double click on a record cell opens it too; saved, page 1 is loaded again
        h.doubleClickCell("reach", 0);
        page = stafftest::topPage<CouponInfoPage>();
        QVERIFY(page);
        QCOMPARE(page->coupon().id.value_or(0), h.ids().value(0).toInt());
        // The value true is what tells the list that the coupon was saved. Closed without a value,
        // as above, the request count stays at 1.
        ModalRoute::closeOwn(page, true);
        QVERIFY(waitFor([&] { return h.sentCount("GET", "mall/coupon/list") == 2; }));
        h.settle();

        // "新增" opens a new coupon for every customer and every goods
        drive::press(h.form->addButton());
        page = stafftest::topPage<CouponInfoPage>();
        QVERIFY(page);
        const Json fresh = page->coupon().toJson();
        // The expected text is a JSON empty string, two quotes. The fallback would dump as null,
        // so a missing key does not pass for an empty one.
        QCOMPARE(QString::fromStdString(fresh.value("tp_list", Json()).dump()), QStringLiteral(R"("")"));
        QCOMPARE(QString::fromStdString(fresh.value("select_goods_type", Json()).dump()), QStringLiteral("0"));
        // Here null is the expected value, so the fallback is 1: a record without the "id" key
        // fails, and only one that carries it as null passes.
        QCOMPARE(QString::fromStdString(fresh.value("id", Json(1)).dump()), QStringLiteral("null"));
        ModalRoute::closeOwn(page);
        h.settle();
        QCOMPARE(h.sentCount("GET", "mall/coupon/list"), 2);
    }

    // A scheme opens in its editor by its id; the record it hands back is written into that row.
    void schemeEditorsByTheirId_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("editor");
        QTest::newRow("limited-time") << "limit" << "LimitInfoPage";
        QTest::newRow("reduction") << "reach" << "ReachInfoPage";
        QTest::newRow("special price") << "special" << "SpecialInfoPage";
    }
    void schemeEditorsByTheirId() {
        QFETCH(QString, form);
        QFETCH(QString, editor);
        ListHost h(form);
        // The form word is also the path segment, so "limit" gives "mall/limit/list" and
        // "mall/limit/info".
        const QString path = QStringLiteral("mall/%1/list").arg(form), info = QStringLiteral("mall/%1/info").arg(form);
        const int id = h.ids().value(1).toInt();
        // Finds the editor by object name inside the top route, since the data rows know it only
        // as text. If it does not appear in time the result is null, which the QVERIFY after each
        // call catches.
        const auto editorOnTop = [&editor] {
            QWidget *page = nullptr;
            waitFor([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<QWidget *>(editor)); });
            return page;
        };
        h.doubleClickCell("name", 1);
        QWidget *page = editorOnTop();
        QVERIFY(page);
        QVERIFY(waitFor([&] { return h.sentCount("GET", info) == 1; }));
        QCOMPARE(custtest::sent(h.sb, "GET", info).first().queryValue("id").toInt(), id);
        // Starts from the complete row and changes two fields, so the record handed back is a full
        // one, like that of an editor.
        Json saved = gridRowMap(*h.ctrl()->rows().at(1));
        saved["name"] = "改过的方案";
        saved["status"] = 0;
        ModalRoute::closeOwn(page, FormRecord(saved));
        h.settle();
        QCOMPARE(h.shown(1, "name"), QStringLiteral("改过的方案"));
        QCOMPARE(h.shown(1, "status"), QStringLiteral("停用"));
        QCOMPARE(h.shown(0, "name") == QStringLiteral("改过的方案"), false);
        // Still the opening load alone: the new name and status came from the record handed back
        // and not from the server.
        QCOMPARE(h.sentCount("GET", path), 1);

        // "改" opens it too; closed with nothing, the row stays
        h.clickCell(kFormGridModifyField, 0);
        page = editorOnTop();
        QVERIFY(page);
        const QString first = h.shown(0, "name");
        QVERIFY(waitFor([&] { return h.sentCount("GET", info) == 2; }));
        ModalRoute::closeOwn(page);
        h.settle();
        QCOMPARE(h.shown(0, "name"), first);

        // "新增": without an id, nothing loaded; a record back reloads page 1 and the grid takes the focus
        drive::press(h.form->addButton());
        page = editorOnTop();
        QVERIFY(page);
        // QTRY_COMPARE passes at once while the count is still 2. This pause gives an unwanted
        // info request the time to show up first.
        QTest::qWait(50);
        QTRY_COMPARE(h.sentCount("GET", info), 2);
        ModalRoute::closeOwn(page);
        h.settle();
        QCOMPARE(h.sentCount("GET", path), 1);
        drive::press(h.form->addButton());
        page = editorOnTop();
        QVERIFY(page);
        ModalRoute::closeOwn(page, FormRecord{{"id", 77}, {"name", "新方案"}});
        QVERIFY(waitFor([&] { return h.sentCount("GET", path) == 2; }));
        h.settle();
        // The focus may rest on a widget inside the grid, so an ancestor of the focused widget
        // counts too.
        QVERIFY(waitFor([&] { return h.view()->hasFocus() || h.view()->isAncestorOf(QApplication::focusWidget()); }));
    }

    // Deleting the third of five schemes: asked by name, the rest renumbered, nothing loaded again.
    void schemeDeletes_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("limited-time") << "limit";
        QTest::newRow("reduction") << "reach";
        QTest::newRow("special price") << "special";
    }
    void schemeDeletes() {
        QFETCH(QString, form);
        const Kind kind = kindOf(form);
        ListHost h(form, [kind](SandboxMall &mall) {
            // Fills up to five whatever the sandbox starts with. Ids run from 50 and the day is id
            // - 40, so 50 becomes "2024-01-10"; at most five are added, which keeps the day at two
            // digits and within January.
            for (int id = 50; mall.schemes(kind).size() < 5; ++id)
                mall.schemes(kind).push_back({{"id", id}, {"name", QStringLiteral("方案%1").arg(id).toStdString()},
                                              {"create_time", QStringLiteral("2024-01-%1 08:00:00").arg(id - 40).toStdString()}});
        });
        const QString list = QStringLiteral("mall/%1/list").arg(form), info = QStringLiteral("mall/%1/info").arg(form);
        QCOMPARE(h.ctrl()->rows().size(), 5);
        // Taken before anything is deleted; the refused and the successful delete are both
        // measured against it.
        const QStringList ids = h.ids();
        const QString third = h.shown(2, "name");

        // declined: nothing sent
        h.clickCell(kFormGridDelField, 2);
        QString question;
        // Answers the open question with no and hands back its text, which has to name the row
        // clicked.
        QVERIFY(custscreen::answer(false, &question));
        h.settle();
        QVERIFY(question.contains("确认删除当前" + third + "？"));
        QCOMPARE(h.sentCount("DELETE", info), 0);

        // refused: the grid stays
        h.sb.server().answerNext("DELETE", info, SandboxReply::refusal(QStringLiteral("活动进行中，不能删除")));
        h.clickCell(kFormGridDelField, 2);
        QVERIFY(custscreen::answer(true));
        // The message shows that the refusal has arrived; only then does an unchanged list of ids
        // prove anything.
        QVERIFY(waitFor([&] { return h.toasted("活动进行中，不能删除"); }));
        h.settle();
        QCOMPARE(h.ids(), ids);

        // The prepared refusal was used up by the request before, so this one reaches the
        // sandbox's own records.
        h.clickCell(kFormGridDelField, 2);
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&] { return h.ctrl()->rows().size() == 4; }));
        QCOMPARE(custtest::queryOf(custtest::sent(h.sb, "DELETE", info).last()),
                 (custtest::Query{{"id", ids.at(2)}}));
        QStringList left = ids;
        left.removeAt(2);
        QCOMPARE(h.ids(), left);
        // The numbers close up: the rows that were 4 and 5 become 3 and 4, though the list request
        // count stays at 1.
        QCOMPARE(h.numbers(), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(h.sentCount("GET", list), 1);
        // The record has to be gone from the sandbox as well, not just from the grid.
        QVERIFY(!h.mall().scheme(kind, ids.at(2).toInt()));
    }

    // A deleted coupon: page 1 again, without it.
    void couponDeleteReloads() {
        ListHost h("coupon");
        const QStringList ids = h.ids();
        h.clickCell(kFormGridDelField, 2);
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("确认删除当前" + h.shown(2, "name") + "？"));
        // Unlike the other schemes, a deleted coupon is not taken out of the grid in place: a
        // second list request has to follow.
        QVERIFY(waitFor([&] { return h.sentCount("GET", "mall/coupon/list") == 2; }));
        h.settle();
        QCOMPARE(h.lastQueryValue("mall/coupon/list", "page"), QStringLiteral("1"));
        QStringList left = ids;
        left.removeAt(2);
        QCOMPARE(h.ids(), left);
        QVERIFY(!h.mall().scheme(Kind::coupon, ids.at(2).toInt()));
    }

    // A share opens the share page with its goods, scene and code picture; a
    // whole-mall share has no goods rather than goods 0.
    void reshare_data() {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QList<int>>("goods");
        QTest::newRow("two goods") << "2051,2053" << QList<int>{2051, 2053};
        QTest::newRow("whole mall") << "" << QList<int>{};
        // Empty parts, "-", 0 and -3 are dropped, as a goods id has to be a number above zero. Of
        // ",2052,-,0,-3," only 2052 is left.
        QTest::newRow("empty and bad parts") << ",2052,-,0,-3," << QList<int>{2052};
    }
    void reshare() {
        QFETCH(QString, ids);
        ListHost h("share", [&](SandboxMall &mall) {
            mall.shares.insert(mall.shares.begin(), Json{{"count", 2}, {"create_time", "2030-01-01 08:00:00"},
                                                         {"id", 4100}, {"ids", ids.toStdString()}, {"names", ""},
                                                         {"owner_id", 1}, {"owner_name", "王老板"},
                                                         {"share_type", 2}, {"code_image", "mina/share/10001/c.png"},
                                                         {"tips", ""}});
        });
        QCoro::waitFor(PriceLevelModel::loadPriceLevel()); // the share page offers the firm's levels
        // The share list has no modify column, so a double click on a record cell is the way in.
        h.doubleClickCell("owner_name", 0);
        auto *page = stafftest::topPage<GoodsSharePage>();
        // When the page does not open, the toasts shown so far are printed as the likely reason.
        QVERIFY2(page, qPrintable(h.toasts.texts().join('|')));
        QCOMPARE(page->sceneId(), std::optional<int>(4100));
        QCOMPARE(page->codeImage(), std::optional<QString>("mina/share/10001/c.png"));
        QTEST(page->args().idList, "goods");
        QFETCH(QList<int>, goods);
        // The same string goes straight through the parser too, so a failure here points at the
        // splitting and one above it at the way to the page.
        QCOMPARE(PromoteListForm::shareGoodsIds(ShareListData::fromJson(Json{{"ids", ids.toStdString()}})), goods);
        ModalRoute::closeOwn(page);
        h.settle();
    }

    // Supplies the rows with the "dark" column that shots fetches.
    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        // Set before the host is made, so each form is built in the look it is pictured in.
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        for (const char *form : {"coupon", "limit", "reach", "special", "share"}) {
            // A new host for each form, gone at the end of the round, so the forms do not share a
            // window or a server.
            ListHost h(form);
            custscreen::shot(h.form, QStringLiteral("%1_list_%2").arg(form, look), gallery::dir("promote"));
        }
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below it for the
// Q_OBJECT parts to be defined.
KELVO_TEST_CLASS(TestPromoteListForms);
#include "tst_promote_list_forms.moc"

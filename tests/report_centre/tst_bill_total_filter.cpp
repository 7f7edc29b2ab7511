/*
 * Checks the filter window of the bill totals form by the requests the form makes after it. Before
 * each test a new signed-in host is built and the form is opened for bill type 4, which makes the
 * first request to the bill report path. A test then opens the window, presses its buttons, and
 * reads the query of the latest request or the form's own filter. Where a reload is expected, the
 * count of requests is taken before the press and a higher one is waited for.
 */
#include "model/attr_model.h"
#include "report_centre_fixture.h"
#include "support/test_registry.h"
#include "util/theme.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/click_item.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/button/ex_button.h"

using namespace reportc;

namespace {


// A choice button drawn marked.
bool tagMarked(ExButton *b) { return b && b->args().backgroundColor == RGB::deepPrimary; }

// Counts the labels whose button is marked; a label with no button counts as unmarked.
int markedIn(BillTotalFilterPage *page, const QString &section, const QStringList &labels) {
    int n = 0;
    for (const QString &l : labels)
        n += tagMarked(page->tag(section, l)) ? 1 : 0;
    return n;
}

} // namespace

// The filter window of the report centre, driven from the bill totals form.
class TestBillTotalFilter : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportHost> h_;
    // Usable only between init and cleanup, as h_ is null outside them.
    ReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }
    // Opened within h_ and set again by init for each test; not to be used once cleanup has reset
    // h_.
    BillTotalForm *form_ = nullptr;

    int loads() { return int(reportRequests(sb(), kBill).size()); }
    // Needs at least one request to the path, which the opening of the form in init provides.
    SandboxRequest last() { return reportRequests(sb(), kBill).last(); }
    bool reloadedAfter(int before) {
        // The count is waited for first. Until the new request goes out the grid may still read as
        // idle from the load before, so waiting for idle alone could end too soon.
        return waitUntil([&] { return loads() > before; }) && ReportHost::waitIdle(form_->gridController());
    }
    bool closed() {
        return waitUntil([this] { return !h().win->findChild<BillTotalFilterPage *>(); });
    }

private Q_SLOTS:
    void init() {
        h_ = std::make_unique<ReportHost>();
        form_ = h().open<BillTotalForm>(QStringLiteral("/BillTotalForm"), Json{{"typeId", 4}});
        QVERIFY(form_);
    }
    void cleanup() { h_.reset(); }

    // At its defaults every row reads 全部 and the query holds none of the filter keys;
    // a confirm with attribute types loaded sends each type, empty.
    void defaultsSendNoFilter() {
        const SandboxRequest first = last();
        for (const char *key : {"status", "settle", "source", "attr_dict", "type_id_list", "goods_id", "tp_id"})
            QVERIFY2(!first.hasQuery(key), key);
        BillTotalFilterPage *page = openFilterPage(form_->filterButton());
        QVERIFY(page);
        int alls = 0;
        for (const QString &s : {QStringLiteral("状态"), QStringLiteral("结算"), QStringLiteral("来源")})
            alls += tagMarked(page->tag(s, QStringLiteral("全部"))) ? 1 : 0;
        // tagMarked is false for a missing button too, so 3 proves that each of the sections has
        // its 全部 button and that it is marked.
        QCOMPARE(alls, 3);
        QCOMPARE(markedIn(page, "状态", {"草稿", "已下单", "已发货"}), 0);
        QVERIFY(page->tag("单据类型", "销售单"));
        QVERIFY(!tagMarked(page->tag("单据类型", "销售单")));
        QVERIFY(!page->packages.isEmpty());
        const int before = loads();
        drive::press(page->confirmButton());
        QVERIFY(reloadedAfter(before));
        for (const char *key : {"status", "settle", "source", "type_id_list"})
            QVERIFY2(!last().hasQuery(key), key);
        // With two attribute types loaded, for example, the value is an object of two members,
        // each an empty array.
        const Json dict = Json::parse(last().queryValue("attr_dict").toStdString());
        QCOMPARE(int(dict.size()), int(QCoro::waitFor(AttrModel::getAttrPackage()).size()));
        for (const auto &[k, v] : dict.items())
            QVERIFY(v.is_array() && v.empty());
    }

    // Each button sends its code; "全部" sends none.
    void choicesSendTheirCodes_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("草稿") << "状态" << "草稿" << "status" << "0";
        QTest::newRow("已发货") << "状态" << "已发货" << "status" << "2";
        QTest::newRow("未结算") << "结算" << "未结算" << "settle" << "0";
        QTest::newRow("已结算") << "结算" << "已结算" << "settle" << "1";
        QTest::newRow("线下") << "来源" << "线下" << "source" << "0";
        QTest::newRow("微商") << "来源" << "微商" << "source" << "1";
        // The type chosen in the window goes out beside the form's own: this row expects
        // type_id_list to be 5 while type_id stays 4.
        QTest::newRow("退货单 type") << "单据类型" << "销售退货单" << "type_id_list" << "5";
    }
    void choicesSendTheirCodes() {
        QFETCH(QString, section);
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, value);
        BillTotalFilterPage *page = openFilterPage(form_->filterButton());
        QVERIFY(page);
        QVERIFY2(page->tag(section, label), qPrintable(label));
        drive::press(page->tag(section, label));
        // Waits until the press has taken effect, so that the confirm below sends the choice.
        QTRY_VERIFY(tagMarked(page->tag(section, label)));
        const int before = loads();
        drive::press(page->confirmButton());
        QVERIFY(reloadedAfter(before));
        QCOMPARE(last().queryValue(key), value);
        QCOMPARE(last().queryValue("type_id"), QString("4"));
    }

    // The goods and partner pickers open under their titles.
    void pickersShowTheirTitles_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::newRow("goods") << "货品" << "货品列表" << "base/goods/list";
        QTest::newRow("partner") << "往来单位" << "往来单位" << "base/tp/list";
    }
    void pickersShowTheirTitles() {
        QFETCH(QString, row);
        QFETCH(QString, title);
        QFETCH(QString, path);
        BillTotalFilterPage *page = openFilterPage(form_->filterButton());
        QVERIFY(page && page->item(row));
        drive::press(page->item(row)->valueArea());
        SuperSelector *picker = nullptr;
        QVERIFY(waitUntil([&picker] {
            // There may be no top route, or one that holds no picker yet; either way the wait goes
            // on until the picker is there and has loaded.
            picker = ModalRoute::top() ? ModalRoute::top()->findChild<SuperSelector *>() : nullptr;
            return picker && !picker->isLoading();
        }));
        QCOMPARE(reportRequests(sb(), path).isEmpty(), false);
        auto *heading = picker->findChild<SuperRichText *>("selectorTitle");
        QVERIFY(heading);
        QCOMPARE(heading->text(), title);
        QVERIFY(heading->isVisible());
        // isVisible holds even for a label that is covered or clipped away; a region that is not
        // empty shows that some of it can be seen.
        QVERIFY(!heading->visibleRegion().isEmpty());
    }

    // A type chosen and unchosen leaves nothing; an eleventh value of one attribute is refused.
    void attributeValuesAtMostTen() {
        QList<AttrPackageData> packs = QCoro::waitFor(AttrModel::getAttrPackage());
        QVERIFY(!packs.isEmpty());
        const int typeId = packs.first().typeId.value_or(0);
        // Fills the first attribute type up to 11 values: with 3 there at the start, n runs from 3
        // to 10 and adds eight. A type that has 11 or more gets none.
        for (qsizetype n = packs.first().attrList.size(); n < 11; ++n)
            QVERIFY(QCoro::waitFor(AttrModel::saveAttr(QStringLiteral("款%1").arg(n), typeId)));
        // The earlier list was fetched before the saves, so it is read again. The values have to
        // be saved before the window opens, since it loads its attributes then.
        packs = QCoro::waitFor(AttrModel::getAttrPackage());
        const AttrPackageData pack = packs.first();
        BillTotalFilterPage *page = openFilterPage(form_->filterButton());
        QVERIFY(page);
        const QString section = pack.typeName.value_or("");
        // The presses on indexes 0 to 9 are taken; the one on index 10 brings the toast and leaves
        // its button unmarked.
        for (int i = 0; i < 11; ++i) {
            drive::press(page->tag(section, pack.attrList[i].name.value_or("")));
            QTest::qWait(10);
        }
        QTRY_VERIFY(h().toasts.texts().contains("属性筛选项最多选择10个"));
        QVERIFY(!tagMarked(page->tag(section, pack.attrList[10].name.value_or(""))));
        drive::press(page->tag(section, pack.attrList[0].name.value_or(""))); // a chosen one still goes
        QTRY_VERIFY(!tagMarked(page->tag(section, pack.attrList[0].name.value_or(""))));
        drive::press(page->tag("单据类型", "销售单"));
        QTest::qWait(10);
        drive::press(page->tag("单据类型", "销售单"));
        QTest::qWait(10);
        const int before = loads();
        drive::press(page->confirmButton());
        QVERIFY(reloadedAfter(before));
        const Json dict = Json::parse(last().queryValue("attr_dict").toStdString());
        // Ten values were taken and one was let go, so 9 stay under the type's id, which is a
        // string key in the JSON.
        QCOMPARE(int(dict[std::to_string(typeId)].size()), 9);
        QVERIFY(!last().hasQuery("type_id_list"));
        QVERIFY(form_->filter().typeIdList.isEmpty());
    }

    // 清除筛选 clears the form's filter and reloads; the close icon keeps it and does not.
    void clearReloadsCloseDoesNot() {
        // Set straight on the form with no load, so the window has to take its opening marks from
        // this filter; 0 is the code of 草稿.
        form_->filter().status = 0;
        TpData tp;
        tp.id = 2;
        tp.name = QStringLiteral("杭州四季青服饰批发部");
        form_->filter().tp = tp;
        BillTotalFilterPage *page = openFilterPage(form_->filterButton());
        QVERIFY(page);
        QVERIFY(tagMarked(page->tag("状态", "草稿")));
        // A choice made but not confirmed: after the close the form must still hold status 0.
        drive::press(page->tag("状态", "已下单"));
        QTest::qWait(20);
        int before = loads();
        drive::press(page->closeButton());
        QVERIFY(closed());
        // A reload that must not happen cannot be waited for, so a fixed 50 ms gives one time to
        // show in the count.
        QTest::qWait(50);
        QCOMPARE(loads(), before);
        QCOMPARE(form_->filter().status, 0);
        QVERIFY(form_->filter().tp);

        // The closed() check above made sure that the old page is gone, so the search in
        // openFilterPage cannot return it.
        page = openFilterPage(form_->filterButton());
        QVERIFY(page);
        before = loads();
        drive::press(page->clearButton());
        QVERIFY(reloadedAfter(before));
        // 3 is the status with no choice made: unlike 0, which is sent as a code, it puts no
        // status key in the query.
        QCOMPARE(form_->filter().status, 3);
        QVERIFY(!form_->filter().tp);
        QVERIFY(!last().hasQuery("status") && !last().hasQuery("tp_id"));
    }
};

KELVO_TEST_CLASS(TestBillTotalFilter);
#include "tst_bill_total_filter.moc"

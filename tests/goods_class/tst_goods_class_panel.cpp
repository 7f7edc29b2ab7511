#include "model/goods_class_model.h"
#include "panel_helpers.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "util/theme.h"

#include <QTest>

using namespace classtest;

namespace {

constexpr int kCheck = 58906;
constexpr int kChevron = 59148;
const QString kClassListPath = QStringLiteral("base/goods_class/list");

const ClassSheetStyle kPick{};
const ClassSheetStyle kEdit{.canAdd = true, .editMode = true};

} // namespace

// Choosing classes, driven by clicks on the painted rows.
class TestGoodsClassPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ENV::isDark = false; }

    void choosingOutsideEditMode() {
        SignedIn fx;
        PanelHost h(kPick);
        // Loaded once, the whole tree in one call without parameters.
        QCOMPARE(fx.sent("GET", kClassListPath).size(), 1);
        QCOMPARE(fx.lastQuery(), Query{});
        QCOMPARE(names(h.col(0)), (QStringList{"全部", "上装", "下装", "鞋靴", "童装", "配饰"}));
        QVERIFY(h.col(1)->rows().isEmpty() && h.col(2)->rows().isEmpty());
        QVERIFY(!h.col(0)->showsAdd());
        QCOMPARE(row(h.col(0), "上装")->trailingIcon, std::optional<int>(kChevron));
        QCOMPARE(row(h.col(0), "上装")->trailingColor, QColor::fromRgba(0xFFCCCCCC));

        tapRow(h.col(0), "上装");
        QCOMPARE(names(h.col(1)), (QStringList{"T恤", "衬衫", "卫衣", "外套"}));
        QTRY_COMPARE(h.changed, QStringList{"上装"});
        QVERIFY(h.done.isEmpty());
        QVERIFY(row(h.col(0), "上装")->selected);
        QCOMPARE(row(h.col(0), "上装")->trailingIcon, std::optional<int>(kCheck)); // the current class

        tapRow(h.col(1), "T恤");
        QCOMPARE(names(h.col(2)), (QStringList{"短袖T恤", "长袖T恤", "Polo衫"}));
        // No longer current: the selected parent shows a primary chevron.
        QCOMPARE(row(h.col(0), "上装")->trailingIcon, std::optional<int>(kChevron));
        QCOMPARE(row(h.col(0), "上装")->trailingColor, RGB::primary);

        // A class without children completes, in column 1 as in column 2.
        tapRow(h.col(1), "卫衣");
        QTRY_COMPARE(h.done, QStringList{"卫衣"});
        QVERIFY(!row(h.col(1), "T恤")->selected);
        QVERIFY(h.col(2)->rows().isEmpty());
        tapRow(h.col(1), "T恤");
        tapRow(h.col(2), "Polo衫");
        QTRY_COMPARE(h.done, (QStringList{"卫衣", "Polo衫"}));
        QCOMPARE(h.panel->current()->name, QString("Polo衫"));
        QCOMPARE(h.panel->lastLevel(), std::optional<int>(2));

        // "全部" completes at once with the pseudo class; its next column stays empty.
        tapRow(h.col(0), "全部");
        QTRY_COMPARE(h.done.last(), QString("全部"));
        QCOMPARE(*h.panel->current()->id, 0);
        QVERIFY(h.col(1)->rows().isEmpty() && h.col(2)->rows().isEmpty());
        QCOMPARE(h.changed, (QStringList{"上装", "T恤", "卫衣", "T恤", "Polo衫", "全部"}));
        // Taps beside the rows do nothing.
        drive::click(h.col(1)->viewport(), Qt::LeftButton, {}, QPoint(20, 400));
        QTest::qWait(10);
        QTRY_COMPARE(h.changed.size(), 6);
    }

    void editModeListsAndOffersAdd() {
        SignedIn fx;
        PanelHost h(kEdit);
        QCOMPARE(names(h.col(0)), (QStringList{"上装", "下装", "鞋靴", "童装", "配饰"})); // no "全部"
        for (int level = 0; level < 3; ++level)
            QVERIFY(!h.col(level)->showsAdd()); // nothing before the first tap
        tapRow(h.col(0), "鞋靴");
        QVERIFY(h.col(0)->showsAdd() && h.col(1)->showsAdd() && !h.col(2)->showsAdd());
        tapRow(h.col(1), "靴子");
        QVERIFY(h.col(2)->rows().isEmpty());
        QVERIFY(h.col(2)->showsAdd());
        QTRY_COMPARE(h.changed, (QStringList{"鞋靴", "靴子"}));
        QTest::qWait(10);
        QTRY_VERIFY(h.done.isEmpty()); // a class without children only lists its (empty) column

        // Adding needs both flags.
        PanelHost addOnly({.canAdd = true});
        tapRow(addOnly.col(0), "鞋靴");
        QVERIFY(!addOnly.col(0)->showsAdd() && !addOnly.col(1)->showsAdd());
    }

    void givenClassAndItsAncestorsAreSelected() {
        SignedIn fx;
        PanelHost h(kPick, classNamed(12, "短袖T恤"));
        QCOMPARE(h.panel->current()->name, QString("短袖T恤"));
        QVERIFY(row(h.col(0), "上装")->selected);
        QVERIFY(!row(h.col(0), "下装")->selected);
        QCOMPARE(row(h.col(0), "上装")->trailingColor, RGB::primary);
        QVERIFY(h.col(1)->rows().isEmpty() && h.col(2)->rows().isEmpty());
        tapRow(h.col(0), "上装");
        QVERIFY(row(h.col(1), "T恤")->selected); // marked at loading
        tapRow(h.col(1), "T恤");
        // The class given at opening keeps its check mark though it is not current.
        QCOMPARE(row(h.col(2), "短袖T恤")->trailingIcon, std::optional<int>(kCheck));
        QVERIFY(!row(h.col(2), "长袖T恤")->selected);

        PanelHost top(kPick, classNamed(4, "鞋靴"));
        QCOMPARE(row(top.col(0), "鞋靴")->trailingIcon, std::optional<int>(kCheck));
        QVERIFY(!top.col(0)->showsAdd());
    }
};

// Changing the tree through the panel: every change goes over HTTP to the sandbox.
class TestGoodsClassPanelEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addClassesInARow() {
        SignedIn fx;
        ToastRecorder toasts;
        PanelHost h(kEdit);
        tapRow(h.col(0), "上装");
        tapRow(h.col(1), "外套");
        tapAdd(h.col(2));
        QLineEdit *field = dialogField();
        QVERIFY(field);
        QVERIFY(dialogShows("请输入分类名称"));
        typeText(field, "马甲");
        choose("连续新增");
        typeText(field, " 斗篷 ");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Return); // an empty entry is not sent
        typeText(field, "派克服");
        choose("新增");
        QTRY_COMPARE(names(h.col(2)), (QStringList{"夹克", "羽绒服", "风衣", "马甲", "斗篷", "派克服"}));
        QCOMPARE(fx.bodies("POST", kClassListPath),
                 (QStringList{R"({"par_id":17,"curr_id":null,"name":"马甲","ret_value":true})",
                              R"({"par_id":17,"curr_id":null,"name":"斗篷","ret_value":true})",
                              R"({"par_id":17,"curr_id":null,"name":"派克服","ret_value":true})"}));
        QCOMPARE(names(QCoro::waitFor(GoodsClassModel::loadList(17))), names(h.col(2)));

        // At the top level the parent is the root; a new parent shows its chevron.
        tapAdd(h.col(0));
        typeText(dialogField(), "内衣");
        choose("新增");
        QTRY_COMPARE(names(h.col(0)).last(), QString("内衣"));
        QVERIFY(fx.bodies("POST", kClassListPath).last().startsWith(R"({"par_id":0,)"));
        tapRow(h.col(0), "内衣");
        tapAdd(h.col(1));
        typeText(dialogField(), "文胸");
        choose("新增");
        QTRY_COMPARE(names(h.col(1)), QStringList{"文胸"});
        QCOMPARE(row(h.col(0), "内衣")->trailingIcon, std::optional<int>(kCheck));
        tapRow(h.col(1), "文胸");
        QCOMPARE(row(h.col(0), "内衣")->trailingIcon, std::optional<int>(kChevron));
        QVERIFY(toasts.texts().isEmpty());
    }

    void refusedAdd() {
        SignedIn fx;
        ToastRecorder toasts;
        UiRecorder tips{false};
        PanelHost h(kEdit);
        tapRow(h.col(0), "上装");
        tapRow(h.col(1), "外套");
        tapAdd(h.col(2));
        typeText(dialogField(), "夹克");
        choose("新增");
        QTRY_COMPARE(toasts.texts(), QStringList{"分类添加失败！"});
        QCOMPARE(tips.tips, QStringList{"|分类名称【夹克】已存在"});
        QCOMPARE(names(h.col(2)), (QStringList{"夹克", "羽绒服", "风衣"}));
    }

    void renameThroughTheMenu() {
        SignedIn fx;
        PanelHost h(kEdit);
        tapRow(h.col(0), "上装");
        rightClickRow(h.col(1), "衬衫");
        choose("修改");
        QLineEdit *field = dialogField();
        QCOMPARE(field->text(), QString("衬衫"));
        QVERIFY(field->selectedText().isEmpty());
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        clearField(field);
        typeText(field, "衬衣");
        clickNamed("okButton");
        QTRY_COMPARE(names(h.col(1)), (QStringList{"T恤", "衬衣", "卫衣", "外套"}));
        QCOMPARE(fx.bodies("PUT", kClassListPath), QStringList{R"({"id":14,"name":"衬衣"})"});
        QCOMPARE(QCoro::waitFor(GoodsClassModel::getClass(14))->name, QString("衬衣"));

        // Cancelled, or emptied: nothing is sent and the name stays.
        rightClickRow(h.col(1), "卫衣");
        choose("修改");
        dialogField();
        clickNamed("cancelButton");
        rightClickRow(h.col(1), "卫衣");
        choose("修改");
        clearField(dialogField());
        clickNamed("okButton");
        QTRY_VERIFY(!ModalRoute::top());
        QTest::qWait(50);
        QTRY_COMPARE(fx.bodies("PUT", kClassListPath).size(), 1);
        QVERIFY(row(h.col(1), "卫衣"));
    }

    void deleteThroughTheMenu() {
        SignedIn fx;
        PanelHost h(kEdit);
        tapRow(h.col(0), "上装");
        tapRow(h.col(1), "卫衣");
        rightClickRow(h.col(1), "卫衣");
        choose("删除");
        QTRY_COMPARE(names(h.col(1)), (QStringList{"T恤", "衬衫", "外套"}));
        QCOMPARE(fx.bodies("DELETE", kClassListPath), QStringList{R"({"id":16})"});
        QVERIFY(!h.panel->current());

        // A class with children asks first; its listed children go with it.
        tapRow(h.col(1), "外套");
        QCOMPARE(names(h.col(2)), (QStringList{"夹克", "羽绒服", "风衣"}));
        rightClickRow(h.col(1), "外套");
        choose("删除");
        QTRY_VERIFY(dialogShows("分类含有下级分类，是否一并删除？"));
        choose("放弃");
        QTest::qWait(50);
        QTRY_COMPARE(fx.bodies("DELETE", kClassListPath).size(), 1);
        rightClickRow(h.col(1), "外套");
        choose("删除");
        choose("确定");
        QTRY_COMPARE(names(h.col(1)), (QStringList{"T恤", "衬衫"}));
        QVERIFY(h.col(2)->rows().isEmpty());
        QCOMPARE(fx.bodies("DELETE", kClassListPath).last(), QString(R"({"id":17})"));
        QVERIFY(!QCoro::waitFor(GoodsClassModel::getClass(172)));
        QCOMPARE(QCoro::waitFor(GoodsClassModel::getClass(1))->sonCount, 2);
        // The selected class of column 1 is gone: column 2 has no parent to add to.
        ToastRecorder toasts;
        tapAdd(h.col(2));
        QCOMPARE(toasts.texts(), QStringList{"请选择上级分类"});
        QTRY_VERIFY(!ModalRoute::top()); // the menu fades out

        // A refusal is shown in a tips dialog and changes nothing.
        rightClickRow(h.col(1), "T恤");
        choose("删除");
        choose("确定");
        QTRY_VERIFY(dialogShows("该分类或其下级分类已有货品，不能删除"));
        choose("确定");
        QCOMPARE(names(h.col(1)), (QStringList{"T恤", "衬衫"}));
    }

    void moveToTopByLongPress() {
        SignedIn fx;
        PanelHost h(kEdit);
        longPressRow(h.col(0), "配饰");
        choose("置顶");
        QTRY_COMPARE(names(h.col(0)), (QStringList{"配饰", "上装", "下装", "鞋靴", "童装"}));
        QCOMPARE(fx.bodies("POST", "base/goods_class/top"), QStringList{R"({"id":3,"par_id":0})"});
        QVERIFY(h.changed.isEmpty()); // a long press is no tap
        QCOMPARE(names(QCoro::waitFor(GoodsClassModel::loadItemList(0))), names(h.col(0)));
        tapRow(h.col(0), "配饰");
        rightClickRow(h.col(1), "腰带");
        choose("置顶");
        QTRY_COMPARE(names(h.col(1)).first(), QString("腰带"));
        QCOMPARE(fx.bodies("POST", "base/goods_class/top").last(), QString(R"({"id":34,"par_id":3})"));
        // The loaded list follows, so the column comes back in the new order.
        tapRow(h.col(0), "上装");
        tapRow(h.col(0), "配饰");
        QCOMPARE(names(h.col(1)), (QStringList{"腰带", "运动袜", "帽子", "围巾"}));

        // Outside edit mode "全部" keeps the first place; the menu is offered there too.
        PanelHost pick(kPick);
        rightClickRow(pick.col(0), "童装");
        choose("置顶");
        QTRY_COMPARE(names(pick.col(0)), (QStringList{"全部", "童装", "配饰", "上装", "下装", "鞋靴"}));
        // A dismissed menu does nothing.
        rightClickRow(pick.col(0), "鞋靴");
        QTRY_VERIFY(ModalRoute::top());
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(fx.bodies("POST", "base/goods_class/top").size(), 3);
    }

    // The panel may go away while its menu, its dialogs or its calls are open.
    void panelGoneMidway() {
        SignedIn fx;
        {
            PanelHost h(kEdit);
            tapRow(h.col(0), "上装");
            fx.sandbox.server().delayNext("DELETE", kClassListPath, 300);
            rightClickRow(h.col(1), "卫衣");
            choose("删除");
            QTRY_COMPARE(fx.bodies("DELETE", kClassListPath).size(), 1);
            delete h.panel;
            QTest::qWait(400);
        }
        {
            PanelHost h(kEdit);
            tapRow(h.col(0), "上装");
            rightClickRow(h.col(1), "衬衫");
            choose("修改");
            typeText(dialogField(), "x");
            delete h.panel;
            clickNamed("okButton");
            QTest::qWait(100);
            QTRY_VERIFY(fx.bodies("PUT", kClassListPath).isEmpty());
        }
        {
            // A caller that deletes the panel from its own callback.
            HostWindow host;
            QPointer<GoodsClassPanel> panel;
            panel = new GoodsClassPanel({.onDone = [&](const GoodsClassData &) { delete panel.data(); }}, host.win.get());
            panel->resize(600, 400);
            panel->show();
            QTRY_VERIFY(panel->isLoaded());
            tapRow(panel->column(0), "全部");
            QTRY_VERIFY(!panel);
        }
    }
};

KELVO_TEST_CLASS(TestGoodsClassPanel);
KELVO_TEST_CLASS(TestGoodsClassPanelEdits);

#include "tst_goods_class_panel.moc"

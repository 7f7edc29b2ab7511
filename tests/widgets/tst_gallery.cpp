/*
 * Builds pages and dialogs from the real widgets, grabs each as an image and writes it to a PNG
 * named after the page and the look. widgets() goes through the page builders below, dialogs()
 * opens one modal after another over a host window, and both end in save(), which rejects a blank
 * picture. The look has to be switched before anything is built, because the builders read theme
 * colours while they construct. Bill type names come from the global Firm state that
 * initTestCase() fills and cleanupTestCase() clears.
 */
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widget_helpers.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/circular_progress.h"
#include "widgets/common_widget.h"
#include "widgets/count_down.h"
#include "widgets/dashed_container.h"
#include "widgets/editor/search_editor.h"
#include "widgets/slider_bar.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/number_animation.h"
#include "widgets/dialog/bill_type_dialog.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/editor/text_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/flex_list.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/text/money_text.h"
#include "util/theme.h"

#include <QDir>
#include <QPainter>
#include <QTest>

// Renders each widget family in the light and the dark look to PNG files
// under the build folder, for people to look at.
namespace {
// Both helpers use the minimum main size, so a page's size hint reflects its content and widgets()
// can size the screen from it.
QWidget *column(const QList<QWidget *> &kids) {
    return new FlexList(kids, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start, .padding = Insets::all(10)});
}

QWidget *row(const QList<QWidget *> &kids) {
    return new FlexList(kids, {.axis = FlexAxis::row, .mainSize = MainAxisSize::min, .padding = Insets::all(4)});
}

// Colours such as ThemeColor::text() are evaluated during this call, so a page built before a
// change of look would keep the old ones. That is why widgets() calls the builder anew for each
// look.
QWidget *layoutsAndButtons() {
    auto label = [](const QString &t) { return textView(t, {.fontSize = 13, .color = ThemeColor::text()}); };
    // mid() stops at the end of the list, so a table with fewer than 24 icons gives a shorter row
    // rather than an error.
    QList<QWidget *> icons;
    for (int cp : ExIcon::knownCodePoints().mid(0, 24))
        icons << new ExIcon(cp, {.size = 22});
    // The three ExIconButtons labelled RIT, CTI and CIT share one icon and differ only in
    // infoStyle and label, so the arrangements can be compared side by side. The last row uses
    // code point 12345 to show what an icon outside the table looks like.
    return column({
        new CardContainer({label("CardContainer 卡片"), label("第二行")}, {.width = 300}),
        new CardPanel({label("CardPanel 面板"), label("右侧")}, {.padding = Insets::all(10), .axis = FlexAxis::row,
                                                              .width = 300, .height = 40}),
        new FlexList({label("4"), label("1")}, {.axis = FlexAxis::row, .width = 300, .color = KitColor::chosenChip(),
                                                .flexes = {4, 1}, .alignments = {0, 2},
                                                .separator = [] { return sizedBox(1, 20); }}),
        row({new ExIconButton({.icon = 59104, .text = textView("新增", {.fontSize = 14.2, .color = ThemeColor::highlight()}),
                               .padding = Insets{10, 3, 5, 3}, .iconColor = ThemeColor::highlight(),
                               .alignment = Qt::AlignLeft | Qt::AlignVCenter, .backgroundColor = RGB::deepPrimary}),
             new ExIconButton({.icon = 59093, .text = textView("打印", {.fontSize = 14.2}), .padding = Insets{10, 3, 5, 3},
                               .backgroundColor = ThemeColor::secondaryContainer(), .outlineColor = ThemeColor::outline()}),
             new ExIconButton({.icon = 59260, .text = label("RIT"), .infoStyle = ButtonInfoStyle::RIT}),
             new ExIconButton({.icon = 59260, .text = label("CTI"), .infoStyle = ButtonInfoStyle::CTI}),
             new ExIconButton({.icon = 59260, .text = label("CIT"), .infoStyle = ButtonInfoStyle::CIT}),
             new ExIconButton({.text = label("渐变"), .width = 80, .height = 36,
                               .gradient = LinearGradient{{QColor::fromRgba(0xFFFEE6CD), QColor::fromRgba(0xFFFCC094)}}}),
             new ExIconButton({.text = label("阴影"), .margin = Insets::all(6), .width = 80, .height = 36,
                               .backgroundColor = ThemeColor::card(),
                               .shadows = {BoxShadow{.color = ThemeColor::shadow(), .blurRadius = 10}}})}),
        row(icons),
        row({new ExIcon(12345, {.size = 22}), label("← 表里没有的图标"), new MouseResizeWidget({})}),
    });
}

QWidget *texts() {
    // The first text passes styles for the marks ┋ and ‡ and wraps 12 and 3 in one and a word in
    // the other. The second repeats a sentence eight times in a box 300 wide with two lines
    // allowed, which forces the ellipsis. The hidden price and the cost total sit beside ordinary
    // ones for comparison.
    return column({
        new SuperRichText({{"┋", {.fontSize = 13, .fontWeight = 700, .color = KitColor::positive()}},
                           {"‡", {.fontSize = 15, .color = RGB::primary}}},
                          "库存：┋12┋件，‡预警‡数量 ┋3┋", {.style = TextStyle{.fontSize = 11, .color = KitColor::secondaryText()}}),
        new FlexList({new SuperRichText({}, QString("很长的一段文字，").repeated(8),
                                        {.style = TextStyle{.fontSize = 13.6}, .maxLines = 2,
                                         .overflow = TextOverflow::ellipsis})},
                     {.axis = FlexAxis::column, .width = 300}),
        new QtyText({.title = "库存总额\n", .qty = 1234.5, .style = {.fontSize = 15, .color = KitColor::positive()},
                     .align = Qt::AlignLeft, .showSign = true}),
        new PriceText({.title = "￥", .price = 88.456, .style = {.fontSize = 14.2, .fontWeight = 700}}),
        new PriceText({.title = "进价 ", .price = 20, .style = {.fontSize = 14.2}, .hidden = true}),
        new TotalText({.title = "欠款：", .titleStyle = {.fontSize = 11, .color = KitColor::secondaryText()}, .total = 560.1,
                       .style = {.fontSize = 14.2, .color = KitColor::accent()}}),
        new TotalLabel({.total = 99999.125, .style = {.fontSize = 17, .fontWeight = 700, .color = KitColor::positive()},
                        .billTypeId = 4}),
        new TotalLabel({.total = 100, .style = {.fontSize = 17, .fontWeight = 700}, .isCost = true, .billTypeId = 1}),
        new QtyLabel(std::optional<double>(36.5), 0),
        new MoneyText(textView("合计 ", {.fontSize = 13}), "1,250.00", {.fontSize = 20, .color = KitColor::accent()}),
        new TextEditor({.width = 260, .fillColor = ThemeColor::scaffoldBackground(), .hintText = "请输入"}),
        new TextEditor({.width = 260, .iniValue = "已填写", .borderColor = ThemeColor::outline(),
                        .prefix = textView("￥", {.fontSize = 13})}),
        new TextEditor({.height = std::nullopt, .width = 260, .iniValue = "第一行备注\n第二行备注",
                        .fillColor = ThemeColor::scaffoldBackground(), .maxLines = 3}),
        new TextInputTile({.title = "标题", .subTitle = "（选填）", .value = "春季上新",
                           .style = TextStyle{.fontSize = 13, .color = KitColor::positive()}}),
    });
}

// Widgets that are painted or stretch get a fixed size or width before they join the page, since
// the minimum-size rows and column would otherwise leave their extent to their own hints.
QWidget *presets() {
    auto label = [](const QString &t) { return textView(t, {.fontSize = 13, .color = ThemeColor::text()}); };
    auto *dashedBox = new QWidget;
    dashedBox->setFixedSize(60, 40);
    // The same mark painter appears twice: wide with a text here, and upright without one below.
    auto *mark = new LinePainterView(MarkPainter{}, textView(" 宽度 40 mm ", {.fontSize = 11, .color = KitColor::thinLine()}));
    mark->setFixedSize(240, 24);
    auto *vmark = new LinePainterView(MarkPainter{.axis = Qt::Vertical});
    vmark->setFixedSize(30, 30);
    auto *hline = new LinePainterView(HorizontalLine{}, textView(" 货品数据 ", {.fontSize = 12, .color = KitColor::secondaryText()}));
    hline->setFixedSize(240, 24);
    // The total is negative on purpose, to show how the bar writes such an amount. Type 4 is among
    // the ids registered in initTestCase().
    auto *bill = new BillBar({.typeId = 4, .billId = 1, .typeName = "销售单", .billCode = "XS20260305001",
                              .billDate = "2026-03-05 10:11:12", .qty = 5, .total = -20, .summary = "摘要", .comment = "备注"});
    bill->setFixedWidth(420);
    auto *save = new SaveAndCancel({});
    save->setFixedWidth(420);
    auto *search = new SearchButton("输入要求助的内容", [] {});
    search->setFixedWidth(260);
    return column({
        row({new AddBaseButton([] {}), new PrintReportButton({.title = "库存报表"}),
             selectButton({.text = "已选中", .selected = true, .onPressed = [] {}}),
             selectButton({.text = "未选中", .onPressed = [] {}}),
             selectIconButton({.text = "红色", .selected = true, .height = 30}),
             selectIconButton({.text = "蓝色", .height = 30})}),
        row({new DashedButton({.onPressed = [] {}, .height = 36, .margin = Insets::all(2)}),
             new DashedButton({.title = label("+ 增加"), .height = 36, .margin = Insets{10, 5, 10, 5}}),
             new DashedContainer(dashedBox, {.color = KitColor::thinLine(), .radius = 6}),
             new DashedContainer(sizedBox(60, 30), {.color = KitColor::secondaryText(), .shape = DashedShape::circle}),
             new DottedAddWidget(40), search}),
        row({new AddDecItem(new FlexList({label("12")}, {.axis = FlexAxis::row, .width = 30}), [] {}, [] {}),
             new CornerSlash({}), new ExButton({.text = "总仓：12件", .radius = 6, .textStyle = {.fontSize = 12},
                                                .color = ThemeColor::canvas(), .onPressed = [] {},
                                                .padding = Insets{6, 3, 6, 3}})}),
        row({mark, vmark, hline}),
        bill,
        save,
        new GreyDivider(QString("基本信息"), Insets::symmetric(12, 8)),
        row({new LabelCard({.text = "已审核", .color = QColor(Qt::white), .bkColor = KitColor::positive()}),
             new LabelCard({.text = "草稿", .color = KitColor::accent(), .borderColor = KitColor::accent()}),
             new BorderedText({.text = "分享", .style = {.fontSize = 20, .color = QColor(Qt::white)}, .strokeWidth = 3})}),
    });
}

// Many controls appear in both states, on and off or enabled and disabled, because a still picture
// can show just one state per widget.
QWidget *controls() {
    auto label = [](const QString &t) { return textView(t, {.fontSize = 13, .color = ThemeColor::text()}); };
    auto *tile = new ExTile({.title = "开单权限", .subtitle = "允许开销售单和退货单", .trailing = new FSwitch({.value = true}),
                             .padding = Insets::all(10), .titleStyle = {.fontSize = 13.6, .color = ThemeColor::text()}});
    tile->setFixedWidth(420);
    auto *item = new ItemSwitch({.title = label("显示明细"), .titleWidth = 120, .value = false,
                                 .padding = Insets::symmetric(0, 15)});
    item->setFixedWidth(420);
    auto *status = new StatusBar({.title = label("状态"), .titleWidth = 80, .texts = QStringList{"停用", "启用"},
                                  .value = true});
    status->setFixedWidth(420);
    auto *statusOff = new StatusBar({.title = label("库存预警"), .titleWidth = 80, .texts = QStringList{"停用", "启用"},
                                     .value = false});
    statusOff->setFixedWidth(420);
    auto *slider = new SliderBar({.title = label("数量小数位"), .value = 2, .min = 0, .max = 4, .sliderWidth = 200});
    slider->setFixedWidth(420);
    // The range 0.6 to 3 in 12 divisions gives steps of 0.2, so the value 1.2 falls exactly on the
    // third step.
    auto *vert = new SliderBarVert({.title = label("宽"), .value = 1.2, .min = 0.6, .max = 3, .divisions = 12});
    vert->setFixedWidth(420);
    // The edge case of a range with no length: min and max are both 1 while the value is 1.2, and
    // the slider is disabled.
    auto *vertOff = new SliderBarVert({.title = label("高"), .value = 1.2, .min = 1, .max = 1, .enabled = false});
    vertOff->setFixedWidth(420);
    // The controller is created first because the bar takes it as an argument, and is then made
    // the bar's child. Qt deletes children after the parent's own destructor body has run, so the
    // controller is still there while the bar is torn down.
    auto *pages = new PageController(5);
    auto *pageBar = new ScrollPageBar({.controller = pages, .itemCount = 10, .itemWidth = 40, .maxVisible = 3,
                                       .spacing = 20, .labels = {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月"}});
    pageBar->setFixedHeight(36);
    pages->setParent(pageBar);
    // A fractional page holds the bar between two pages, a state otherwise seen just in passing.
    // With ten items and three visible, it also shows a bar that can't fit all its labels.
    pages->setPage(4.6);
    auto *home = new PageController(0);
    // Six items have five gaps of 7 between them, 35 in all, so each item gets (420 - 35) / 6,
    // about 64.2, and the bar fills 420. The divisor 6.0 keeps the fraction; an integer division
    // would give 64 and leave one pixel over.
    auto *homeBar = new ScrollPageBar({.controller = home, .itemCount = 6, .itemWidth = (420 - 35) / 6.0, .maxVisible = 6,
                                       .spacing = 7, .labels = {"首页", "1.建档", "2.进货", "3.库存", "4.销售", "5.财务"}});
    homeBar->setFixedHeight(36);
    home->setParent(homeBar);
    home->setPage(1);
    // Start and end are equal, so the number in the picture is the same whenever the grab happens.
    auto *number = new NumberAnimation({.start = 1234.5, .end = 1234.5,
                                        .style = {.fontSize = 28, .color = KitColor::accent()}, .prefix = "￥"});
    // 26 h 3 min 4 s, or 93784 seconds, is longer than a day, so the hours part is tested beyond
    // 24. The helper is captured by copy because the callback can be called after this function
    // has returned, when a reference to the local would dangle.
    auto *countdown = new CountdownFormatted(std::chrono::seconds(26 * 3600 + 3 * 60 + 4),
                                             [label](const QString &h, const QString &m, const QString &s) {
                                                 // The cast fixes the lambda's return type as QWidget
                                                 // *, whatever type textView() returns.
                                                 return static_cast<QWidget *>(label("距结束 " + h + ":" + m + ":" + s));
                                             });
    return column({
        row({new ExCheckBox({.value = true, .title = label("全选")}), new ExCheckBox({.value = false, .title = label("零库存")}),
             new ExCheckBox({.value = true, .title = label("上下"), .style = ButtonInfoStyle::CIT}),
             new ExCheckBox({.value = false}), new FSwitch({.value = true}), new FSwitch({.value = false})}),
        new CheckBoxList({.items = {"货品", "客户", "员工"}, .selectIndex = 1, .textStyle = {.fontSize = 13, .fontWeight = 700},
                          .title = label("统计维度："), .multiple = true}),
        tile, item, status, statusOff,
        row({new MenuButton({.texts = {"全部仓库", "总仓"}, .onSelected = [](int) {}}),
             new MenuButton({.icon = 59189, .texts = {"按时间"}, .onSelected = [](int) {}, .showSelected = false}),
             new MenuButton({.onSelected = [](int) {}})}),
        new TextTabBar({.tabs = {"今日", "本周", "本月"}, .initIndex = 1, .underline = true}),
        new TextTabBar({.tabs = {"积压", "缺货"}, .mainAlignment = MainAxisAlignment::start}),
        row({new ExTab("新的申请"), new ExTab("已拒绝"), [] {
                 // The lambda is called on the spot so that the width can be set inside the list.
                 // Eighty pixels is narrow for ten characters at this place, which shows how a tab
                 // treats a text that is too long.
                 auto *t = new ExTab("已通过的客户申请很长");
                 t->setFixedWidth(80);
                 return static_cast<QWidget *>(t);
             }()}),
        slider, vert, vertOff,
        new SearchEditor({.width = 260, .hint = "输入货号，名称，条码等查找"}),
        row({number, countdown}),
        pageBar, homeBar,
    });
}

} // namespace

// The slots share global state, namely the look, the firm's settings and the list of bill types,
// so the class sets it up once and clears it at the end.
class TestGallery : public QObject {
    Q_OBJECT

    void save(QWidget *w, const QString &name) {
        // grab() renders the widget together with its children. A failed check here marks the test
        // as failed but returns from save() alone, so the caller carries on with its next step.
        const QImage img = w->grab().toImage();
        // Checked before writing, so a blank picture leaves no new file behind.
        QVERIFY2(gallery::notBlank(img), qPrintable(name + " is blank"));
        QVERIFY(img.save(gallery::dir() + "/" + name + ".png"));
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The entries stand in for configured bill
    // types: the map key and typeId are the same number, and ids 1 and 4 are used again by the
    // pages and by the bill type dialog.
    void initTestCase() {
        useFirm(2, 2, 2, false, false);
        const QList<QPair<int, QString>> types{{1, "进货单"}, {2, "进货退货单"}, {3, "采购订单"}, {4, "销售单"},
                                               {5, "销售退货单"}, {6, "销售订单"}, {7, "调拨单"}, {10, "盘点单"}};
        for (const auto &[id, name] : types) {
            BillConfigData c;
            c.typeId = id;
            c.typeName = name;
            Firm::billConfigList.insert(id, c);
        }
    }
    // These are globals that outlive the class, so they are emptied and the look is set back to
    // light, or later tests in the same process would start with this firm's data.
    void cleanupTestCase() {
        gallery::useLook(false);
        Firm::config.reset();
        Firm::data.viewCostPrice.reset();
        Firm::billConfigList.clear();
    }

    // One picture for each pair of look and page. The look is the outer loop, so it is switched
    // before the four builders run.
    void widgets() {
        for (const auto &look : gallery::kLooks) {
            gallery::useLook(look.dark);
            // std::pair deduces const char * for the names although the literals differ in length,
            // and the builders share one signature, so all four pairs have the same type and can
            // form one list.
            for (auto [name, make] : {std::pair{"buttons", &layoutsAndButtons}, std::pair{"texts", &texts},
                                      std::pair{"presets", &presets}, std::pair{"controls", &controls}}) {
                // Declared inside the loop: the content becomes its child, so each page is
                // destroyed before the next one is built.
                gallery::Screen screen;
                auto *content = make();
                content->setParent(&screen);
                // The page is at least 700 by 100 and grows with its content: a hint of 640 by 900
                // gives 700 by 900.
                screen.resize(content->sizeHint().expandedTo(QSize(700, 100)));
                // The content is sized by hand to fill the screen, as this function installs no
                // layout that would do it.
                content->resize(screen.size());
                screen.show();
                QTest::qWait(0);
                // Number animations can be asked whether they are still running, so they are
                // awaited by state; the switches below get a fixed pause instead.
                for (auto *n : screen.findChildren<NumberAnimation *>())
                    QTRY_VERIFY(!n->isRunning());
                QTest::qWait(400); // the switches' slides
                save(&screen, QString("%1_%2").arg(name, look.name));
            }
        }
    }

    // Dialogs are opened one at a time, and each is photographed and closed before the next. Most
    // values returned by the show functions are kept in variables but not read, since the test
    // wants the picture and gives no answer.
    void dialogs() {
        for (const auto &look : gallery::kLooks) {
            gallery::useLook(look.dark);
            const QString suffix = QString("_") + look.name;
            // Works on whichever route is on top, so it must be called right after its dialog was
            // opened. It waits for the fade to end, since a grab during it would be half
            // transparent, saves the window and closes the route; the last event turn lets pending
            // work from the close run before the next dialog opens.
            auto shot = [&](const QString &name) {
                QTRY_VERIFY(!ModalRoute::top()->isFading());
                QTest::qWait(30);
                save(DialogHost::window(), name + suffix);
                ModalRoute::top()->close();
                QTest::qWait(0);
            };
            HostWindow host;
            host->resize(700, 520);
            // A backdrop of the host's full size, so the dialogs are seen over a painted page. It
            // is a child of the host window, which deletes it.
            auto *bg = new gallery::Screen;
            bg->setParent(host.win.get());
            bg->resize(700, 520);
            bg->show();
            auto confirm = showConfirmDialog("确认删除┋3┋张单据吗？");
            // The searched words begin after the second ┋ mark, so the check doesn't depend on how
            // the marked count is drawn.
            QVERIFY(drive::shows(ModalRoute::top(), "张单据吗？"));
            shot("confirm");
            auto tips = showTipsDialog({.content = "保存成功，单据已过账。"});
            shot("tips");
            auto certain = showCertainDialog("已复制到剪贴板");
            shot("certain");
            auto input = showInputDialog(textView("请输入模板名称", {.fontSize = 14.2}), {.iniValue = "销售单模板"});
            shot("input");
            // The same input dialog with three lines and a line break in its initial value, to
            // show the taller, left-aligned form.
            auto lines = showInputDialog(textView("请输入备注", {.fontSize = 14.2}),
                                         {.iniValue = "周五前发货\n走德邦物流", .maxLines = 3, .textAlign = Qt::AlignLeft});
            shot("input_lines");
            auto more = showInputDialogContinue([](const QString &) {}, textView("请输入分类名称", {.fontSize = 14.2}));
            shot("input_continue");
            // Opens the dialog view directly through ModalRoute instead of a show function. The
            // transparent barrier leaves the backdrop undimmed.
            ModalRoute::open(new InputDialog({.title = "请输入分类名称"}), {.barrierColor = QColor(Qt::transparent)});
            shot("input_view");
            auto scaffold = showScaffoldDialog(textView("网格列配置的内容", {.fontSize = 13}), {.height = 300, .title = "网格列配置"});
            shot("scaffold");
            auto custom = showCustomDialog(column({textView("自定义对话框", {.fontSize = 15})}));
            shot("custom");
            // The ids 4 and 1 are both registered in initTestCase(), where their names are set.
            auto billTypes = showSelectBillTypeDialog({4, 1});
            shot("bill_types");
            ProgressDialog_shot(host);
            // This one is placed as a plain child of the backdrop and not opened as a route, so
            // shot(), which waits for and closes the top route, can't be used. It is sized,
            // positioned, shown and saved by hand.
            auto *loading = new LoadingDialog("正在加载单据信息...");
            loading->setParent(bg);
            loading->adjustSize();
            loading->move(250, 200);
            loading->show();
            QTest::qWait(30);
            save(host.win.get(), "loading" + suffix);
            // Deleting a child removes it from its parent first, so the backdrop won't delete it a
            // second time.
            delete loading;
        }
    }

private:
    // Kept apart from shot() because it saves the host window itself. The look isn't passed in, so
    // the file name takes its ending from ENV::isDark. The barrier can't be dismissed by the user,
    // but the route can still be closed from code, as the last line does.
    void ProgressDialog_shot(HostWindow &host) {
        auto *spinner = new CircularProgress({.color = KitColor::accent(), .strokeWidth = 2.5, .size = 40,
                                              .disc = ThemeColor::refreshBackground()});
        ModalRoute::open(spinner, {.barrierColor = QColor(Qt::transparent), .barrierDismissible = false});
        QTRY_VERIFY(!ModalRoute::top()->isFading());
        save(host.win.get(), QString("progress_") + (ENV::isDark ? "dark" : "light"));
        ModalRoute::top()->close();
    }
};

KELVO_TEST_CLASS(TestGallery);
#include "tst_gallery.moc"

#include "support/test_registry.h"
#include "util/firm.h"
#include "widget_helpers.h"
#include "widgets/circular_progress.h"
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
class Screen : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ThemeColor::scaffoldBackground()); }
};

QString galleryDir() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../gallery";
    QDir().mkpath(dir);
    return dir;
}

bool notBlank(const QImage &img) {
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}

QWidget *column(const QList<QWidget *> &kids) {
    return new FlexList(kids, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start, .padding = Insets::all(10)});
}

QWidget *row(const QList<QWidget *> &kids) {
    return new FlexList(kids, {.axis = FlexAxis::row, .mainSize = MainAxisSize::min, .padding = Insets::all(4)});
}

QWidget *layoutsAndButtons() {
    auto label = [](const QString &t) { return textView(t, {.fontSize = 13, .color = ThemeColor::text()}); };
    QList<QWidget *> icons;
    for (int cp : ExIcon::knownCodePoints().mid(0, 24))
        icons << new ExIcon(cp, {.size = 22});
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
        new TextInputTile({.title = "标题", .subTitle = "（选填）", .value = "春季上新",
                           .style = TextStyle{.fontSize = 13, .color = KitColor::positive()}}),
    });
}

struct Look {
    const char *name;
    bool dark;
};
const Look kLooks[] = {{"light", false}, {"dark", true}};
} // namespace

class TestGallery : public QObject {
    Q_OBJECT

    void useLook(bool dark) {
        ENV::isDark = dark;
        RGB::apply(0, dark);
    }

    void save(QWidget *w, const QString &name) {
        const QImage img = w->grab().toImage();
        QVERIFY2(notBlank(img), qPrintable(name + " is blank"));
        QVERIFY(img.save(galleryDir() + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase() {
        FirmDataConfig config;
        config.decimalQty = 2;
        config.decimalPrice = 2;
        config.decimalTotal = 2;
        config.decimalEndZero = false;
        Firm::config = config;
        Firm::data.viewCostPrice = false;
    }
    void cleanupTestCase() {
        useLook(false);
        Firm::config.reset();
        Firm::data.viewCostPrice.reset();
    }

    void widgets() {
        for (const Look &look : kLooks) {
            useLook(look.dark);
            for (auto [name, make] : {std::pair{"buttons", &layoutsAndButtons}, std::pair{"texts", &texts}}) {
                Screen screen;
                auto *content = make();
                content->setParent(&screen);
                screen.resize(content->sizeHint().expandedTo(QSize(700, 100)));
                content->resize(screen.size());
                screen.show();
                QTest::qWait(0);
                save(&screen, QString("%1_%2").arg(name, look.name));
            }
        }
    }

    void dialogs() {
        for (const Look &look : kLooks) {
            useLook(look.dark);
            const QString suffix = QString("_") + look.name;
            auto shot = [&](const QString &name) {
                QTest::qWait(30);
                save(DialogHost::window(), name + suffix);
                ModalRoute::top()->close();
                QTest::qWait(0);
            };
            HostWindow host;
            host->resize(700, 520);
            auto *bg = new Screen;
            bg->setParent(host.win.get());
            bg->resize(700, 520);
            bg->show();
            auto confirm = showConfirmDialog("确认删除┋3┋张单据吗？");
            shot("confirm");
            auto tips = showTipsDialog({.content = "保存成功，单据已过账。"});
            shot("tips");
            auto certain = showCertainDialog("已复制到剪贴板");
            shot("certain");
            auto input = showInputDialog(textView("请输入模板名称", {.fontSize = 14.2}), {.iniValue = "销售单模板"});
            shot("input");
            auto more = showInputDialogContinue([](const QString &) {}, textView("请输入分类名称", {.fontSize = 14.2}));
            shot("input_continue");
            ModalRoute::open(new InputDialog({.title = "请输入分类名称"}), {.barrierColor = QColor(Qt::transparent)});
            shot("input_view");
            auto scaffold = showScaffoldDialog(textView("网格列配置的内容", {.fontSize = 13}), {.height = 300, .title = "网格列配置"});
            shot("scaffold");
            auto custom = showCustomDialog(column({textView("自定义对话框", {.fontSize = 15})}));
            shot("custom");
            ProgressDialog_shot(host);
            auto *loading = new LoadingDialog("正在加载单据信息...");
            loading->setParent(bg);
            loading->adjustSize();
            loading->move(250, 200);
            loading->show();
            QTest::qWait(30);
            save(host.win.get(), "loading" + suffix);
            delete loading;
        }
    }

private:
    void ProgressDialog_shot(HostWindow &host) {
        auto *spinner = new CircularProgress({.color = KitColor::accent(), .strokeWidth = 2.5, .size = 40,
                                              .disc = ThemeColor::refreshBackground()});
        ModalRoute::open(spinner, {.barrierColor = QColor(Qt::transparent), .barrierDismissible = false});
        QTest::qWait(50);
        save(host.win.get(), QString("progress_") + (ENV::isDark ? "dark" : "light"));
        ModalRoute::top()->close();
    }
};

KELVO_TEST_CLASS(TestGallery);
#include "tst_gallery.moc"

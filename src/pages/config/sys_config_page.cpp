/*
 * Edits the system settings on a working copy, values_, plus three text controllers for the SKU
 * names. Most handlers write one value and call redraw, which builds the rows anew from that copy.
 * Theme mode and colour take effect as soon as they are picked; the other settings wait for save,
 * which posts saveBody and then updates the defaults held by Firm. The text scale is previewed on
 * this page alone until applyTextScale, started after a successful save, builds the main window
 * again.
 */
#include "pages/config/sys_config_page.h"

#include "forms/home/main_form.h"
#include "forms/login/login_parts.h"
#include "network/dio_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/goods_class_sheet.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/slider_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace sys_config_page {

using Json = nlohmann::ordered_json;

// The position in this list is the value used: the third text gives 2, which is cast to ThemeMode.
// Reordering the texts would change what a stored number means.
const QStringList &themeModeTexts() {
    static const QStringList t{QStringLiteral("跟随系统"), QStringLiteral("白色模式"), QStringLiteral("暗黑模式")};
    return t;
}
// The position is sent to the server as minus_stock, 0 for 仅提示, 1 for 允许 and 2 for 禁止, so the
// order must stay.
const QStringList &minusStockTexts() {
    static const QStringList t{QStringLiteral("仅提示"), QStringLiteral("允许"), QStringLiteral("禁止")};
    return t;
}

// The height of 50 matches the itemHeight that choice gives its sheet.
QWidget *sheetEntry(const QString &text) {
    auto *w = new SuperRichText({}, text, {.style = TST::content(), .textAlign = Qt::AlignCenter});
    w->setFixedHeight(50);
    return w;
}

// A row that picks one of `texts` from a sheet.
QWidget *choice(const QString &title, const QString &subtitle, const QStringList &texts, int current,
                std::function<void(int)> chosen) {
    // An index outside the list shows no value instead of reading past the end; the price level
    // row uses -1 for this when no level is set. The handler receives the position of the picked
    // text, not the text.
    auto *item = new ClickSelectItem(ClickSelectItemArgs<QString>{
        .onSelected = std::move(chosen),
        .title = title,
        .subtitle = subtitle,
        .padding = Insets::symmetric(10, 5),
        .titleStyle = TST::content(),
        .titleWidth = 220,
        .items = texts,
        .itemHeight = 50,
        .value = current >= 0 && current < texts.size() ? std::optional<QString>(texts[current]) : std::nullopt,
        .itemBuilder = [](const QString &t, int) { return sheetEntry(t); }});
    item->setObjectName(QStringLiteral("row:") + title);
    return item;
}

QWidget *note(const QString &text) {
    auto *t = new SuperRichText({{QStringLiteral("┋"), TST::contentBold()}}, text, {.style = TST::note()});
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(15, 12, 15, 6);
    l->addWidget(t);
    return box;
}

QWidget *card(const QList<QWidget *> &rows) { return new CardContainer(rows, {.padding = Insets::symmetric(0, 5)}); }

QWidget *titled(const QString &t) { return login_parts::text(t, TST::content()); }

// A selector over one list endpoint, shown as a floating window; the record picked, or none.
QCoro::Task<std::optional<Json>> pickRecord(QString storageKey, int pageSize, QString url, std::optional<Json> query,
                                            QString leadKey) {
    // Converted once because the JSON keys are std::string, and captured by value below so that
    // the row builder does not depend on this coroutine's frame.
    const std::string lead = leadKey.toStdString();
    auto *selector = new SuperSelector({.pageSize = pageSize,
                                        .storageKey = storageKey,
                                        .listUrl = url,
                                        .extraQuery = std::move(query),
                                        .itemBuilder = [lead](const Json &r, const QString &q) {
                                            // A field that is missing or not a string reads as
                                            // empty. Calling get on a value of another type would
                                            // throw while a row is being built.
                                            const auto text = [&r](const std::string &key) {
                                                const auto it = r.find(key);
                                                return it != r.end() && it->is_string()
                                                           ? QString::fromStdString(it->get<std::string>())
                                                           : QString();
                                            };
                                            return selectorRow(text(lead), text("name"), q);
                                        }});
    auto picking = Routes::inst().to(selector);
    const std::any result = co_await picking;
    // The pointer form of any_cast gives null for an empty result or one of another type, so
    // closing the selector without a pick ends as none. A record without an id is refused as well,
    // since the id is what gets saved.
    const Json *picked = std::any_cast<Json>(&result);
    if (!picked || !picked->is_object() || !picked->contains("id"))
        co_return std::nullopt;
    co_return *picked;
}

// Gives 0 for an id that is missing or not an integer, so "id": "12" as a string also gives 0.
// saveBody uses the same 0 where no price level or class is set.
int intOfJson(const Json &j) {
    const auto it = j.find("id");
    return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
}
QString nameOfJson(const Json &j) {
    const auto it = j.find("name");
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace sys_config_page

using namespace sys_config_page;

// Fills the working copy from the running settings and the Firm store. The controllers belong to
// the page, not to the rows, so text typed into the SKU names survives each redraw.
SysConfigPage::SysConfigPage(QWidget *parent)
    : InfoPageState(parent), spec_(new TextController(QString(), this)), color_(new TextController(QString(), this)),
      size_(new TextController(QString(), this)), scaleShown_(new QTimer(this)) {
    setObjectName(QStringLiteral("SysConfigPage"));
    scaleShown_->setSingleShot(true);
    scaleShown_->setInterval(250);
    // Redrawing replaces the slider itself, which would cut off a drag in progress. While the
    // handle is still held the timer starts over, and the rows are rebuilt at the first timeout
    // after it is let go.
    connect(scaleShown_, &QTimer::timeout, this, [this] {
        auto *bar = findChild<SliderBar *>(QStringLiteral("row:系统字体缩放"));
        if (bar && bar->slider()->isDragging())
            scaleShown_->start();
        else
            redraw();
    });
    Values &v = values_;
    v.textScale = ENV::fontScaleFactor;
    v.themeMode = int(SpUtil::getInt(QStringLiteral("sysThemeMode")).value_or(0));
    v.themeColor = int(SpUtil::getInt(QStringLiteral("sysThemeColor")).value_or(0));
    // Without a loaded configuration the initial numbers of Values stay and the SKU names are
    // blank, which save refuses until they are filled in.
    if (Firm::config) {
        const FirmDataConfig &c = *Firm::config;
        v.minusStock = *c.permitMinusStock;
        v.decimalQty = *c.decimalQty;
        v.decimalTotal = *c.decimalTotal;
        v.decimalPrice = *c.decimalPrice;
        spec_->setText(*c.specTypeName);
        color_->setText(*c.colorTypeName);
        size_->setText(*c.sizeTypeName);
    }
    // The defaults are optional; a missing name becomes an empty text, which the row shows as no
    // value, and a missing id becomes 0.
    if (Firm::defaultSupplier) {
        v.supplierName = Firm::defaultSupplier->name.value_or(QString());
        v.supplierId = Firm::defaultSupplier->id.value_or(0);
    }
    if (Firm::defaultWarehouse) {
        v.warehouseName = Firm::defaultWarehouse->name.value_or(QString());
        v.warehouseId = Firm::defaultWarehouse->id.value_or(0);
    }
    if (Firm::defaultUnit) {
        v.unitName = Firm::defaultUnit->name.value_or(QString());
        v.unitId = Firm::defaultUnit->id.value_or(0);
    }
    v.goodsClass = Firm::defaultGoodsClass;
    v.priceLevel = Firm::defaultPriceLevel;
}

SysConfigPage::~SysConfigPage() = default;

QWidget *SysConfigPage::buildBody() {
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 5, 0, 15);
    rows_->setSpacing(0);
    redraw();
    return body;
}

// Throws the old rows away and builds new ones from values_. Before buildBody has set rows_ there
// is nothing to fill, and the call returns.
void SysConfigPage::redraw() {
    if (!rows_)
        return;
    while (QLayoutItem *item = rows_->takeAt(0)) {
        // Many calls come from a handler of a widget inside these rows, such as a colour swatch.
        // Deleting at once would destroy the button while its handler still runs, so the widget
        // goes later from the event loop.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The page previews its own text scale; the rest of the program keeps the running one.
    const double running = ENV::fontScaleFactor;
    ENV::fontScaleFactor = values_.textScale;
    rows_->addWidget(buildRows());
    // Put back before control returns to the event loop, so nothing else is built with the preview
    // scale. buildRows must therefore stay free of waits.
    ENV::fontScaleFactor = running;
}

QWidget *SysConfigPage::buildRows() {
    Values &v = values_;
    auto *all = new QWidget;
    auto *l = new QVBoxLayout(all);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // The slider counts in thirtieths: 30 is the normal scale of 1.0, and the range 20 to 40
    // covers about 0.67 to 1.33. A position of 33.4 rounds to 33 and gives 1.1.
    auto *scale = new SliderBar({.title = titled(QStringLiteral("系统字体缩放")),
                                 .value = std::round(v.textScale * 30),
                                 .min = 20,
                                 .max = 40,
                                 .onChanged =
                                     [this](double position) {
                                         const double next = std::round(position) / 30.0;
                                         // Small movements within one step end here and leave the
                                         // timer alone. The comparison has a tolerance because the
                                         // values come from divisions.
                                         if (std::abs(next - values_.textScale) < 1e-9)
                                             return;
                                         values_.textScale = next;
                                         // Starting a running timer restarts its 250 ms, so a
                                         // quick series of steps leads to one redraw.
                                         scaleShown_->start();
                                     },
                                 .padding = Insets::symmetric(10, 5)});
    // The timer handler in the constructor finds the slider by this name, since each redraw makes
    // a new one; the two strings must match.
    scale->setObjectName(QStringLiteral("row:系统字体缩放"));

    auto *swatches = new QWidget;
    auto *sl = new QHBoxLayout(swatches);
    sl->setContentsMargins(10, 8, 10, 8);
    sl->addWidget(titled(QStringLiteral("系统主色")));
    auto *swatchNote = login_parts::text(QStringLiteral("系统大多数需要提醒性的文字、按钮、图标色彩"), TST::note());
    sl->addWidget(swatchNote, 1);
    for (int i = 0; i < RGB::kPaletteCount; ++i) {
        auto *swatch = new ExIconButton({.icon = v.themeColor == i ? std::optional<int>(58906) : std::nullopt,
                                         .text = nullptr,
                                         .onPressed =
                                             [this, i] {
                                                 // The colour is stored and shown at the tap, without
                                                 // waiting for save, and it is not part of saveBody.
                                                 // Leaving the page unsaved does not bring the old
                                                 // colour back.
                                                 values_.themeColor = i;
                                                 SpUtil::putInt(QStringLiteral("sysThemeColor"), i);
                                                 ENV::resetDarkValue();
                                                 ThemeProvider::inst().refresh();
                                                 redraw();
                                             },
                                         .iconSize = 18,
                                         .color = QColor(Qt::white),
                                         .width = 30 - 12,
                                         .height = 30 - 12,
                                         .backgroundColor = RGB::paletteColor(i, ENV::isDark),
                                         .borderRadius = Radii::all(4)});
        swatch->setObjectName(QStringLiteral("swatch:%1").arg(i));
        sl->addWidget(swatch);
    }

    auto *names = new QWidget;
    names->setObjectName(QStringLiteral("row:SKU命名"));
    auto *nl = new QHBoxLayout(names);
    nl->setContentsMargins(10, 5, 10, 5);
    nl->addWidget(titled(QStringLiteral("SKU命名")));
    // Each rebuild makes new editors over the same three controllers, which is where the typed
    // text lives.
    for (TextController *c : {spec_, color_, size_}) {
        auto *e = new TextEditor({.controller = c, .borderColor = ThemeColor::outline(), .style = TST::content()});
        nl->addWidget(e, 1);
    }

    l->addWidget(card({scale,
                       choice(QStringLiteral("暗黑模式"), QStringLiteral("调整为黑色背景"), themeModeTexts(), v.themeMode,
                              [this](int i) {
                                  // Like the colour, the mode goes to ThemeProvider at once and is
                                  // not sent with the saved settings.
                                  values_.themeMode = i;
                                  ThemeProvider::inst().setTheme(ThemeMode(i));
                                  redraw();
                              }),
                       swatches,
                       choice(QStringLiteral("允许负库存出库"), QStringLiteral("下单时，是否允许负库存出库"),
                              minusStockTexts(), v.minusStock,
                              [this](int i) {
                                  // Unlike the theme rows above, this changes the working copy
                                  // alone; it reaches the server through saveBody.
                                  values_.minusStock = i;
                                  redraw();
                              }),
                       choice(QStringLiteral("成本算法"), QStringLiteral("系统默认成本算法"), {QStringLiteral("加权平均")}, 0,
                              [](int) {}),
                       choice(QStringLiteral("批次保质期出库规则"), QStringLiteral("货品在没有指定批次时的出库规则"),
                              {QStringLiteral("先进先出")}, 0,
                              [this](int) {
                                  values_.batchRule = 0;
                                  redraw();
                              }),
                       names}));

    l->addWidget(note(QStringLiteral("┋数字小数位┋\n例：数量可以输入1.59斤，则小数位设置为2")));
    // A pointer to member lets one builder serve three fields. The position is rounded on the way
    // in, so 1.6 is kept as 2 decimals. No redraw follows, as it would replace the slider under
    // the user's hand.
    const auto decimals = [this](const QString &title, double Values::*field) {
        auto *bar = new SliderBar({.title = titled(title),
                                   .value = values_.*field,
                                   .min = 0,
                                   .max = 4,
                                   .onChanged = [this, field](double d) { values_.*field = std::round(d); },
                                   .padding = Insets::symmetric(10, 5)});
        bar->setObjectName(QStringLiteral("row:") + title);
        return bar;
    };
    l->addWidget(card({decimals(QStringLiteral("数量小数位"), &Values::decimalQty),
                       decimals(QStringLiteral("金额小数位"), &Values::decimalTotal),
                       decimals(QStringLiteral("单价小数位"), &Values::decimalPrice)}));

    l->addWidget(note(QStringLiteral("┋默认数据┋\n设置开单、建档的默认值，用你最常见数据，减少工作量")));
    // Builds a row that opens a picker. An empty text is turned into no value, so the row can tell
    // an unset default from a named one.
    const auto pick = [](const QString &title, const QString &subtitle, const QString &value, std::function<void()> tap) {
        auto *item = new ClickItem({.onTap = std::move(tap),
                                    .title = title,
                                    .value = value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                                    .subtitle = subtitle,
                                    .titleStyle = TST::content(),
                                    .titleWidth = 220});
        item->setObjectName(QStringLiteral("row:") + title);
        return item;
    };
    QStringList levels;
    // The index is taken before the name is appended, so it equals the entry's own position: with
    // ids 4, 7 and 9 and 7 chosen, one name is already in the list and levelAt becomes 1. With no
    // match it stays -1.
    int levelAt = -1;
    for (const PriceLevelData &p : Firm::priceLevelList) {
        if (v.priceLevel && *p.id == *v.priceLevel->id)
            levelAt = int(levels.size());
        levels << *p.name;
    }
    l->addWidget(card({pick(QStringLiteral("默认供应商"), QStringLiteral("进货开单默认带入供应商"), v.supplierName,
                            [this] { (void)pickSupplier(); }),
                       pick(QStringLiteral("默认仓库"), QStringLiteral("做单默认带入仓库"), v.warehouseName,
                            [this] { (void)pickWarehouse(); }),
                       pick(QStringLiteral("默认分类"), QStringLiteral("新建货品默认分类"),
                            v.goodsClass ? v.goodsClass->name : QString(), [this] { (void)pickClass(); }),
                       pick(QStringLiteral("默认单位"), QStringLiteral("新建货品默认单位"), v.unitName,
                            [this] { (void)pickUnit(); }),
                       choice(QStringLiteral("默认报价类型"), QStringLiteral("新建客户默认报价类型"), levels, levelAt,
                              [this](int i) {
                                  // The texts were built in the order of priceLevelList, so the
                                  // position leads back to the record. It is checked against the
                                  // list as it is now, which may differ from the one the row was
                                  // built from.
                                  if (i >= 0 && i < Firm::priceLevelList.size())
                                      values_.priceLevel = Firm::priceLevelList[i];
                                  redraw();
                              })}));
    return all;
}

QCoro::Task<> SysConfigPage::pickSupplier() {
    QPointer<SysConfigPage> self(this);
    // The extra query narrows the list to records of type "0"; the warehouse and unit pickers send
    // none.
    std::optional<Json> suppliersOnly = Json::object();
    (*suppliersOnly)["type"] = "0";
    auto picking = pickRecord(QStringLiteral("SearchSupplier"), 30, QStringLiteral("base/tp/list"),
                              std::move(suppliersOnly), QStringLiteral("tel"));
    const auto picked = co_await picking;
    // A selector closed without a pick keeps the earlier supplier, and a page that is gone is not
    // written to.
    if (!self || !picked)
        co_return;
    values_.supplierId = intOfJson(*picked);
    values_.supplierName = nameOfJson(*picked);
    redraw();
}

QCoro::Task<> SysConfigPage::pickWarehouse() {
    QPointer<SysConfigPage> self(this);
    auto picking = pickRecord(QStringLiteral("SearchWarehouse"), 30, QStringLiteral("base/warehouse/list"),
                              std::nullopt, QStringLiteral("code"));
    const auto picked = co_await picking;
    if (!self || !picked)
        co_return;
    // Id and name are replaced together, because the row shows the name while saveBody sends the
    // id.
    values_.warehouseId = intOfJson(*picked);
    values_.warehouseName = nameOfJson(*picked);
    redraw();
}

// Works like the other record pickers, with the code as the leading text of a row and a smaller
// page of 20.
QCoro::Task<> SysConfigPage::pickUnit() {
    QPointer<SysConfigPage> self(this);
    auto picking = pickRecord(QStringLiteral("SearchUnit"), 20, QStringLiteral("base/unit/list"), std::nullopt,
                              QStringLiteral("code"));
    const auto picked = co_await picking;
    if (!self || !picked)
        co_return;
    values_.unitId = intOfJson(*picked);
    values_.unitName = nameOfJson(*picked);
    redraw();
}

QCoro::Task<> SysConfigPage::pickClass() {
    QPointer<SysConfigPage> self(this);
    auto sheet = showClassSheet(values_.goodsClass, ClassSheetStyle{}, ClassSheetArgs{.position = SheetPosition::bottom});
    const auto picked = co_await sheet;
    // A class with id 0 is treated like no pick, and the previous class stays. In saveBody 0
    // stands for having no default class.
    if (!self || !picked || *picked->id == 0)
        co_return;
    values_.goodsClass = *picked;
    redraw();
}

// Collects what the server keeps. Theme mode, colour and text scale are left out, being handled on
// this side. An unset price level or class is sent as 0 rather than omitted.
Json SysConfigPage::saveBody() const {
    const Values &v = values_;
    Json body;
    body["price_level_id"] = v.priceLevel ? int(*v.priceLevel->id) : 0;
    body["minus_stock"] = v.minusStock;
    body["default_whse_id"] = v.warehouseId;
    body["default_spl_id"] = v.supplierId;
    body["default_unit_id"] = v.unitId;
    body["default_class_id"] = v.goodsClass ? int(*v.goodsClass->id) : 0;
    body["decimal_qty"] = double(v.decimalQty);
    body["decimal_total"] = double(v.decimalTotal);
    body["decimal_price"] = double(v.decimalPrice);
    // The page offers a single outbound rule, first in first out, at position 0, so the value is
    // fixed.
    body["batch_goods_flow"] = 0;
    body["spec_type_name"] = spec_->text().trimmed().toStdString();
    body["color_type_name"] = color_->text().trimmed().toStdString();
    body["size_type_name"] = size_->text().trimmed().toStdString();
    return body;
}

// The task is dropped on purpose: a QCoro task starts at the call and runs on without its handle.
void SysConfigPage::onSaveInfo() { (void)save(); }

QCoro::Task<> SysConfigPage::save() {
    if (saving_)
        co_return;
    // Tested before saving_ is set and before the question, so a blank name costs no dialog. The
    // names are trimmed as in saveBody, which makes a name of spaces count as blank.
    for (TextController *c : {spec_, color_, size_})
        if (c->text().trimmed().isEmpty()) {
            Toast::show(QStringLiteral("SKU命名不能为空!"));
            co_return;
        }
    QPointer<SysConfigPage> self(this);
    saving_ = true;
    const login_parts::BusyReset<SysConfigPage> reset{self, &SysConfigPage::saving_};
    // The page is tested after the answer too, because saveBody below reads its members.
    if (!co_await showConfirmDialog(QStringLiteral("确认保存当前配置吗？")) || !self)
        co_return;
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("other/config/system"), .postParam = saveBody()};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // On failure the page stays open with its values untouched, so the user can save again.
    if (!reply.ok() || !self)
        co_return;
    Toast::show(QStringLiteral("系统配置信息保存成功!"));
    // The defaults the page chose enter the firm store only now that the server has them.
    Firm::defaultGoodsClass = values_.goodsClass;
    Firm::defaultPriceLevel = values_.priceLevel;
    // Copied before the page is closed below, since values_ may not outlive the call to back.
    const double scale = values_.textScale;
    auto reloading = Firm::refreshConfig();
    Q_UNUSED(reloading);
    Routes::inst().back(true);
    // Compared with the running scale, which redraw has put back after each preview. An unchanged
    // scale skips the rebuild and leaves the open tabs alone.
    if (std::abs(scale - ENV::fontScaleFactor) > 1e-9) {
        auto applying = applyTextScale(scale);
        Q_UNUSED(applying);
    }
}

// The new scale reaches every font by building the main window again, so the
// user stays signed in; open tabs go with it, each asked first if it holds input.
QCoro::Task<bool> SysConfigPage::applyTextScale(double scale) {
    // Goes from the last tab down to index 1, so a tab closed on the way does not shift those
    // still to be asked. The tab at index 0 is not asked.
    if (FormTabHost *tabs = FormTabHost::current())
        for (int i = tabs->count() - 1; i > 0; --i) {
            // isExit may wait for the user, and the tab can disappear meanwhile; the pointer shows
            // that afterwards.
            QPointer<QWidget> page = tabs->page(i);
            auto *guard = dynamic_cast<TabLeaveGuard *>(page.data());
            if (!guard)
                continue;
            // Brought to the front so the user sees which tab the question is about.
            tabs->setCurrentIndex(i);
            // One refusal, or a tab that vanished during its question, stops the whole change. The
            // scale is then just stored, and the running one and the open window stay as they are.
            if (!co_await guard->isExit() || !page) {
                Toast::show(QStringLiteral("新的字体大小将在下次登录时生效"));
                SpUtil::putDouble(QStringLiteral("fontScaleFactor"), scale);
                co_return false;
            }
        }
    SpUtil::putDouble(QStringLiteral("fontScaleFactor"), scale);
    // Set before MainForm::enter, because the new window has to be built with the new scale.
    ENV::fontScaleFactor = scale;
    if (QWidget *shell = Routes::navigator() ? Routes::navigator()->parentWidget() : nullptr) {
        // Scaled from the application font, not from the shell's current one, so repeated changes
        // do not multiply: 9 points at 1.1 give 9.9, and a later 1.2 gives 10.8.
        QFont f = QApplication::font();
        f.setPointSizeF(f.pointSizeF() * scale);
        shell->setFont(f);
    }
    ThemeProvider::inst().apply();
    MainForm::enter();
    co_return true;
}

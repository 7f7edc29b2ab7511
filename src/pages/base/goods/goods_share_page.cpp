/*
 * Builds a page where goods are arranged, priced for a price level and shared as a picture with a
 * mini-program code. A deferred start loads prices into goods_ and gets the code into codeBytes_;
 * edits then change goods_ or greeting_, and redraw() rebuilds the card from that state. Saving
 * sends the goods, greeting and scene id, uploading a newly made code first, and picture sharing
 * saves before it captures the card. Coroutines hold a QPointer and check it before touching the
 * page after a wait, and they find goods again by id because indexes may have shifted.
 */
#include "pages/base/goods/goods_share_page.h"

#include "model/common_model.h"
#include "network/dio_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/tencent_cos.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/logo_button.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/list/list_sheet.h"
#include "widgets/media/image_capture.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace goods_share_page {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kShareBackIcon = 0xE7BA;
constexpr int kShareSaveIcon = 0xE61A;
constexpr int kTipsIcon = 0xE6E0;
constexpr int kLevelIcon = 0xE782;
constexpr int kPriceIcon = 0xE641;
constexpr int kResetIcon = 0xE63D;
constexpr int kDialogCloseIcon = 0xE620;
constexpr int kMiniProgIcon = 0xE6A5;
constexpr int kImageIcon = 0xE799;
// Limits only what the card draws. Goods past the twentieth stay in goods_ and are still sent by
// saveSharePrice(), so moving one to the top brings it onto the card.
constexpr int kShownGoods = 20;
// Appended to a picture's address; the image service then returns a 640x640 crop taken from the
// centre.
const char *const kPhotoStyle = "?imageMogr2/crop/640x640/gravity/center";

// A goods picture: a long press opens the goods' sheet.
class SharePicture : public Pressable {
public:
    // Adding the child to this layout makes it a child widget of the picture, so it is destroyed
    // together with it.
    SharePicture(QWidget *child, std::function<void()> onLongPress) : onLong_(std::move(onLongPress)) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
    }

protected:
    bool hasClick() const override { return false; }
    bool hasLongPress() const override { return true; }
    void click() override {}
    void longPress() override {
        // The callback is copied first because it may lead to a redraw that disposes of this
        // widget; the local copy keeps the running function alive whatever happens to onLong_.
        if (auto f = onLong_)
            f();
    }

private:
    std::function<void()> onLong_;
};

// Falls back to two decimals while no firm configuration is loaded, so the price dialogs work
// without one.
int priceDecimals() { return Firm::config ? Firm::config->decimalPrice.get() : 2; }

QString levelPriceText(double v) { return doubleToStr(roundTo(v, priceDecimals())); }

} // namespace
} // namespace goods_share_page

namespace gsp = goods_share_page;

// The argument is moved into args_ first and the other initialisers read args_, not the emptied
// parameter. Members are initialised in declaration order, so args_ must stay declared ahead of
// sceneId_ and codeImage_. sceneId_ may later receive a new scene, while args_.sceneId keeps
// telling whether the page was opened on an existing one.
GoodsSharePage::GoodsSharePage(GoodsShareArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), sceneId_(args_.sceneId), codeImage_(args_.codeImage) {
    setObjectName(QStringLiteral("GoodsSharePage"));
    // Levels of type "P" are left out here, once, so neither the menu nor the default level can
    // offer them.
    for (const PriceLevelData &level : Firm::priceLevelList)
        if (level.type.get() != QLatin1String("P"))
            levelList_.append(level);

    auto *titleRow = new QWidget;
    auto *tl = new QHBoxLayout(titleRow);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *back = new ExIconButton({.icon = gsp::kShareBackIcon, .text = nullptr, .onPressed = [this] { leave(); },
                                   .color = ThemeColor::titleBarIcon()});
    back->setObjectName(QStringLiteral("backButton"));
    tl->addWidget(back);
    tl->addWidget(new MouseMovedTitle(textView(QStringLiteral("货品分享"), TST::title())), 1);
    auto *save = new ExIconButton({.icon = gsp::kShareSaveIcon,
                                   .text = textView(QStringLiteral("保存\n分享"), {.fontSize = 12}),
                                   .onPressed = [this] { (void)saveAndClose(); }});
    save->setObjectName(QStringLiteral("saveButton"));
    tl->addWidget(save);
    fillBackground(titleRow, ThemeColor::appBar());

    auto *tools = new QWidget;
    auto *ol = new QHBoxLayout(tools);
    ol->setContentsMargins(6, 4, 6, 4);
    auto *tips = new ExIconButton({.icon = gsp::kTipsIcon, .text = textView(QStringLiteral("提示语"), TST::body()),
                                   .onPressed = [this] { (void)editGreeting(); },
                                   .infoStyle = ButtonInfoStyle::RIT});
    tips->setObjectName(QStringLiteral("tipsButton"));
    ol->addWidget(tips);
    ol->addStretch(1);
    QStringList names;
    // The names follow the order of levelList_, because the menu reports only a position and
    // selectLevel() uses it directly as an index into that list.
    for (const PriceLevelData &level : levelList_)
        names.append(level.name.get());
    levelMenu_ = new MenuButton({.icon = gsp::kLevelIcon, .texts = names, .onSelected = [this](int i) { selectLevel(i); }});
    levelMenu_->setObjectName(QStringLiteral("levelMenu"));
    ol->addWidget(levelMenu_);

    card_ = new QWidget;
    card_->setObjectName(QStringLiteral("shareCard"));
    fillBackground(card_, ThemeColor::card());
    cardColumn_ = new QVBoxLayout(card_);
    cardColumn_->setContentsMargins(12, 12, 12, 12);
    auto *scroll = new QScrollArea;
    // The card takes the viewport's width and grows downwards with its content, which is why the
    // horizontal scroll bar can be switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(card_);
    fillBackground(scroll->viewport(), ThemeColor::scaffoldBackground());

    auto *bottom = new QWidget;
    fillBackground(bottom, ThemeColor::card());
    auto *bl = new QHBoxLayout(bottom);
    auto *mini = new ExIconButton({.icon = gsp::kMiniProgIcon, .text = textView(QStringLiteral("分享小程序"), TST::body()),
                                   .onPressed = [this] { (void)shareTo(QStringLiteral("miniProg")); },
                                   .infoStyle = ButtonInfoStyle::RIT});
    mini->setObjectName(QStringLiteral("miniProgButton"));
    auto *image = new ExIconButton({.icon = gsp::kImageIcon, .text = textView(QStringLiteral("分享图片"), TST::body()),
                                    .onPressed = [this] { (void)shareTo(QStringLiteral("image")); },
                                    .infoStyle = ButtonInfoStyle::RIT});
    image->setObjectName(QStringLiteral("imageButton"));
    bl->addWidget(mini, 1);
    bl->addWidget(image, 1);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(titleRow);
    l->addWidget(tools);
    l->addWidget(scroll, 1);
    l->addWidget(bottom);
    fillBackground(this, ThemeColor::scaffoldBackground());

    // Start-up waits for the event loop because leave() looks for a modal route around the page,
    // and no route can hold it while its constructor is still running. priceLevel_ must be set
    // before the price load, which reads it when there is no scene. The load also picks its
    // parameters before its first wait, so it sees the sceneId_ the page was opened with, not the
    // one buildACode() may set later.
    QPointer<GoodsSharePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->levelList_.isEmpty()) {
            // Every level is a cost level: nothing may be offered to customers.
            Toast::show(QString::fromUtf8(kNoLevel));
            self->leave();
            return;
        }
        self->priceLevel_ = self->levelList_.first();
        (void)self->loadGoodsSharePrice(std::nullopt);
        (void)self->buildACode();
    });
    // Draws the card before anything is loaded: no goods and no code yet, just the hint line at
    // the bottom.
    redraw();
}

GoodsSharePage::~GoodsSharePage() = default;

// The page can be shown in a modal route or as an ordinary page. In the first case only its own
// route is closed; otherwise the navigator goes back one step.
void GoodsSharePage::leave() {
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this);
    else
        Routes::inst().back();
}

// ---- Loading

QCoro::Task<> GoodsSharePage::loadGoodsSharePrice(std::optional<int> chosenLevel) {
    // Picks one price source: an explicitly chosen level wins, then the default level for a new
    // share, and otherwise the prices stored under the existing scene. A successful load replaces
    // goods_ as a whole, so price edits, reordering and removals made before it are dropped.
    QPointer<GoodsSharePage> self(this);
    // Numbers each load so that a late reply can be recognised. If level A starts load 2 and level
    // B load 3, A's reply finds priceGeneration_ at 3 and is ignored, even when it arrives last.
    const int generation = ++priceGeneration_;
    QStringList ids;
    for (int id : args_.idList)
        ids.append(QString::number(id));
    QueryParams params{{QStringLiteral("id_list"), ids.join(QLatin1Char(','))}};
    if (chosenLevel)
        params.set(QStringLiteral("level_id"), *chosenLevel);
    else if (!sceneId_)
        params.set(QStringLiteral("level_id"), priceLevel_->id.get());
    else
        params.set(QStringLiteral("scene_id"), *sceneId_);
    // Stays empty unless the request succeeds. A success without an entity stores an empty list
    // instead, so "no goods" and "load failed" remain distinct below.
    std::optional<QList<GoodsListPriceData>> loaded;
    RequestArgs<GoodsListPriceEntity> call{
        .url = QStringLiteral("mina/share/price"),
        .getParam = std::move(params),
        .onSuccess = [&loaded](std::optional<GoodsListPriceEntity> e, int) { loaded = e ? e->data : QList<GoodsListPriceData>(); },
    };
    ++pending_;
    co_await DioUtils::instance().requestNetwork(std::move(call));
    if (!self)
        co_return;
    // Counted down before the generation check, so that a superseded or failed load also stops
    // counting as pending.
    --pending_;
    if (generation != priceGeneration_ || !loaded)
        co_return; // a later level was chosen meanwhile, or the load failed
    goods_ = *loaded;
    redraw();
}

// Fills codeBytes_ in one of two ways. Without a stored picture a new code is requested and its
// scene becomes the page's scene; with one, the stored picture is fetched and the scene stays as
// it is.
QCoro::Task<> GoodsSharePage::buildACode() {
    QPointer<GoodsSharePage> self(this);
    ++pending_;
    if (!codeImage_) {
        auto making = CommonModel::buildGoodsAcCode(args_.idList, sceneId_ ? QString::number(*sceneId_) : QString());
        const std::optional<nlohmann::ordered_json> code = co_await making;
        if (!self)
            co_return;
        --pending_;
        const QString stream = code ? QString::fromStdString(code->value("stream", std::string())) : QString();
        if (!code || stream.isEmpty()) {
            Toast::show(QString::fromUtf8(kNoCode));
            co_return;
        }
        codeBytes_ = QByteArray::fromBase64(stream.toLatin1());
        // The id may arrive as a JSON string or as a number: "123" and 123 both reach strToInt()
        // as the text 123. Calling get<std::string>() on a number would throw, hence the type
        // test.
        const auto idAt = code->find("id");
        const QString id = idAt == code->end() ? QString()
                           : idAt->is_string() ? QString::fromStdString(idAt->get<std::string>())
                                               : QString::fromStdString(idAt->dump());
        const int scene = int(strToInt(id));
        sceneId_ = scene;
        // Marks the code as existing only in memory. saveSharePrice() uploads the picture while
        // this is set and clears it once the server has accepted the save.
        unsavedCode_ = scene;
    } else {
        auto loading = ImageUtils::loadImageBytes(
            ImageUtils::imageUrl(*codeImage_, QStringLiteral("?imageMogr2/crop/400x400/gravity/center")));
        const std::optional<QByteArray> bytes = co_await loading;
        if (!self)
            co_return;
        --pending_;
        // A failed fetch leaves codeBytes_ empty, and redraw() then omits the code from the card.
        codeBytes_ = bytes;
    }
    redraw();
}

// ---- Choices

void GoodsSharePage::selectLevel(int index) {
    if (index < 0 || index >= levelList_.size())
        return;
    // Set before the load starts, since saving and the price dialogs take the level's id and name
    // from priceLevel_, not from the reply.
    priceLevel_ = levelList_[index];
    (void)loadGoodsSharePrice(priceLevel_->id.get());
}

QCoro::Task<> GoodsSharePage::editGreeting() {
    QPointer<GoodsSharePage> self(this);
    auto asking = showInputDialog(textView(QStringLiteral("请输入分享提示语"), TST::title()),
                                  {.iniValue = greeting_, .maxLines = 3, .textAlign = Qt::AlignLeft});
    const std::optional<QString> text = co_await asking;
    if (!self || !text)
        co_return; // cancelled: the greeting stays
    // An emptied text is accepted too: redraw() skips an empty greeting, so this is how the line
    // is removed from the card.
    greeting_ = *text;
    redraw();
}

// Goods with exactly one price entry get a plain input dialog. Any other number of entries goes to
// editSpecPrices(), which shows one row per entry.
QCoro::Task<> GoodsSharePage::editPrice(int index) {
    if (index < 0 || index >= goods_.size() || !priceLevel_)
        co_return;
    if (goods_[index].priceList.get().size() != 1) {
        co_await editSpecPrices(index);
        co_return;
    }
    QPointer<GoodsSharePage> self(this);
    // The id is kept instead of the index because goods_ may be reloaded, reordered or shortened
    // while the dialog is open.
    const int goodsId = goods_[index].id.get();
    auto asking = showInputDialog(textView(QStringLiteral("请输入新的的") + priceLevel_->name.get(), TST::title()),
                                  {.decimalPlaces = gsp::priceDecimals(),
                                   .iniValue = roundToPrice(goods_[index].price),
                                   .keyboardType = KeyboardType::decimal});
    const std::optional<QString> text = co_await asking;
    if (!self || !text)
        co_return;
    for (GoodsListPriceData &g : goods_) {
        if (g.id.get() != goodsId)
            continue;
        const double v = strToDouble(*text);
        // The price is held twice and both copies must agree: g.price is what the tile shows,
        // while the entry's price is what saveSharePrice() sends.
        g.price = v;
        QList<GoodsListPriceDataPriceList> list = g.priceList.get();
        list.first().price = v;
        // The list was edited as a copy, so without this assignment the new price would not reach
        // the goods.
        g.priceList = list;
    }
    redraw();
}

QCoro::Task<> GoodsSharePage::editSpecPrices(int index) {
    QPointer<GoodsSharePage> self(this);
    // Copied out of goods_, because a reload during the dialog would replace the element that a
    // reference points to.
    const GoodsListPriceData goods = goods_[index];
    const QList<GoodsListPriceDataPriceList> entries = goods.priceList.get();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("specPriceDialog"));
    auto *l = new QVBoxLayout(box);
    auto *head = new QHBoxLayout;
    head->addWidget(textView(QStringLiteral("  请输入新的") + priceLevel_->name.get(), TST::bodyBold()), 1);
    QList<TextEditor *> fields;
    // fields is captured by reference because it is still empty here and is filled by the loop
    // below; a copy would reset nothing. It lives in the coroutine, which waits until the dialog
    // closes. Rows and entries share one order, so index i means the same spec in both. Reset puts
    // back the level's own price, not the price the dialog opened with.
    auto *reset = new ExIconButton({.icon = gsp::kResetIcon, .text = textView(QStringLiteral("重置"), TST::body()),
                                    .onPressed = [&fields, entries] {
                                        for (int i = 0; i < fields.size(); ++i)
                                            fields[i]->controller()->setText(gsp::levelPriceText(entries[i].levelPrice.get()));
                                    }});
    reset->setObjectName(QStringLiteral("resetButton"));
    head->addWidget(reset);
    l->addLayout(head);
    auto *rows = new QWidget;
    auto *rl = new QVBoxLayout(rows);
    for (const GoodsListPriceDataPriceList &e : entries) {
        auto *row = new QHBoxLayout;
        row->addWidget(textView(e.specName.get(), TST::body()), 1);
        auto *field = new TextEditor({.height = 30, .width = 100, .iniValue = roundToPrice(e.price.get()),
                                      .decimalPlaces = gsp::priceDecimals(), .hintText = QStringLiteral("请输入"),
                                      .keyboardType = KeyboardType::decimal, .textAlign = Qt::AlignRight});
        field->setObjectName(QStringLiteral("specPrice"));
        fields.append(field);
        row->addWidget(field);
        rl->addLayout(row);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    // The rows scroll within half the window's height, but never less than 120: a window 900 high
    // gives 450, while one 200 high gives 120 instead of 100.
    scroll->setMaximumHeight(std::max(120, (window() ? window()->height() : 600) / 2));
    l->addWidget(scroll, 1);
    auto *foot = new QHBoxLayout;
    // Closing with false discards the typed prices, as does a dialog that ends without any result;
    // only the other button's true lets the code below write to goods_.
    auto *close = new ExIconButton({.icon = gsp::kDialogCloseIcon, .text = nullptr,
                                    .onPressed = [box] { ModalRoute::closeOwn(box, false); }});
    close->setObjectName(QStringLiteral("closeButton"));
    auto *ok = new ExIconButton({.icon = gsp::kShareSaveIcon, .text = nullptr,
                                 .onPressed = [box] { ModalRoute::closeOwn(box, true); }});
    ok->setObjectName(QStringLiteral("okButton"));
    foot->addWidget(close, 1);
    foot->addWidget(ok, 1);
    l->addLayout(foot);
    // The texts are kept as typed: the dialog's widgets are gone once it closes.
    QStringList typed;
    // Each text is stored once up front, so a row that is never touched keeps its opening price.
    // The box is the connection's context object, so the handlers, which refer to the local list
    // typed, are disconnected when the dialog is destroyed.
    for (int i = 0; i < fields.size(); ++i) {
        typed.append(fields[i]->controller()->text());
        QObject::connect(fields[i]->controller(), &TextController::textChanged, box,
                         [&typed, i](const QString &t) { typed[i] = t; });
    }
    auto showing = showCustomDialog<bool>(box);
    const std::optional<bool> saved = co_await showing;
    if (!self || !saved || !*saved)
        co_return;
    for (GoodsListPriceData &g : goods_) {
        if (g.id.get() != goods.id.get())
            continue;
        QList<GoodsListPriceDataPriceList> list = g.priceList.get();
        // Prices are matched by position. The second bound covers a list that was reloaded with
        // more entries while the dialog was open: the extra ones keep their prices.
        for (int i = 0; i < list.size() && i < typed.size(); ++i) {
            const double v = strToDouble(typed[i]);
            list[i].price = v;
            // The tile shows the default spec's price, so that one is mirrored into g.price. With
            // specs 11 and 12, default 12, and typed prices 5 and 7, the entries become 5 and 7
            // and the tile shows 7.
            if (list[i].specId.get() == g.defSpecId.get())
                g.price = v;
        }
        g.priceList = list;
    }
    redraw();
}

QCoro::Task<> GoodsSharePage::goodsMenu(int index) {
    if (index < 0 || index >= goods_.size())
        co_return;
    QPointer<GoodsSharePage> self(this);
    const int goodsId = goods_[index].id.get();
    auto *title = textView(QStringLiteral("你选择了：") + goods_[index].name.get() + QStringLiteral("..."), TST::bodyBold());
    QList<QWidget *> entries;
    // The order matters: the sheet answers with a position, and the branches below read 0 as move
    // to top, 1 as move to end and 2 as delete.
    for (const QString &t : {QStringLiteral("置顶"), QStringLiteral("置尾"), QStringLiteral("删除")}) {
        auto *e = textView(t, TST::content());
        e->setContentsMargins(16, 10, 16, 10);
        entries.append(e);
    }
    auto asking = showListSheet({.children = entries, .titleWidget = title});
    const std::optional<int> chosen = co_await asking;
    if (!self || !chosen)
        co_return;
    // The goods is looked up again after the sheet closes. If it has gone meanwhile, the index
    // stays -1 and the range check in each of the three methods turns the choice into nothing.
    int at = -1;
    for (int i = 0; i < goods_.size(); ++i)
        if (goods_[i].id.get() == goodsId)
            at = i;
    if (*chosen == 0)
        moveToTop(at);
    else if (*chosen == 1)
        moveToEnd(at);
    else if (*chosen == 2)
        removeGoods(at);
}

// The goods in between keep their relative order: moving index 2 of A, B, C gives C, A, B. The
// order counts beyond the card, since saveSharePrice() writes its rows in the order of goods_.
void GoodsSharePage::moveToTop(int index) {
    if (index < 0 || index >= goods_.size())
        return;
    goods_.move(index, 0);
    redraw();
}

void GoodsSharePage::moveToEnd(int index) {
    if (index < 0 || index >= goods_.size())
        return;
    goods_.move(index, goods_.size() - 1);
    redraw();
}

void GoodsSharePage::removeGoods(int index) {
    if (index < 0 || index >= goods_.size() || goods_.size() < 2)
        return; // the last goods stays
    goods_.removeAt(index);
    redraw();
}

// ---- Saving and sharing

QCoro::Task<bool> GoodsSharePage::saveSharePrice() {
    // Returns true only when the server has accepted the share. A missing code, a failed upload, a
    // failed request or a vanished page all give false, and the caller decides what to tell the
    // user.
    QPointer<GoodsSharePage> self(this);
    // Flattened to one row per goods and spec: two goods with one and three price entries give
    // four rows. The rows are built before any wait, so a price changed during the upload is not
    // part of this save.
    Json list = Json::array();
    for (const GoodsListPriceData &g : goods_)
        for (const GoodsListPriceDataPriceList &e : g.priceList.get())
            list.push_back({{"goods_id", g.id.get()},
                            {"spec_id", e.specId.get()},
                            {"price", e.price.get()},
                            {"level_price", e.levelPrice.get()},
                            {"price_level_id", priceLevel_ ? Json(priceLevel_->id.get()) : Json()}});
    std::optional<QString> picture = codeImage_;
    // Set only for a code made on this page. A share opened with its stored picture skips the
    // upload and sends the existing name again.
    if (unsavedCode_) {
        if (!codeBytes_) {
            Toast::show(QStringLiteral("小程序二维码还未生成，暂无法分享"));
            co_return false;
        }
        // The picture is stored before the scene names it: a scene must never
        // point at a picture that failed to upload.
        const QString name = QStringLiteral("mall/") + QString::number(Firm::data.firmId.value_or(0)) + QLatin1Char('/')
                             + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
        auto uploading = TencentCos::instance().upload(name, *codeBytes_);
        const bool stored = co_await uploading;
        if (!self)
            co_return false;
        if (!stored)
            co_return false;
        codeImage_ = name;
        picture = name;
    }
    // Values that are not known are sent as JSON null, so the keys are present in every request.
    Json body{{"share_type", 2},
              {"owner_id", Firm::data.ownerId ? Json(*Firm::data.ownerId) : Json()},
              {"scene_id", sceneId_ ? Json(*sceneId_) : Json()},
              {"tips", greeting_.toStdString()},
              {"goods_list", std::move(list)},
              {"code_image", picture ? Json(picture->toStdString()) : Json()}};
    bool ok = false;
    RequestArgs<nlohmann::ordered_json> call{
        .method = Method::POST,
        .url = QStringLiteral("mina/share/save"),
        .postParam = std::move(body),
        .onSuccess = [&ok](std::optional<nlohmann::ordered_json>, int) { ok = true; },
    };
    co_await DioUtils::instance().requestNetwork(std::move(call));
    if (!self)
        co_return false;
    // Cleared only after success. If the request fails, the mark stays and the next attempt
    // uploads the picture again under a new name.
    if (ok)
        unsavedCode_.reset();
    co_return ok;
}

QCoro::Task<> GoodsSharePage::saveAndClose() {
    QPointer<GoodsSharePage> self(this);
    auto saving = saveSharePrice();
    const bool ok = co_await saving;
    if (!self || !ok)
        co_return;
    Toast::show(QStringLiteral("分享已成功保存到分享管理中"));
    // Tests the scene the page was opened with, not sceneId_, which a new share has as well by
    // now. An existing share is closed after saving; a new one stays open so that it can still be
    // sent.
    if (args_.sceneId)
        leave();
}

// kind is taken by value because the coroutine can still need it after the caller's temporary
// string is gone.
QCoro::Task<> GoodsSharePage::shareTo(QString kind) {
    QPointer<GoodsSharePage> self(this);
    if (!sceneId_) {
        Toast::show(QString::fromUtf8(kNoCode));
        co_return;
    }
    if (kind != QLatin1String("image")) {
        // No WeChat SDK on the desktop: the share cannot succeed, so nothing is saved for it.
        auto telling = showTipsDialog({.content = QStringLiteral("分享微信失败，请确认微信已安装或已打开")});
        co_await telling;
        co_return;
    }
    // The save must succeed before the picture is made, so that the code on the picture leads to a
    // scene whose goods and prices are already stored.
    auto saving = saveSharePrice();
    const bool ok = co_await saving;
    if (!self)
        co_return;
    if (!ok) {
        auto telling = showTipsDialog({.title = QStringLiteral("分享信息保存失败，将无法分享")});
        co_await telling;
        co_return;
    }
    // card_ is the scroll area's whole content widget, not its viewport, so goods scrolled out of
    // sight belong to it too.
    const QByteArray png = captureImageBytes(card_, 5);
    if (png.isEmpty()) {
        Toast::show(QStringLiteral("分享失败: ") + QStringLiteral("图片生成失败"));
        co_return;
    }
    auto sharing = ImageUtils::shareBytesFile(png, QStringLiteral("share_") + QString::number(*sceneId_) + QStringLiteral(".png"),
                                              QStringLiteral("image/png"), QStringLiteral("生成推广码"));
    co_await sharing;
}

// ---- Drawing

QWidget *GoodsSharePage::goodsTile(int index) {
    const GoodsListPriceData &g = goods_[index];
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("shareGoods"));
    auto *l = new QVBoxLayout(tile);
    l->setContentsMargins(0, 0, 0, 8);
    l->setSpacing(4);
    const QString photo = g.photo.get();
    // Goods without a photo get a lower placeholder, 60 instead of 200 high, chosen to match the
    // dark or light theme.
    LoadImage *picture = photo.isEmpty()
                             ? new LoadImage({.path = ENV::isDark ? QStringLiteral("none_goods_dark") : QStringLiteral("none_goods"),
                                              .source = ImgSource::asset, .height = 60, .fit = BoxFit::contain})
                             : new LoadImage({.path = photo, .height = 200, .fit = BoxFit::contain, .style = QString::fromLatin1(gsp::kPhotoStyle)});
    // The handlers keep the id and search for the position when pressed, since an index taken
    // while drawing would point to other goods after a move or removal.
    const int goodsId = g.id.get();
    auto *press = new gsp::SharePicture(picture, [this, goodsId] {
        for (int i = 0; i < goods_.size(); ++i)
            if (goods_[i].id.get() == goodsId)
                (void)goodsMenu(i);
    });
    press->setObjectName(QStringLiteral("sharePicture"));
    l->addWidget(press);
    l->addWidget(textView(g.name.get(), TST::body()));
    // A missing share price counts as 0. The default price is passed as the old price only when it
    // is higher: 12 against a share price of 10 shows both, while 10 against 10 shows one.
    const double share = g.price.value_or(0);
    const double def = g.defPrice.get();
    auto *price = new ExIconButton({.icon = gsp::kPriceIcon,
                                    .text = new GoodsPriceWidget({.price = share,
                                                                  .oldPrice = def > share ? std::optional<double>(def) : std::nullopt,
                                                                  .style = TextStyle{.fontSize = 14.2, .fontWeight = 700,
                                                                                     .color = KitColor::positive()}}),
                                    .onPressed = [this, goodsId] {
                                        for (int i = 0; i < goods_.size(); ++i)
                                            if (goods_[i].id.get() == goodsId)
                                                (void)editPrice(i);
                                    },
                                    .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    price->setObjectName(QStringLiteral("priceButton"));
    l->addWidget(price, 0, Qt::AlignLeft);
    return tile;
}

// Rebuilds the card from scratch, so each change to goods_, greeting_ or codeBytes_ has to be
// followed by a call.
void GoodsSharePage::redraw() {
    while (QLayoutItem *item = cardColumn_->takeAt(0)) {
        // Deletion is deferred because a redraw may be running from a handler of one of these very
        // widgets. The layout item is separate from its widget and, once taken out, belongs to
        // this loop.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!greeting_.isEmpty()) {
        auto *g = textView(greeting_, TST::bodyBold());
        g->setObjectName(QStringLiteral("greeting"));
        cardColumn_->addWidget(g);
    }
    for (int i = 0; i < goods_.size() && i < gsp::kShownGoods; ++i)
        cardColumn_->addWidget(goodsTile(i));
    if (codeBytes_) {
        auto *code = new QWidget;
        code->setObjectName(QStringLiteral("shareCode"));
        code->setFixedSize(100, 100);
        auto *stack = new QGridLayout(code);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(new LoadImage({.source = ImgSource::bytes, .bytes = *codeBytes_, .width = 100, .height = 100,
                                        .fit = BoxFit::contain}),
                         0, 0);
        // The cast gives both branches one type, as the conditional operator finds no common type
        // for two unrelated widget pointers.
        QWidget *logo = Firm::data.logo.isEmpty()
                            ? static_cast<QWidget *>(textView(QStringLiteral("logo"), TST::caption()))
                            : new LogoButton({.width = 42, .height = 42});
        // Placed in the same grid cell as the code, so the logo lies centred on top of it instead
        // of beside it.
        stack->addWidget(logo, 0, 0, Qt::AlignCenter);
        cardColumn_->addWidget(code, 0, Qt::AlignHCenter);
    }
    cardColumn_->addWidget(textView(QStringLiteral("长按识图扫码查看详情"), TextStyle{.fontSize = 11, .color = ThemeColor::hint()}),
                           0, Qt::AlignHCenter);
    // Takes up the spare height when the content is shorter than the viewport, keeping the goods
    // at the top instead of spread out.
    cardColumn_->addStretch(1);
}

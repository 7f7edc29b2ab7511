/*
 * Shows one goods for adding, editing or copying, and saves it through a GoodsInfoModel. The model
 * is the single source of truth: text controllers copy each edit into it, switches and sheets
 * write to it, and redraw rebuilds the visible rows from it. loadData fills the model and the
 * price grid, then fillFields and redraw bring the page in line; save does nothing before that is
 * done. goodsId_ decides whether a save changes a goods or adds one. The asynchronous actions hold
 * a QPointer to the page and stop if it has gone while they waited.
 */
#include "pages/base/goods/goods_edit_page.h"

#include "model/common_model.h"
#include "model/goods_class_model.h"
#include "model/goods_list_model.h"
#include "pages/base/attribute/attr_info_page.h"
#include "pages/base/goods/select_attr_sheet_page.h"
#include "pages/base/goods/select_sku_sheet_page.h"
#include "pages/base/goods/select_unit_widget.h"
#include "pages/config/help_video_page.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "util/utils.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/goods_class_sheet.h"
#include "widgets/media/load_image.h"
#include "widgets/media/media_player.h"
#include "widgets/media/select_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <qcoro/qcorotimer.h>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace goods_edit_page {
namespace {

// Compared with the size of photoList, which also counts the entries that photoArea leaves out.
constexpr int kMaxPhotos = 6;
// 20 × 1024 × 1024, handed to the file picker on the desktop; selectVideo hands it the phone limit
// below, which is half as large.
constexpr qint64 kVideoLimit = 20971520;
constexpr qint64 kPhoneVideoLimit = 10485760;
constexpr int kScanIcon = 58949;
constexpr int kAddIcon = 0xE6E0;
constexpr int kPlayIcon = 0xE648;
// Shared by cancel and onWillPopScope, so both ways out ask the same question.
const QString kAsk = QStringLiteral("确认放弃输入的内容吗？");

// A rounded card in the theme's card colour around a column of rows.
struct CardColumn {
    DecoratedBox *box;
    QVBoxLayout *column;
};
// The box has no parent yet: the caller adds rows to the column and puts the box into its own
// layout, which then takes ownership of it.
CardColumn cardColumn() {
    auto *box = new DecoratedBox(nullptr, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(8)},
                                           .takesPresses = false});
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(0);
    return {box, l};
}

QWidget *sectionTitle(const QString &text) {
    auto *t = textView(text, TST::note());
    t->setContentsMargins(12, 10, 12, 6);
    return t;
}

// "批次" over its description in small grey text.
SuperRichText *describedTitle(const QString &title, const QString &description) {
    // For "A" and "b" the text becomes "A", a line break and "┋b┋", so only the second line gets
    // the note style. Marks pair within a line, so a description has to stay on one line. Without
    // a description no marks are added.
    return new SuperRichText({MarkerText{QStringLiteral("┋"), TST::note()}},
                             description.isEmpty() ? title : title + QStringLiteral("\n┋") + description + QStringLiteral("┋"),
                             {.style = TST::content()});
}

TextStyle chosenStyle() { return TST::normalPrimaryBold(); }

// A switch row inset like the other rows of its card.
StatusBar *statusRow(StatusBarArgs a) {
    // Applies only when the caller gave no padding, so a row can still choose its own inset.
    if (!a.padding)
        a.padding = Insets::symmetric(10, 0);
    return new StatusBar(std::move(a));
}

// The phone video menu; each entry closes the sheet with its source (0 camera, 1 album).
QWidget *videoSourceMenu() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // Counts along with the texts below, so their order fixes the numbers: the first entry closes
    // the sheet with 0, the second with 1.
    int source = 0;
    for (const QString &text : {QStringLiteral("录像"), QStringLiteral("从相册选择视频")}) {
        auto *b = new ExIconButton({.text = textView(text, TST::subtitle()), .padding = Insets::all(6)});
        b->setObjectName(QStringLiteral("videoSource%1").arg(source));
        // The button and its number are captured by value, as source goes on counting and is gone
        // once this function returns.
        b->setOnPressed([b, source] { ModalRoute::closeOwn(b, source); });
        l->addWidget(b);
        ++source;
    }
    return box;
}

// The first frame of a chosen video as a picture file; "" when none can be made.
QCoro::Task<QString> videoThumbnail(QString videoPath) {
    // Without a working player there is nothing to wait for; the caller then keeps the video
    // without a thumbnail.
    if (!HelpVideoPage::mediaCanPlay())
        co_return QString();
    std::unique_ptr<MediaPlayer> player(MediaPlayer::make({.audio = false, .frames = true}));
    // One timer ends the wait: at the first frame, on an error, or after a while.
    QTimer ended;
    ended.setSingleShot(true);
    QImage frame;
    QObject::connect(player.get(), &MediaPlayer::frameChanged, &ended, [&frame, &ended](const QImage &f) {
        // Only the first real frame is kept. Later ones return here and neither replace it nor
        // restart the timer.
        if (!frame.isNull())
            return;
        frame = f;
        // A null image does not end the wait; the next frame, an error or the timeout may still do
        // so.
        if (!frame.isNull())
            ended.start(0);
    });
    QObject::connect(player.get(), &MediaPlayer::errorOccurred, &ended, [&ended] { ended.start(0); });
    // Covers the ends that bring no frame and perhaps no error either: a file the player calls
    // invalid, or a clip that is already over.
    QObject::connect(player.get(), &MediaPlayer::mediaStatusChanged, &ended, [&ended](MediaPlayer::Status st) {
        if (st == MediaPlayer::invalid || st == MediaPlayer::endOfMedia)
            ended.start(0);
    });
    // Long enough for a busy machine to open the pipeline; an unreadable file
    // ends it at once.
    ended.start(20000);
    // The timer is already running at this point, so an error raised inside setSource cuts the
    // wait to 0. Were it started afterwards, it would put the full 20 seconds back.
    player->setSource(QUrl::fromLocalFile(videoPath));
    // Paused, the first frame is decoded and handed over however late: played,
    // a late frame is dropped and a short clip may end before one is shown.
    player->pause();
    // The timer's own awaiter: awaiting its timeout as a signal binds a
    // reference to the signal's private tag, which Qt passes as null.
    co_await ended;
    player->stop();
    // Reached after an error or the timeout as well, and then there is no frame to save.
    if (frame.isNull())
        co_return QString();
    // The random identifier gives each thumbnail a file of its own, so choosing another video does
    // not overwrite a picture the page still shows. If the file cannot be written, the result is
    // "" as well.
    const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("kelvo_thumb_%1.jpg").arg(QUuid::createUuid().toString(QUuid::Id128)));
    co_return frame.save(file, "JPG", 85) ? file : QString();
}

} // namespace
} // namespace goods_edit_page

namespace gep = goods_edit_page;

// Uses the caller's model when one is passed in and leaves its ownership with the caller;
// otherwise the page creates a model and keeps it in own_. model_ has to be set before the
// controllers are connected, because their callbacks write through it.
GoodsEditPage::GoodsEditPage(GoodsEditArgs args, QWidget *parent)
    : InfoPageState(parent), args_(args), model_(args.infoModel) {
    if (!model_) {
        own_ = std::make_unique<GoodsInfoModel>();
        model_ = own_.get();
    }
    // Ties one controller to one text member of the model: each textChanged copies the new text
    // over. The controllers belong to the page rather than to the editors, so typed text survives
    // a redraw that throws the editors away.
    const auto field = [this](QString GoodsInfoModel::*member) {
        auto *c = new TextController(QString(), this);
        connect(c, &TextController::textChanged, this, [this, member](const QString &t) { model_->*member = t; });
        return c;
    };
    code_ = field(&GoodsInfoModel::codeCtrl);
    name_ = field(&GoodsInfoModel::nameCtrl);
    barcode_ = field(&GoodsInfoModel::barcodeCtrl);
    comment_ = field(&GoodsInfoModel::commentCtrl);
    upper_ = field(&GoodsInfoModel::upperLimitCtrl);
    lower_ = field(&GoodsInfoModel::lowerLimitCtrl);
    expDays_ = field(&GoodsInfoModel::expDaysCtrl);
    warnDays_ = field(&GoodsInfoModel::warnDaysCtrl);
    moq_ = field(&GoodsInfoModel::moqCtrl);
}

GoodsEditPage::~GoodsEditPage() = default;

// Waits until the page closes. save closes it with the stored goods, which is returned; cancel
// closes it without a value, so the cast finds nothing and the caller gets nullopt.
QCoro::Task<std::optional<GoodsListData>> GoodsEditPage::open(GoodsEditArgs args) {
    auto *page = new GoodsEditPage(args);
    auto showing = Routes::inst().to(page);
    const std::any result = co_await showing;
    if (const auto *saved = std::any_cast<GoodsListData>(&result))
        co_return *saved;
    co_return std::nullopt;
}

// Follows goodsId_, not the arguments: a copy is titled as a new goods although it was opened with
// an id, and a goods loaded by barcode as an existing one.
QString GoodsEditPage::title() { return goodsId_ ? QStringLiteral("货品详情") : QStringLiteral("添加货品"); }

void GoodsEditPage::refreshTitle() {
    // The label is looked up by object name; if it is not there, nothing happens.
    if (auto *t = findChild<SuperRichText *>(QStringLiteral("infoTitle")))
        t->setText(title());
}

QCoro::Task<> GoodsEditPage::loadData() {
    // The page can be closed during each wait below. The QPointer then turns null, and the
    // coroutine must return without touching a member.
    QPointer<GoodsEditPage> self(this);
    goodsId_ = args_.goodsId;
    // A model passed in by the caller is taken as it stands: it is neither initialised nor loaded
    // here, even when a goods id is given.
    if (!args_.infoModel) {
        auto initing = model_->initGoodsInfo();
        co_await initing;
        if (!self)
            co_return;
        if (goodsId_) {
            auto loading = model_->loadGoodsInfo(*goodsId_);
            co_await loading;
            if (!self)
                co_return;
        }
    }
    // Comes after loading, so the class from the arguments wins over the one stored with the
    // goods. If the class cannot be fetched, the model keeps what it has.
    if (args_.classId) {
        auto fetching = GoodsClassModel::getClass(*args_.classId);
        const std::optional<GoodsClassData> cls = co_await fetching;
        if (!self)
            co_return;
        if (cls)
            model_->goodsClassValue = *cls;
    }
    // Must run before the copy branch clears goodsId_, or a copy would start without the prices of
    // its source.
    if (goodsId_)
        priceCtrl_.buildGridData(model_->selectUnit().specList, model_->goodsInfo.price);
    if (args_.isCopy) {
        // Without an id the next save adds a goods instead of changing the source.
        goodsId_.reset();
        // A copy names none of the source's stored media: saving either would
        // otherwise delete objects the other still shows.
        model_->photo = ImgData{.source = ImgSource::file};
        model_->photoList.clear();
        model_->video = VideoData{.source = ImgSource::file};
    }
    fillFields();
    // Opens the way for save and for the redraw in buildBody, so the body may be built before or
    // after loading ends.
    loaded_ = true;
    refreshTitle();
    redraw();
}

// Copies the model's texts into the controllers with their signals blocked, so nothing is written
// back to the model halfway. Listeners on the controllers hear nothing of the change either, which
// is why both callers go on to redraw.
void GoodsEditPage::fillFields() {
    const QSignalBlocker blocks[] = {QSignalBlocker(code_), QSignalBlocker(name_), QSignalBlocker(barcode_),
                                     QSignalBlocker(comment_), QSignalBlocker(upper_), QSignalBlocker(lower_),
                                     QSignalBlocker(expDays_), QSignalBlocker(warnDays_), QSignalBlocker(moq_)};
    code_->setText(model_->codeCtrl);
    name_->setText(model_->nameCtrl);
    barcode_->setText(model_->barcodeCtrl);
    comment_->setText(model_->commentCtrl);
    upper_->setText(model_->upperLimitCtrl);
    lower_->setText(model_->lowerLimitCtrl);
    expDays_->setText(model_->expDaysCtrl);
    warnDays_->setText(model_->warnDaysCtrl);
    moq_->setText(model_->moqCtrl);
}

QWidget *GoodsEditPage::buildBody() {
    auto *body = new QWidget;
    // The body is a lasting frame: redraw swaps the single content widget inside this layout and
    // never replaces the body itself.
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(0);
    body_ = body;
    // If loading has already finished, its own redraw found no body and did nothing, so the
    // content is made here. Otherwise loadData draws it later.
    if (loaded_)
        redraw();
    return body;
}

void GoodsEditPage::redraw() {
    // loadData can finish before buildBody has run; there is nowhere to draw until then.
    if (!body_)
        return;
    QScrollArea *scroll = scrollController();
    // Replacing the content can move the scroll position, so it is noted before the old widget
    // goes and put back at the end.
    const int at = scroll ? scroll->verticalScrollBar()->value() : 0;
    if (content_) {
        // Out of the page at once: what it showed is gone for good.
        body_->layout()->removeWidget(content_);
        content_->hide();
        content_->setParent(nullptr);
        // Deleted later, not at once: redraw is often called from a button inside this very
        // widget, whose handler is still running.
        content_->deleteLater();
    }
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(basicSection());
    l->addWidget(gep::sectionTitle(QStringLiteral("价格信息（单位规格明细 × 客户报价类型）")));
    // The 20 matches the body's side margins of 10 each. A page narrower than 400 counts as 400: a
    // width of 360 gives 380, a width of 1000 gives 980.
    l->addWidget(new SelectUnitWidget(model_, &priceCtrl_, std::max(width(), 400) - 20));
    l->addWidget(gep::sectionTitle(QStringLiteral("库存细分（不同明细价格是相同的）")));
    l->addWidget(skuSection());
    l->addWidget(gep::sectionTitle(QStringLiteral("其他信息")));
    l->addWidget(otherSection());
    l->addSpacing(40);
    content_ = content;
    static_cast<QVBoxLayout *>(body_->layout())->addWidget(content);
    // Put back from the event loop, when the new content has been laid out; until then the scroll
    // range may be too short and would cut the value off. The scroll area as context drops the
    // call if it is destroyed first.
    if (scroll)
        QTimer::singleShot(0, scroll, [scroll, at] { scroll->verticalScrollBar()->setValue(at); });
}

QWidget *GoodsEditPage::basicSection() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(gep::sectionTitle(QStringLiteral("基本信息")));
    const auto card = gep::cardColumn();
    auto *photo = new SelectImage(&model_->photo, {.title = textView(QStringLiteral("图片"), TST::content()),
                                                   .width = 70, .height = 70, .canPreview = true});
    photo->setObjectName(QStringLiteral("mainPhoto"));
    photo->setContentsMargins(10, 6, 10, 6);
    card.column->addWidget(photo);
    auto *code = new ItemEditor({.title = textView(QStringLiteral("货号"), TST::content()),
                                 .hintText = QStringLiteral("填写货号"),
                                 .keyboardType = KeyboardType::text,
                                 .autofocus = !goodsId_,
                                 .controller = code_});
    code->editor()->setObjectName(QStringLiteral("code"));
    card.column->addWidget(code);
    // Estimates the width the name needs as 100 plus 13.6 per character. On a page 400 wide, 22
    // characters give 399.2 and stay on one line, 23 give 412.8 and get two. It is worked out when
    // the page is redrawn, not while typing.
    const double need = 100 + 13.6 * model_->nameCtrl.size();
    auto *name = new ItemEditor({.title = textView(QStringLiteral("名称"), TST::content()),
                                 .hintText = QStringLiteral("填写货品名称"),
                                 .controller = name_,
                                 .maxLines = need > width() ? 2 : 1});
    name->editor()->setObjectName(QStringLiteral("name"));
    card.column->addWidget(name);
    auto *scan = new ExIconButton({.icon = gep::kScanIcon, .text = nullptr, .iconSize = 20, .color = RGB::primary});
    scan->setOnPressed([this] {
        QPointer<GoodsEditPage> self(this);
        // The page is passed as a parameter, not captured: parameters live in the coroutine's
        // frame, while the captures of a temporary lambda would be gone after the first wait.
        [](QPointer<GoodsEditPage> page) -> QCoro::Task<> {
            auto scanning = Utils::scan();
            const QString code = co_await scanning;
            // An empty code means there is nothing to look up, so the typed barcode stays.
            if (page && !code.isEmpty())
                co_await page->addGoodsFromBarcode(code);
        }(self);
    });
    scan->setObjectName(QStringLiteral("scan"));
    auto *barcode = new ItemEditor({.title = textView(QStringLiteral("货品条码"), TST::content()),
                                    .hintText = QStringLiteral("可输入或直接扫码带入"),
                                    .keyboardType = KeyboardType::number,
                                    .controller = barcode_,
                                    .suffix = scan});
    barcode->editor()->setObjectName(QStringLiteral("barcode"));
    card.column->addWidget(barcode);
    auto *cls = new ClickItem({.onTap = [this] { (void)selectClass(); },
                               .title = QStringLiteral("货品分类"),
                               .value = model_->goodsClass().name,
                               .titleWidth = 83});
    // Its value is read from the model when the row is built, so selectClass has to redraw for a
    // new class to show.
    cls->setObjectName(QStringLiteral("goodsClass"));
    card.column->addWidget(cls);
    l->addWidget(card.box);
    return box;
}

QWidget *GoodsEditPage::skuSection() {
    const auto card = gep::cardColumn();
    for (int i = 0; i < model_->skuTypeList.size(); ++i) {
        const SkuType &type = model_->skuTypeList[i];
        const QString names = model_->skuNameMap.value(type.id);
        // Captures the position, not the type, which is a reference into the list; selectSku
        // checks the position again before it uses it. An empty name list is passed as no value
        // rather than as an empty text.
        auto *row = new ClickItem({.onTap = [this, i] { (void)selectSku(i); },
                                   .title = type.name,
                                   .value = names.isEmpty() ? std::nullopt : std::optional<QString>(names),
                                   .maxLines = 2,
                                   .valueStyle = gep::chosenStyle()});
        row->setObjectName(QStringLiteral("sku%1").arg(type.id));
        card.column->addWidget(row);
    }
    // The rows above come from the model's own SKU types; the ones below come from the firm-wide
    // attribute types, with the chosen names looked up in the model by type id.
    card.column->addWidget(gep::sectionTitle(QStringLiteral("辅助属性（查询统计等用）")));
    for (int i = 0; i < Firm::attrTypeList.size(); ++i) {
        const AttrTypeData &type = Firm::attrTypeList[i];
        const int typeId = type.id.value_or(0);
        const QString names = model_->attrNameMap.contains(typeId) ? *model_->attrNameMap.find(typeId) : QString();
        auto *row = new ClickItem({.onTap = [this, i] { (void)selectAttr(i); },
                                   .title = type.name.value_or(QString()),
                                   .value = names.isEmpty() ? std::nullopt : std::optional<QString>(names),
                                   .maxLines = 2,
                                   .subtitle = type.classId == 0 ? QStringLiteral("库存属性") : QString(),
                                   .valueStyle = gep::chosenStyle()});
        row->setObjectName(QStringLiteral("attr%1").arg(typeId));
        card.column->addWidget(row);
    }
    auto *add = new ExIconButton({.icon = gep::kAddIcon, .text = nullptr, .iconSize = 22, .color = RGB::primary});
    add->setOnPressed([this] { (void)addAttrType(); });
    add->setObjectName(QStringLiteral("addAttrType"));
    card.column->addWidget(add, 0, Qt::AlignLeft);
    return card.box;
}

QWidget *GoodsEditPage::otherSection() {
    const auto card = gep::cardColumn();
    auto *comment = new ItemEditor({.title = textView(QStringLiteral("备注"), TST::content()),
                                    .titleWidth = 78,
                                    .hintText = QStringLiteral("请输入"),
                                    .controller = comment_,
                                    .maxLength = 100});
    comment->editor()->setObjectName(QStringLiteral("comment"));
    card.column->addWidget(comment);
    // The model keeps the status as a number: 1 is on, and every other value shows as off.
    // Pressing the switch writes 1 or 0.
    auto *status = gep::statusRow({.title = gep::describedTitle(QStringLiteral("货品状态"), {}),
                                  .texts = QStringList{QStringLiteral("停用"), QStringLiteral("启用")},
                                  .value = model_->status == 1,
                                  .onChanged = [this](bool on) { model_->status = on ? 1 : 0; }});
    status->setObjectName(QStringLiteral("status"));
    card.column->addWidget(status);

    // As long as the firm configuration is missing, quantities get no decimal places.
    const int qtyDecimals = Firm::config ? Firm::config->decimalQty.get() : 0;
    const auto limitField = [qtyDecimals](const QString &title, TextController *c, const QString &name) {
        auto *e = new ItemEditor({.title = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::caption()}}, title,
                                                             {.style = TST::content()}),
                                  .titleWidth = 160,
                                  .hintText = QStringLiteral("请输入"),
                                  .textAlign = Qt::AlignRight,
                                  .keyboardType = KeyboardType::decimal,
                                  .controller = c,
                                  .decimalPlaces = qtyDecimals});
        e->editor()->setObjectName(name);
        return e;
    };
    QWidget *limits = nullptr;
    // The fields exist only while the warning is on, so switching it needs a redraw. Their texts
    // stay in the controllers and are back when it is switched on again.
    if (model_->stockWarn) {
        limits = new QWidget;
        auto *ll = new QVBoxLayout(limits);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->addWidget(limitField(QStringLiteral("库存上限\n┋即不能超过的量,0=不限制┋"), upper_, QStringLiteral("upperLimit")));
        ll->addWidget(limitField(QStringLiteral("库存下限\n┋即不能低于的量,0=不限制┋"), lower_, QStringLiteral("lowerLimit")));
    }
    auto *warn = gep::statusRow({.title = gep::describedTitle(QStringLiteral("库存预警"),
                                                             QStringLiteral("开启库存超过上限和低于下限的预警，促进更积极的补货和调度")),
                                .titleWidth = 300,
                                .value = model_->stockWarn,
                                .onChanged =
                                    [this](bool on) {
                                        model_->stockWarn = on;
                                        // The redraw replaces the switch that is calling, so it
                                        // waits for the event loop and lets the switch finish
                                        // first. With the page as context the call is dropped if
                                        // the page is gone by then.
                                        QTimer::singleShot(0, this, [this] { redraw(); });
                                    },
                                .onPanel = limits});
    warn->setObjectName(QStringLiteral("stockWarn"));
    card.column->addWidget(warn);
    auto *batch = gep::statusRow({.title = gep::describedTitle(QStringLiteral("批次"), QStringLiteral("开启食品、医药、化工等行业批次、批号管理")),
                                 .titleWidth = 300,
                                 .value = model_->batchState,
                                 .onChanged = [this](bool on) { setBatch(on); }});
    batch->setObjectName(QStringLiteral("batch"));
    card.column->addWidget(batch);
    // At most four characters, so the largest number of days is 9999.
    const auto dayField = [](const QString &title, TextController *c, const QString &name) {
        auto *e = new ItemEditor({.title = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::caption()}}, title,
                                                             {.style = TST::content()}),
                                  .titleWidth = 160,
                                  .hintText = QStringLiteral("请输入"),
                                  .textAlign = Qt::AlignRight,
                                  .keyboardType = KeyboardType::number,
                                  .controller = c,
                                  .maxLength = 4});
        e->editor()->setObjectName(name);
        return e;
    };
    QWidget *days = nullptr;
    // Like the limits, these fields exist only while their switch is on; setExp and setBatch both
    // redraw so that they appear or go.
    if (model_->expState) {
        days = new QWidget;
        auto *dl = new QVBoxLayout(days);
        dl->setContentsMargins(0, 0, 0, 0);
        dl->addWidget(dayField(QStringLiteral("保质期天数\n┋必填┋"), expDays_, QStringLiteral("expDays")));
        dl->addWidget(dayField(QStringLiteral("提前预警天数\n┋0=不提前预警┋"), warnDays_, QStringLiteral("warnDays")));
    }
    auto *exp = gep::statusRow({.title = gep::describedTitle(QStringLiteral("保质期"), QStringLiteral("管理货品保质期，货品到期预警等")),
                               .titleWidth = 300,
                               .value = model_->expState,
                               .onChanged = [this](bool on) { setExp(on); },
                               .onPanel = days});
    exp->setObjectName(QStringLiteral("exp"));
    card.column->addWidget(exp);
    // The serial number switch stands alone: no panel and no other switch depends on it, so it
    // changes the model without a redraw.
    auto *sn = gep::statusRow({.title = gep::describedTitle(QStringLiteral("序列号"), QStringLiteral("开启货品序列号跟踪管理")),
                              .titleWidth = 300,
                              .value = model_->snState,
                              .onChanged = [this](bool on) { model_->snState = on; }});
    sn->setObjectName(QStringLiteral("sn"));
    card.column->addWidget(sn);
    card.column->addWidget(mallBlock());
    return card.box;
}

QWidget *GoodsEditPage::mallBlock() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(gep::sectionTitle(QStringLiteral("商城资料")));
    auto *shelves = gep::statusRow({.title = gep::describedTitle(QStringLiteral("上架状态"), {}),
                                   .texts = QStringList{QStringLiteral("已下架"), QStringLiteral("已上架")},
                                   .value = model_->onShelves,
                                   .onChanged = [this](bool on) { model_->onShelves = on; }});
    shelves->setObjectName(QStringLiteral("shelves"));
    l->addWidget(shelves);
    auto *moq = new ItemEditor({.title = textView(QStringLiteral("起订量"), TST::content()),
                                .hintText = QStringLiteral("请输入"),
                                .keyboardType = KeyboardType::number,
                                .controller = moq_,
                                .maxLength = 8,
                                .suffix = textView(QStringLiteral("0代表不限制"), TST::note())});
    moq->editor()->setObjectName(QStringLiteral("moq"));
    l->addWidget(moq);

    // Puts a title with a note of one or more lines beside a button. The title column takes the
    // spare width and the button is centred vertically.
    const auto titledRow = [](const QString &title, const QString &note, QWidget *button) {
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(10, 8, 10, 8);
        // Markers pair within a line: each line of the note is marked on its own.
        QString text = title;
        for (const QString &line : note.split(QLatin1Char('\n')))
            text += QStringLiteral("\n┋") + line + QStringLiteral("┋");
        rl->addWidget(new SuperRichText({MarkerText{QStringLiteral("┋"), TST::note()}}, text, {.style = TST::content()}), 1);
        rl->addWidget(button, 0, Qt::AlignVCenter);
        return row;
    };
    // The caption tests the path alone, whereas videoExists also accepts a video held as bytes.
    auto *videoButton = new ExButton({.text = model_->video.path.isEmpty() ? QStringLiteral("+ 添加视频") : QStringLiteral("∽ 切换视频"),
                                      .textStyle = TST::smallPrimary(), .borderColor = RGB::primary,
                                      .onPressed = [this] { (void)selectVideoMenu(); },
                                      .padding = Insets::symmetric(10, 5)});
    videoButton->setObjectName(QStringLiteral("videoButton"));
    l->addWidget(titledRow(QStringLiteral("商品视频"), QStringLiteral("上传后将在商城商品详情页顶部展示\n文件大小不超过10M"), videoButton));
    l->addWidget(videoArea());
    auto *photosButton = new ExButton({.text = QStringLiteral("+ 添加多图"), .textStyle = TST::smallPrimary(),
                                       .borderColor = RGB::primary, .onPressed = [this] { (void)addPhotos(); },
                                       .padding = Insets::symmetric(10, 5)});
    photosButton->setObjectName(QStringLiteral("addPhotos"));
    l->addWidget(titledRow(QStringLiteral("图文详情"), QStringLiteral("用于微信商城商品详情页下部多图展示\n最多6张图片"), photosButton));
    l->addWidget(photoArea());
    return box;
}

// A video counts as present with either a path or its bytes; deleteVideo therefore has to clear
// both.
bool GoodsEditPage::videoExists() const { return !model_->video.path.isEmpty() || model_->video.bytes; }

QWidget *GoodsEditPage::videoArea() {
    const VideoData &v = model_->video;
    QWidget *backdrop;
    if (!v.thumbPath.isEmpty()) {
        // The thumbnail is loaded from the same kind of place as the video: over the net for a
        // stored one, otherwise as a local file. Without a thumbnail, as after a choice on the
        // desktop, a plain panel stands in.
        backdrop = new LoadImage({.path = v.thumbPath, .source = v.source == ImgSource::net ? ImgSource::net : ImgSource::file,
                                  .height = 200, .style = QString::fromLatin1(ImageUtils::kLargeWebp)});
    } else {
        backdrop = new QWidget;
        backdrop->setAutoFillBackground(true);
        QPalette pal = backdrop->palette();
        pal.setColor(QPalette::Window, ThemeColor::secondaryHeader());
        backdrop->setPalette(pal);
    }
    backdrop->setMinimumHeight(200);
    auto *area = new ExIconButton({.text = backdrop,
                                   .onPressed =
                                       [this] {
                                           // Asked at the press, not when the area is built, so
                                           // the answer fits the model as it is then.
                                           if (videoExists())
                                               playVideo();
                                           else
                                               (void)selectVideoMenu();
                                       },
                                   .padding = Insets{},
                                   .fillContent = true});
    area->setObjectName(QStringLiteral("videoArea"));
    area->setMinimumHeight(200);
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(10, 0, 10, 0);
    // The picture, the icon with its note, and the delete button share one grid cell and so lie on
    // top of each other, later ones above.
    grid->addWidget(area, 0, 0);
    auto *centre = new QWidget;
    // Lets presses on the icon and the note fall through to the video area below; otherwise the
    // middle of the picture would not react.
    centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *cl = new QVBoxLayout(centre);
    cl->addStretch(1);
    auto *play = new ExIconButton({.icon = gep::kPlayIcon, .text = nullptr, .iconSize = 50, .color = RGB::primary});
    cl->addWidget(play, 0, Qt::AlignHCenter);
    // Falls back to the last part of the path when no file name is set: "/a/b/clip.mp4" shows as
    // "clip.mp4".
    const QString name = v.fileName.isEmpty() ? QFileInfo(v.path).fileName() : v.fileName;
    auto *note = textView(videoExists() ? QStringLiteral("点击可预览视频内容(") + name + QStringLiteral(") ...") : QStringLiteral("无视频"),
                          videoExists() ? TST::smallPrimaryBold() : TST::hint());
    note->setObjectName(QStringLiteral("videoNote"));
    cl->addWidget(note, 0, Qt::AlignHCenter);
    cl->addStretch(1);
    grid->addWidget(centre, 0, 0);
    // The delete button is added last and lies outside the see-through layer, so it takes its own
    // presses instead of starting the video.
    if (videoExists()) {
        auto *del = new ExButton({.text = QStringLiteral(" 删除视频 "), .textStyle = TST::onPrimary(12),
                                  .color = ThemeColor::error(), .onPressed = [this] { (void)deleteVideo(); },
                                  .padding = Insets::symmetric(6, 3)});
        del->setObjectName(QStringLiteral("deleteVideo"));
        grid->addWidget(del, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    }
    return box;
}

QWidget *GoodsEditPage::photoArea() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(10, 0, 10, 8);
    l->setSpacing(6);
    // Counts the pictures really drawn, which can be fewer than photoList holds.
    int shown = 0;
    for (int i = 0; i < model_->photoList.size(); ++i) {
        const ImgData &img = model_->photoList[i];
        // A net picture without a name has nothing to load, so it gets no cell. It keeps its place
        // in the list, though, and i remains the true index for the cells after it.
        if (img.name.isEmpty() && img.source == ImgSource::net)
            continue;
        ++shown;
        LoadImageArgs args = pictureArgs(img, QString::fromLatin1(ImageUtils::kWebp));
        args.height = 200;
        args.fit = BoxFit::cover;
        auto *picture = new ExIconButton({.text = new LoadImage(args), .onPressed = [this, i] { tapPhoto(i); },
                                          .padding = Insets{}, .fillContent = true});
        picture->setObjectName(QStringLiteral("photo%1").arg(i));
        auto *cell = new QWidget;
        auto *g = new QGridLayout(cell);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(picture, 0, 0);
        // The tools lie over the tapped picture alone; with selectedPhoto_ at -1 no cell gets
        // them.
        if (i == selectedPhoto_) {
            auto *tools = new QWidget;
            auto *tl = new QHBoxLayout(tools);
            // The three tools call methods that take no index: they work on selectedPhoto_, which
            // is why they are shown only on that cell.
            const auto tool = [](const QString &text, const QString &name, std::function<void()> fn) {
                auto *b = new ExButton({.text = text, .textStyle = TST::onPrimary(13), .color = RGB::primary,
                                        .onPressed = std::move(fn), .padding = Insets::symmetric(12, 6)});
                b->setObjectName(name);
                return b;
            };
            tl->addStretch(1);
            tl->addWidget(tool(QStringLiteral("置顶"), QStringLiteral("photoTop"), [this] { photoToTop(); }));
            tl->addWidget(tool(QStringLiteral("置尾"), QStringLiteral("photoEnd"), [this] { photoToEnd(); }));
            tl->addWidget(tool(QStringLiteral("删除"), QStringLiteral("photoDelete"), [this] { removeSelectedPhoto(); }));
            tl->addStretch(1);
            g->addWidget(tools, 0, 0, Qt::AlignCenter);
        }
        l->addWidget(cell);
    }
    // Tests what was drawn, while the branch below tests the list size. With three entries, one of
    // them skipped, two are shown and the button for more appears, since 3 is under 6. With six
    // entries it does not.
    if (shown == 0) {
        auto *empty = new ExIconButton({.text = new LoadImage({.path = ENV::isDark ? QStringLiteral("mall/empty_dark") : QStringLiteral("mall/empty"),
                                                               .source = ImgSource::asset,
                                                               .height = 200, .fit = BoxFit::contain}),
                                        .onPressed = [this] { (void)addPhotos(); }});
        empty->setObjectName(QStringLiteral("photosEmpty"));
        l->addWidget(empty);
    } else if (model_->photoList.size() < gep::kMaxPhotos) {
        auto *more = new ExButton({.text = QStringLiteral("+ 添加更多"), .textStyle = TST::smallPrimary(),
                                   .borderColor = RGB::primary, .onPressed = [this] { (void)addPhotos(); },
                                   .padding = Insets::symmetric(10, 6)});
        more->setObjectName(QStringLiteral("addMore"));
        l->addWidget(more, 0, Qt::AlignHCenter);
    }
    return box;
}

// ---- actions ----

QCoro::Task<> GoodsEditPage::selectClass() {
    // Closing the sheet without a choice gives no class, and the model keeps the old one.
    QPointer<GoodsEditPage> self(this);
    auto choosing = showClassSheet(model_->goodsClass(), ClassSheetStyle{.canAdd = true, .editMode = true});
    const std::optional<GoodsClassData> cls = co_await choosing;
    if (!self || !cls)
        co_return;
    model_->goodsClassValue = *cls;
    redraw();
}

QCoro::Task<> GoodsEditPage::selectSku(int typeIndex) {
    // The index was captured when the row was drawn; the list may have become shorter since.
    if (typeIndex < 0 || typeIndex >= model_->skuTypeList.size())
        co_return;
    QPointer<GoodsEditPage> self(this);
    // A copy, not a reference: the list may change while the sheet is open, and the id is needed
    // again afterwards to store the choice.
    const SkuType type = model_->skuTypeList[typeIndex];
    auto choosing = SelectSkuSheetPage::open(type, model_->skuSelectMap.value(type.id));
    auto chosen = co_await choosing;
    // No value means the sheet was left without a decision and changes nothing, unlike an empty
    // list, which is passed on to the model.
    if (!self || !chosen)
        co_return;
    model_->setGoodsSku(type.id, std::move(*chosen));
    redraw();
}

QCoro::Task<> GoodsEditPage::selectAttr(int typeIndex) {
    // Checked against the firm-wide list, which other pages can change between drawing the row and
    // the press.
    if (typeIndex < 0 || typeIndex >= Firm::attrTypeList.size())
        co_return;
    QPointer<GoodsEditPage> self(this);
    const AttrTypeData type = Firm::attrTypeList[typeIndex];
    const int typeId = type.id.value_or(0);
    // The sheet opens with what is already chosen for this type, or with an empty list when the
    // model has no entry for it.
    const QList<AttrData> current = model_->attrSelectMap.contains(typeId) ? *model_->attrSelectMap.find(typeId)
                                                                         : QList<AttrData>();
    auto choosing = SelectAttrSheetPage::open(type, current);
    auto chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    model_->setGoodsAttr(typeId, std::move(*chosen));
    redraw();
}

QCoro::Task<> GoodsEditPage::addAttrType() {
    QPointer<GoodsEditPage> self(this);
    auto editing = AttrInfoPage::open(InfoAction::ADD, AttrTypeData{});
    // The result is not used: the redraw reads Firm::attrTypeList afresh, so a type that was added
    // there gets its row.
    co_await editing;
    if (self)
        redraw();
}

QCoro::Task<> GoodsEditPage::selectVideoMenu() {
    QPointer<GoodsEditPage> self(this);
    // On the phone a menu asks for the source first, and selectVideo does the rest. The desktop
    // goes straight to the file picker with the larger limit.
    if (!ENV::isDesktopApp) {
        auto sheet = showBottomScrollSheet<int>(gep::videoSourceMenu(), Insets{10, 20, 10, 10});
        const std::optional<int> source = co_await sheet;
        if (self && source) {
            auto selecting = selectVideo(*source);
            co_await selecting;
        }
        co_return;
    }
    // The picker works on a copy of the current video. If the choice is cancelled the model is
    // untouched, and the fields the picker does not set carry over from the old video.
    VideoData picked = model_->video;
    auto picking = ImageUtils::selectVideoFile(&picked, gep::kVideoLimit);
    const bool chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    // No thumbnail is made on the desktop.
    picked.thumbPath.clear();
    model_->video = std::move(picked);
    // Needed because the button's caption, the picture and the note of the video area are fixed
    // when they are built.
    redraw();
}

// The camera and the album both go to the file picker here, as the phone image menu does.
QCoro::Task<> GoodsEditPage::selectVideo(int) {
    QPointer<GoodsEditPage> self(this);
    // Also a copy, and it reaches the model only once the thumbnail is done, so the page never
    // shows the new video with the old picture.
    VideoData picked = model_->video;
    auto picking = ImageUtils::selectVideoFile(&picked, gep::kPhoneVideoLimit);
    const bool chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    // Can take up to the 20 seconds of the timer there, so the page is checked once more
    // afterwards. An empty result is accepted and leaves the plain panel.
    auto making = gep::videoThumbnail(picked.path);
    const QString thumb = co_await making;
    if (!self)
        co_return;
    picked.thumbPath = thumb;
    // Marks the video as local, so playVideo opens the path and videoArea loads the thumbnail from
    // disk even if the old video came from the net.
    picked.source = ImgSource::file;
    model_->video = std::move(picked);
    redraw();
}

void GoodsEditPage::playVideo() {
    const VideoData &v = model_->video;
    // A stored video is opened by its net address in video, a freshly chosen one by its path on
    // disk.
    if (v.source == ImgSource::net)
        ImageUtils::openHttpUrl(v.video);
    else
        ImageUtils::openFileUrl(v.path);
}

QCoro::Task<> GoodsEditPage::deleteVideo() {
    QPointer<GoodsEditPage> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认删除视频吗？"));
    // The answer is awaited first and the page checked second, since the page may disappear while
    // the dialog is open.
    if (!co_await asking || !self)
        co_return;
    // The object names stay: the save deletes the stored objects.
    model_->video.path.clear();
    // With path, thumbnail and bytes gone, videoExists turns false: the area shows its plain
    // panel, and a press on it opens the choice of a video instead of the player.
    model_->video.thumbPath.clear();
    model_->video.bytes.reset();
    redraw();
}

QCoro::Task<> GoodsEditPage::addPhotos() {
    QPointer<GoodsEditPage> self(this);
    // Asks for no more than there is room for: with 4 photos in the list the picker gets 2.
    auto picking = ImageUtils::selectMultiImage(gep::kMaxPhotos - int(model_->photoList.size()));
    const QList<ImgData> picked = co_await picking;
    if (!self || picked.isEmpty())
        co_return;
    // New photos go to the end, so the indices of the old ones, selectedPhoto_ included, remain
    // right.
    model_->photoList += picked;
    redraw();
}

void GoodsEditPage::tapPhoto(int index) {
    // A second tap on the same picture takes the selection away; a tap on another one moves it
    // there.
    selectedPhoto_ = selectedPhoto_ == index ? -1 : index;
    redraw();
}

void GoodsEditPage::photoToTop() {
    if (selectedPhoto_ < 0 || selectedPhoto_ >= model_->photoList.size())
        return;
    // The photos before it move down one place: with c selected, a b c d becomes c a b d. The
    // selection follows the photo to 0, so its tools stay on it.
    model_->photoList.move(selectedPhoto_, 0);
    selectedPhoto_ = 0;
    redraw();
}

void GoodsEditPage::photoToEnd() {
    if (selectedPhoto_ < 0 || selectedPhoto_ >= model_->photoList.size())
        return;
    // The photos after it move up one place: with b selected, a b c d becomes a c d b, and the
    // selection goes to 3.
    model_->photoList.move(selectedPhoto_, model_->photoList.size() - 1);
    selectedPhoto_ = int(model_->photoList.size()) - 1;
    redraw();
}

void GoodsEditPage::removeSelectedPhoto() {
    if (selectedPhoto_ < 0 || selectedPhoto_ >= model_->photoList.size())
        return;
    model_->removePhoto(model_->photoList[selectedPhoto_]);
    // Cleared because the photo that moves up into this index was not the one chosen, and a second
    // press on delete would hit it.
    selectedPhoto_ = -1;
    redraw();
}

void GoodsEditPage::setBatch(bool on) {
    model_->batchState = on;
    // Shelf life depends on batches: switching batches off takes it along, and setExp does the
    // reverse. Through these two setters shelf life is never on without batches.
    if (!on)
        model_->expState = false;
    // Waits for the event loop because the redraw deletes the switch that made this call.
    QTimer::singleShot(0, this, [this] { redraw(); });
}

void GoodsEditPage::setExp(bool on) {
    model_->expState = on;
    // Switching shelf life on needs batches as well; switching it off leaves them as they are.
    if (on)
        model_->batchState = true;
    QTimer::singleShot(0, this, [this] { redraw(); });
}

QCoro::Task<> GoodsEditPage::addGoodsFromBarcode(QString code) {
    QPointer<GoodsEditPage> self(this);
    // The signals are not blocked here, so the model takes over the code as if it had been typed.
    // This happens before the lookup, so the code stays whatever is found.
    barcode_->setText(code);
    auto finding = GoodsListModel::getGoodsIdFromBarcode(code);
    const std::optional<int> found = co_await finding;
    if (!self)
        co_return;
    // The firm already has a goods with this barcode. Loading it replaces what was entered, so the
    // user is asked first; after a no, the cloud lookup below may still run.
    if (found) {
        auto asking = showConfirmDialog(QStringLiteral("有货品的条码与此条码相同，是否立即加载？"));
        const bool yes = co_await asking;
        if (!self)
            co_return;
        if (yes) {
            auto loading = model_->loadGoodsInfo(*found);
            co_await loading;
            if (!self)
                co_return;
            // The price grid and goodsId_ change only if the load gave a goods with an id.
            // Otherwise the page keeps the id it had, so a save cannot go to a goods that was not
            // loaded.
            if (model_->goodsInfo.id) {
                // Empties the grid first, so no price entered for the earlier goods is left among
                // the loaded ones.
                priceCtrl_.clear();
                priceCtrl_.buildGridData(model_->selectUnit().specList, model_->goodsInfo.price);
                // From here on the page edits the goods that was found: save passes on this id,
                // and the title changes with it.
                goodsId_ = *model_->goodsInfo.id;
            }
            fillFields();
            refreshTitle();
            redraw();
            co_return;
        }
    }
    // The cloud only fills an empty form. A name or a code that is already there, typed or loaded,
    // is not overwritten.
    if (!model_->nameCtrl.isEmpty() || !model_->codeCtrl.isEmpty())
        co_return;
    auto fetching = CommonModel::getCloudGoods(code);
    const std::optional<GoodsListData> cloud = co_await fetching;
    if (!self || !cloud)
        co_return;
    // Goes through the controllers with signals on, so the model receives both texts. A missing
    // one is set as empty.
    name_->setText(cloud->name.value_or(QString()));
    code_->setText(cloud->code.value_or(QString()));
    model_->photo = ImgData::fromName(cloud->photo);
    const double price = cloud->defPrice.value_or(0);
    // A price that is missing or 0 leaves the grid alone, as does a unit without a default spec,
    // since there would be no row to put the price in.
    if (price != 0 && model_->selectUnit().defaultSpecId.isSet())
        priceCtrl_.setGoodsDefaultPrice(price, model_->selectUnit().defaultSpecId.get());
    redraw();
}

// ---- saving and leaving ----

QCoro::Task<bool> GoodsEditPage::save() {
    // Refuses a second press while a save is under way, which could otherwise add the goods twice,
    // and a save before loading has ended, which would store a half-filled model.
    if (saving_ || !loaded_)
        co_return false;
    saving_ = true;
    QPointer<GoodsEditPage> self(this);
    // Without goodsId_ this adds a goods, with it the existing one is changed. The prices come
    // from the grid's own data, as they are not kept in the model's text fields.
    auto saving = model_->saveGoodsInfo(goodsId_, priceCtrl_.data);
    const std::optional<GoodsListData> saved = co_await saving;
    if (!self)
        co_return false;
    // Released on failure too, so the page stays open with its input and the save can be tried
    // again.
    saving_ = false;
    if (!saved)
        co_return false;
    // Set before closing, so onWillPopScope lets the page go without asking about input that is
    // already stored.
    savedGoods_ = *saved;
    // Closes the page with the saved goods as its result, which open hands to its caller.
    ModalRoute::closeOwn(this, *saved);
    co_return true;
}

void GoodsEditPage::onSaveInfo() { (void)save(); }

void GoodsEditPage::onCancelInfo() { (void)cancel(); }

QCoro::Task<> GoodsEditPage::cancel() {
    QPointer<GoodsEditPage> self(this);
    // Asks only when the page was opened without a goods id. The argument decides, not goodsId_,
    // so loading a goods by barcode does not remove the question.
    if (!args_.goodsId) {
        auto asking = showConfirmDialog(gep::kAsk);
        if (!co_await asking || !self)
            co_return;
    }
    // Closed without a value, which open reports as nullopt.
    ModalRoute::closeOwn(this);
}

QCoro::Task<bool> GoodsEditPage::onWillPopScope() {
    // Puts the on-screen keyboard away first, so it does not cover the question or remain after
    // the page has gone.
    QGuiApplication::inputMethod()->hide();
    if (savedGoods_ || args_.goodsId)
        co_return true;
    // Code and name stand for the whole form: with both empty the page closes without a question,
    // even if other fields were filled in.
    if (model_->codeCtrl.isEmpty() && model_->nameCtrl.isEmpty())
        co_return true;
    QPointer<GoodsEditPage> self(this);
    auto asking = showConfirmDialog(gep::kAsk);
    const bool yes = co_await asking;
    // If the page disappeared while the dialog was open there is nothing left to hold back, so the
    // answer is yes as well.
    co_return yes || !self;
}

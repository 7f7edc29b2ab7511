/*
 * Shows the tracked price and discount of one goods item per spec, with its bills below, and lets
 * the user change the figures in a dialog. openChange hands the dialog a shared draft that typing
 * writes into directly, waits for it to close and passes the draft to save. An accepted reply
 * replaces trackData_, redraws the card and emits savedPrices; a refused one keeps the draft, so
 * the next dialog opens with what was typed. The bill history is loaded on its own, once, when the
 * page is first shown. Before touching the page after a wait, the coroutines check that it still
 * exists.
 */
#include "pages/report/price/price_track_edit_page.h"

#include "json/number_text.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/shell/widget_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace price_track_edit_page {
namespace {

using Json = nlohmann::ordered_json;

// Places for prices from the firm's settings, read afresh at each call, or 2 as long as there is
// no configuration.
int pricePlaces() { return Firm::config ? *Firm::config->decimalPrice : 2; }
int discountPlaces() { return Firm::config ? *Firm::config->decimalDiscount : 2; }

// The shortest text of a number, whole ones with ".0".
QString plain(std::optional<double> v) { return kelvo::realQText(v.value_or(0)); }

// Three texts sharing a row equally, aligned left, centre and right (or all left).
QWidget *threeColumns(QList<QWidget *> cells, bool spread = true, std::optional<double> height = std::nullopt) {
    return new FlexList(cells, {.axis = FlexAxis::row,
                                .height = height,
                                .flexes = {1},
                                .alignments = spread ? QList<int>{0, 1, 2} : QList<int>{0}});
}

QWidget *stacked(QWidget *top, QWidget *bottom, CrossAxisAlignment align) {
    return new FlexList({top, bottom}, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min, .crossAlignment = align});
}

QWidget *column(QList<QWidget *> items, CrossAxisAlignment align) {
    return new FlexList(items, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min, .crossAlignment = align});
}

TextStyle whiteOn(double size, bool bold) {
    return {.fontSize = size, .fontWeight = bold ? 700 : 400, .color = QColor(Qt::white)};
}

} // namespace
} // namespace price_track_edit_page

using namespace price_track_edit_page;

// ---- The change dialog

PriceTrackChangeDialog::PriceTrackChangeDialog(std::shared_ptr<Rows> rows, QString levelName, QWidget *parent)
    : QWidget(parent), rows_(std::move(rows)) {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(15, 15, 15, 15);
    col->setSpacing(0);
    col->addWidget(new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 13, .fontWeight = 700}}},
                                     QStringLiteral("┋请输入新的跟踪价格┋\n注意：折扣输入0.75代表75折, 输入1代表不打折"),
                                     {.style = TST::note()}));
    col->addSpacing(10);
    col->addWidget(threeColumns({textView(QStringLiteral("最近") + levelName, TST::detail()),
                                 textView(QStringLiteral("新的价格"), TST::detail()),
                                 textView(QStringLiteral("新的折扣"), TST::detail())},
                                false));
    QPointer<PriceTrackChangeDialog> self(this);
    // Price and discount fields are appended row by row, so entry i of prices_ and of discounts_
    // belongs to row i of rows_.
    for (int i = 0; i < rows_->size(); ++i) {
        const PriceTrackDetailDataDetail &r = rows_->at(i);
        const auto field = [&](bool price) {
            // Rounding is for the text alone and the row isn't written here; a missing figure
            // shows as 0. A price goes by roundToPrice, a discount by the places from
            // discountPlaces.
            const QString start = price ? roundToPrice(r.price.value_or(0))
                                        : roundToStr(r.discount.value_or(0), {.len = discountPlaces()});
            // The handler holds i and price by value, as the loop and the lambda's parameter are
            // gone by the time the user types. It looks up the row anew through edited. Four
            // decimals can be typed, whatever number of places the firm rounds to.
            auto *f = new TextEditor({.width = 150,
                                      .iniValue = start,
                                      .textInputAction = TextInputAction::next,
                                      .onChanged =
                                          [self, i, price](const QString &text) {
                                              if (self)
                                                  self->edited(i, price, text);
                                          },
                                      .decimalPlaces = 4,
                                      .enableMinus = false,
                                      .fillColor = ThemeColor::scaffoldBackground(),
                                      .borderRadius = Radii::all(6),
                                      .hintText = QStringLiteral("无"),
                                      .keyboardType = KeyboardType::decimal,
                                      .style = TST::contentBold(),
                                      .textAlign = Qt::AlignRight});
            (price ? prices_ : discounts_).append(f);
            return f;
        };
        auto *name = textView(r.specName.value_or(QString()), TST::bodyBold());
        auto *price = field(true);
        auto *discount = field(false);
        col->addWidget(threeColumns({name, price, discount}, false, 60));
    }
    // Closes the dialog with true and sends nothing itself: the draft already holds what was
    // typed, and openChange, which waits for this result, does the saving.
    save_ = new ExButton({.text = QStringLiteral("保存"),
                          .textStyle = whiteOn(14.2, true),
                          .color = RGB::deepPrimary,
                          .onPressed =
                              [self] {
                                  if (self)
                                      ModalRoute::closeOwn(self, true);
                              },
                          .padding = Insets::all(10)});
    col->addSpacing(10);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(save_);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new DecoratedBox(body, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)}}));
}

double PriceTrackChangeDialog::finalPriceOf(double price, double discount) {
    return roundTo(Number(NumUtil::multiply(price, discount)), pricePlaces());
}

// Runs at each change in a field and writes to the shared draft, so there is no separate step that
// collects the fields. At price 20 and discount 0.9, typing 0.85 as the discount stores 0.85 and a
// final price of 17. A row that isn't edited keeps the final price it came with.
void PriceTrackChangeDialog::edited(int row, bool price, const QString &text) {
    if (row < 0 || row >= rows_->size())
        return;
    double value = 0;
    try {
        value = strToDouble(text);
    } catch (...) {
        value = 0; // the field's filter lets no other text through
    }
    PriceTrackDetailDataDetail &r = (*rows_)[row];
    (price ? r.price : r.discount) = value;
    r.finalPrice = finalPriceOf(r.price.value_or(0), r.discount.value_or(0));
}

// ---- The page

PriceTrackEditPage::PriceTrackEditPage(PriceTrackDetailData trackData, TpData tp, int goodsId, QWidget *parent)
    : QWidget(parent), trackData_(std::move(trackData)), tp_(std::move(tp)), goodsId_(goodsId) {
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content_ = content;
    content->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 10, 0, 10);
    col->setSpacing(0);

    auto *cardBody = new QWidget;
    cardLayout_ = new QVBoxLayout(cardBody);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    cardLayout_->setSpacing(0);
    card_ = new DecoratedBox(cardBody, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                        .padding = Insets::all(10),
                                        .margin = Insets::symmetric(10, 0)});
    col->addWidget(card_);
    col->addSpacing(10);

    const QString level = trackData_.levelName.value_or(QString());
    QPointer<PriceTrackEditPage> self(this);
    change_ = new ExButton({.text = QStringLiteral("修改最近") + level,
                            .textStyle = whiteOn(13, false),
                            .color = RGB::deepPrimary,
                            .onPressed =
                                [self] {
                                    if (self)
                                        (void)self->openChange();
                                },
                            .padding = Insets::all(10)});
    change_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(10, 0, 10, 10);
    buttonRow->addWidget(change_);
    col->addLayout(buttonRow);

    auto *heading = textView(QStringLiteral("交易价格历史"), TST::hint());
    auto *headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(10, 0, 10, 10);
    headingRow->addWidget(heading);
    col->addLayout(headingRow);

    historyLayout_ = new QVBoxLayout;
    historyLayout_->setContentsMargins(10, 0, 10, 0);
    historyLayout_->setSpacing(0);
    col->addLayout(historyLayout_);
    col->addStretch(1);
    // QScrollArea needs the content's layout in place before setWidget; a layout added later would
    // leave the content invisible.
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);
    rebuildCard();
}

QSize PriceTrackEditPage::sizeHint() const {
    // as tall as the card and the history, the history scrolling beyond 600
    const QSize content = content_->sizeHint();
    // At least 400 wide and between 320 and 600 high: a content height of 250 gives 320, 450 stays
    // 450, and 900 gives 600.
    return {std::max(content.width(), 400), std::clamp(content.height(), 320, 600)};
}

void PriceTrackEditPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (started_)
        return;
    // Set before loading, as Qt sends a show event each time the page is shown again and the
    // history is to be asked for just once.
    started_ = true;
    (void)loadBillList();
}

// Draws the card from trackData_ and so has to run after each change to it. Old rows go first, or
// the new ones would be added below them.
void PriceTrackEditPage::rebuildCard() {
    clearLayout(cardLayout_);
    const QString level = trackData_.levelName.value_or(QString());
    cardLayout_->addWidget(threeColumns({textView(QStringLiteral("规格"), TST::body()),
                                         textView(QStringLiteral("最近") + level, TST::body()),
                                         textView(QStringLiteral("最近折扣"), TST::body())}));
    cardLayout_->addSpacing(10);
    for (const PriceTrackDetailDataDetail &d : trackData_.detail) {
        // The price is shown with the digits it has, while the discount is first rounded to the
        // firm's places: at 2 places 0.856 shows as 0.86.
        auto *row = threeColumns({textView(d.specName.value_or(QString()), TST::note()),
                                  textView(plain(d.price), TST::smallPrimaryBold()),
                                  textView(plain(roundTo(Number(d.discount.value_or(0)), discountPlaces())),
                                           TST::smallPrimaryBold())});
        row->setObjectName(QStringLiteral("specRow"));
        cardLayout_->addWidget(row);
    }
}

void PriceTrackEditPage::rebuildHistory() {
    clearLayout(historyLayout_);
    historyRows_.clear();
    const QPointer<const PriceTrackEditPage> self(this);
    for (int i = 0; i < billList_.size(); ++i) {
        const PriceTrackBillData &b = billList_[i];
        // A bill without a type is looked up as -1. When the type isn't in the firm's list the
        // iterator is the end and mustn't be read, so the name stays empty.
        const auto type = Firm::billConfigList.constFind(b.typeId.value_or(-1));
        const QString typeName = type != Firm::billConfigList.constEnd() ? type->typeName.value_or(QString()) : QString();
        auto *left = column({textView(typeName, TST::normalPrimaryBold()),
                             textView(b.code.value_or(QString()), TST::caption()),
                             textView(readTimeStr(b.accountTime), TST::caption())},
                            CrossAxisAlignment::start);
        auto *price = stacked(textView(QStringLiteral("￥ ") + roundToPrice(b.price.value_or(0)), TST::bodyBold()),
                              textView(QStringLiteral("价格"), TST::caption()), CrossAxisAlignment::center);
        auto *discount = stacked(textView(plain(b.discount), TST::bodyBold()),
                                 textView(QStringLiteral("折扣"), TST::caption()), CrossAxisAlignment::end);
        auto *content = new FlexList({left, price, discount},
                                     {.axis = FlexAxis::row, .padding = Insets::all(10), .flexes = {1}, .alignments = {0, 1, 2}});
        const Radii corners{i == 0 ? 9.0 : 0, i == 0 ? 9.0 : 0, i + 1 == billList_.size() ? 9.0 : 0,
                            i + 1 == billList_.size() ? 9.0 : 0};
        // The handler gets its own copy, as b refers into billList_ and shouldn't be relied on
        // when the row is pressed later.
        const PriceTrackBillData bill = b;
        auto *row = new ExIconButton({.text = content,
                                      .onPressed =
                                          [self, bill] {
                                              if (self)
                                                  self->openBill(bill);
                                          },
                                      .padding = Insets{},
                                      .backgroundColor = ThemeColor::card(),
                                      .borderRadius = corners,
                                      .fillContent = true});
        historyLayout_->addWidget(row);
        historyRows_.append(row);
    }
}

QCoro::Task<> PriceTrackEditPage::loadBillList() {
    QPointer<PriceTrackEditPage> self(this);
    QueryParams query{{QStringLiteral("goods_id"), goodsId_},
                      {QStringLiteral("tp_id"), tp_.id.value_or(0)},
                      {QStringLiteral("desc"), QStringLiteral("id")},
                      {QStringLiteral("status"), 1}};
    FetchArgs args{.url = QStringLiteral("report/price_track/bill"), .getParam = std::move(query)};
    const Fetched<PriceTrackBillEntity> reply = co_await DioUtils::instance().fetch<PriceTrackBillEntity>(std::move(args));
    if (!self)
        co_return;
    // A failed or empty reply gives an empty list, so the two cases look the same here and the
    // history shows no rows.
    billList_ = reply.data && reply.data->data ? *reply.data->data : QList<PriceTrackBillData>();
    // Set for any reply, a failed one included: it tells that the answer has come, not that there
    // are bills.
    historyLoaded_ = true;
    rebuildHistory();
    // sizeHint depends on the history's height, so the layout around the page is told to ask for
    // it again.
    updateGeometry();
}

QCoro::Task<> PriceTrackEditPage::openChange() {
    QPointer<PriceTrackEditPage> self(this);
    // A copy, so typing leaves trackData_ alone until a save succeeds. It starts from the refused
    // draft if there is one: with 12 saved and 15 typed and refused, the next dialog shows 15;
    // close that one without saving and the following one shows 12. The shared pointer keeps the
    // rows alive for this method after the dialog is gone.
    auto draft = std::make_shared<PriceTrackChangeDialog::Rows>(refusedDraft_.value_or(trackData_.detail));
    auto *dialog = new PriceTrackChangeDialog(draft, trackData_.levelName.value_or(QString()));
    ScaffoldDialogArgs frame{.width = 520};
    auto showing = showScaffoldDialog<bool>(dialog, std::move(frame));
    const std::optional<bool> chosen = co_await showing;
    if (!self)
        co_return;
    if (!chosen.value_or(false)) {
        refusedDraft_.reset(); // closed without saving: the next dialog starts from the saved prices
        co_return;
    }
    auto saving = save(*draft);
    co_await saving;
}

// Takes the rows by value, because a coroutine keeps its by-value parameters across waits while a
// reference could outlive the caller's rows. The result is true just when the server accepted them
// and the page is still there.
QCoro::Task<bool> PriceTrackEditPage::save(PriceTrackChangeDialog::Rows rows) {
    QPointer<PriceTrackEditPage> self(this);
    // Every row is sent, changed or not, with missing figures as 0. Starting from an explicit
    // array makes an empty list go out as [] and not as null.
    Json list = Json::array();
    for (const PriceTrackDetailDataDetail &r : rows)
        list.push_back({{"spec_id", r.specId.value_or(0)},
                        {"price", r.price.value_or(0)},
                        {"discount", r.discount.value_or(0)},
                        {"final_price", r.finalPrice.value_or(0)}});
    QueryParams query{{QStringLiteral("tp_id"), tp_.id.value_or(0)},
                      {QStringLiteral("tp_type"), tp_.type.value_or(0)},
                      {QStringLiteral("goods_id"), goodsId_},
                      {QStringLiteral("level_id"), trackData_.levelId.value_or(0)}};
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("report/price_track/detail"),
                   .postParam = Json{{"track_data", std::move(list)}},
                   .getParam = std::move(query)};
    const Fetched<Json> reply = co_await DioUtils::instance().fetch<Json>(std::move(args));
    if (!self)
        co_return false;
    if (!reply.ok()) {
        refusedDraft_ = std::move(rows); // the toast said why; what was typed waits for the next try
        co_return false;
    }
    refusedDraft_.reset();
    // The order matters: the new rows are in place before the card is redrawn from them, and the
    // signal comes last so that its receivers find the page up to date.
    trackData_.detail = std::move(rows);
    saved_ = true;
    Toast::show(QStringLiteral("修改成功！"));
    rebuildCard();
    Q_EMIT savedPrices();
    co_return true;
}

// Hands over the two ids alone, a missing one as 0; the bill's other fields stay behind.
void PriceTrackEditPage::openBill(const PriceTrackBillData &bill) const {
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    const WidgetRoutes::Json arguments{{"typeId", bill.typeId.value_or(0)}, {"billId", bill.id.value_or(0)}};
    WidgetRoutes::toNamed(QStringLiteral("BillInfoPage"), arguments);
}

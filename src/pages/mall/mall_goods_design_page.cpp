/*
 * Shows a mock-up of a goods page with switches for its parts, and stores the chosen settings on
 * the server. loadData() brings the stored record into record_ and calls redraw(), which fills
 * rows_ again; a flipped switch writes straight into record_, and saveBody() turns that record
 * into the request sent by save(). The body and the reply may come in either order: redraw() does
 * nothing until buildBody() has made rows_, and buildBody() then draws whatever record_ holds.
 * save() refuses to run before a load has succeeded or while another save is under way.
 */
#include "pages/mall/mall_goods_design_page.h"

#include "forms/login/login_parts.h"
#include "network/dio_utils.h"
#include "pages/mall/mall_config_page.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace mall_goods_design_page {

using Flag = Opt<bool> MallGoodsData::*;
// An upper limit, not a fixed width: buildBody() sets it as the column's maximum, so a narrower
// window can still shrink the mock-up.
constexpr int kMockWidth = 420;

// A square sample picture of the goods page: the canvas colour with the
// empty picture in its centre and, for the carousel, the page marker.
class SampleSquare : public QWidget {
public:
    // Without the marker, marker_ stays a null image and paintEvent() skips it. The pictures are
    // fetched here once per square, so a repaint loads nothing.
    explicit SampleSquare(bool marker, QWidget *parent = nullptr)
        : QWidget(parent), empty_(ImageUtils::getAssetImage(QStringLiteral("mall/empty"))),
          marker_(marker ? ImageUtils::getAssetImage(QStringLiteral("mall/pagination")) : QImage()) {
        QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    bool hasHeightForWidth() const override { return true; }
    // The layout asks for the height that fits the final width, which keeps the sample square: 400
    // wide gives 400 high.
    int heightForWidth(int w) const override { return w; }
    QSize sizeHint() const override { return QSize(300, 300); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), ThemeColor::canvas());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!empty_.isNull())
            p.drawImage(QRect(width() / 2 - 40, height() / 2 - 40, 80, 80), empty_);
        if (!marker_.isNull()) {
            // Scales the marker to 80 wide with its proportions kept: a 160 x 40 picture gives h =
            // 40 * 80 / 160 = 20, drawn 12 pixels above the bottom edge. The max keeps the divisor
            // at 1 or more.
            const int h = marker_.height() * 80 / std::max(1, marker_.width());
            p.drawImage(QRect(width() / 2 - 40, height() - h - 12, 80, h), marker_);
        }
    }

private:
    QImage empty_;
    QImage marker_;
};

// The attribute table's sample lines: name | " 某某" + name, 10 to 30.
QWidget *attributeSample() {
    auto *box = new QWidget;
    // A child QWidget does not paint its palette's window colour unless autofill is on, so the
    // flag and the palette belong together, here and for the rule below.
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, ThemeColor::card());
    box->setPalette(pal);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const char *n : {"品牌", "产地", "参数"}) {
        const QString name = QString::fromUtf8(n);
        auto *line = new QWidget;
        line->setFixedHeight(40);
        auto *l = new QHBoxLayout(line);
        l->setContentsMargins(10, 0, 10, 0);
        l->setSpacing(0);
        l->addWidget(textView(name, TST::hint()), 10, Qt::AlignVCenter);
        auto *rule = new QWidget;
        rule->setFixedWidth(1);
        rule->setAutoFillBackground(true);
        QPalette rp = rule->palette();
        rp.setColor(QPalette::Window, ThemeColor::divider());
        rule->setPalette(rp);
        l->addWidget(rule);
        l->addWidget(textView(QStringLiteral(" 某某") + name, TST::body()), 30, Qt::AlignVCenter);
        col->addWidget(line);
        col->addWidget(new GreyDivider(std::nullopt, Insets{}, ThemeColor::divider()));
    }
    return box;
}

} // namespace mall_goods_design_page


MallGoodsDesignPage::MallGoodsDesignPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("MallGoodsDesignPage"));
}

QList<QWidget *> MallGoodsDesignPage::buildHeaderActions() {
    const QPointer<MallGoodsDesignPage> self(this);
    // The button may outlive the page, so the press goes through the QPointer. The returned task
    // is dropped on purpose; save() runs on by itself.
    save_ = login_parts::saveButton([self] {
        if (self)
            (void)self->save();
    });
    return {save_};
}

QCoro::Task<> MallGoodsDesignPage::loadData() {
    const QPointer<MallGoodsDesignPage> self(this);
    FetchArgs args{.url = QStringLiteral("mall/widget/goods")};
    const auto reply = co_await DioUtils::instance().fetch<MallGoodsEntity>(std::move(args));
    // The page may have been closed while the request was under way, so self is tested before a
    // member is touched. After a failed reply record_ and loaded_ stay as they were.
    if (!self || !reply.ok())
        co_return;
    // A reply without a record keeps the empty one: every part shown.
    if (auto stored = reply.payload())
        record_ = std::move(*stored);
    // Set for a reply without a record too, so that a design never stored before can be saved.
    loaded_ = true;
    redraw();
}

QWidget *MallGoodsDesignPage::buildBody() {
    // The mock-up keeps the width of the phone page it stands for.
    auto *body = new QWidget;
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    column->setMaximumWidth(mall_goods_design_page::kMockWidth);
    // Has to be set before redraw() below, which returns at once while rows_ is null.
    rows_ = new QVBoxLayout(column);
    rows_->setContentsMargins(10, 5, 10, 15);
    rows_->setSpacing(0);
    outer->addWidget(column, 1, Qt::AlignHCenter | Qt::AlignTop);
    redraw();
    return body;
}

QWidget *MallGoodsDesignPage::switchRow(const char *key) const {
    // Looks the row up by the object name that redraw() gives it, so a misspelled key, or a call
    // before the body is built, returns null.
    return findChild<QWidget *>(QStringLiteral("switch:") + QLatin1String(key));
}

void MallGoodsDesignPage::redraw() {
    if (!rows_)
        return;
    // The code below only appends, so the earlier rows have to leave the layout first; otherwise a
    // second redraw would show the page twice.
    mall_pages::takeRows(rows_);
    const QPointer<MallGoodsDesignPage> self(this);
    // The flag is a pointer to a member of MallGoodsData, so one lambda serves every switch: it
    // reads the field for the start value and writes the same field on a change. An unset flag is
    // shown as on, but record_ is not touched until the switch is used.
    const auto item = [this, self](QWidget *title, double width, mall_goods_design_page::Flag flag, const char *key) {
        auto *s = new ItemSwitch({.title = title,
                                  .titleWidth = width,
                                  .value = (record_.*flag).value_or(true),
                                  .onChanged =
                                      [self, flag](bool on) {
                                          if (self)
                                              self->record_.*flag = on;
                                      },
                                  .padding = Insets::symmetric(0, 6)});
        s->setObjectName(QStringLiteral("switch:") + QLatin1String(key));
        return s;
    };
    const auto plain = [](const QString &text, const TextStyle &style) { return textView(text, style); };

    rows_->addWidget(item(plain(QStringLiteral("货品轮播图片"), TST::smallPrimary()), 90, &MallGoodsData::showSwiper,
                          "show_swiper"));
    rows_->addWidget(new mall_goods_design_page::SampleSquare(true));
    rows_->addWidget(item(plain(QStringLiteral("货品名称"), TST::title()), 90, &MallGoodsData::showName, "show_name"));
    rows_->addWidget(item(plain(QStringLiteral("货品备注信息，货品描述信息"), TST::hint()), 200, &MallGoodsData::showComment,
                          "show_comment"));
    auto *prices = new QWidget;
    auto *pl = new QHBoxLayout(prices);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(20);
    auto *priceTitle = new SuperRichText({{QStringLiteral("┋"), TST::bodyBold()}}, QStringLiteral("┋￥售价   ┋￥原价 "),
                                         {.style = TST::caption().merged({.lineThrough = true})});
    // Price and stock share one line in equal halves, by stretch 1 each.
    pl->addWidget(item(priceTitle, 120, &MallGoodsData::showPrice, "show_price"), 1);
    pl->addWidget(item(plain(QStringLiteral(" 库存：0"), TST::body()), 120, &MallGoodsData::showStock, "show_stock"), 1);
    rows_->addWidget(prices);

    auto *promote = new QWidget;
    auto *ml = new QHBoxLayout(promote);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(8);
    ml->addWidget(plain(QStringLiteral("优惠"), TST::bodyBold()));
    ml->addWidget(new LabelCard({.text = QStringLiteral("满xx元省x元，满xx元省x元"),
                                 .fontSize = 11,
                                 .color = ThemeColor::error(),
                                 .borderColor = ThemeColor::error()}));
    ml->addStretch(1);
    rows_->addWidget(item(promote, 260, &MallGoodsData::showPromote, "show_promote"));
    rows_->addWidget(item(plain(QStringLiteral("货品属性"), TST::smallPrimary()), 90, &MallGoodsData::showAttr, "show_attr"));
    rows_->addWidget(mall_goods_design_page::attributeSample());
    rows_->addWidget(item(plain(QStringLiteral("货品详情图片"), TST::smallPrimary()), 90, &MallGoodsData::showPhotos,
                          "show_photos"));
    for (int i = 0; i < 3; ++i) {
        // Dividers go between the squares, so three squares get two.
        if (i > 0)
            rows_->addWidget(new GreyDivider(std::nullopt, Insets{}, ThemeColor::divider()));
        rows_->addWidget(new mall_goods_design_page::SampleSquare(false));
    }
}

Json MallGoodsDesignPage::saveBody() const {
    // An unset flag becomes JSON null and its key stays in the body: a flag holding false is sent
    // as false, an unset one as null.
    const auto flag = [](const Opt<bool> &v) { return v ? Json(*v) : Json(); };
    const MallGoodsData &r = record_;
    Json page = Json::object();
    // No switch edits the firm id; it goes back just as it was loaded.
    page["firm_id"] = r.firmId ? Json(*r.firmId) : Json();
    page["show_attr"] = flag(r.showAttr);
    page["show_comment"] = flag(r.showComment);
    page["show_name"] = flag(r.showName);
    page["show_photos"] = flag(r.showPhotos);
    page["show_price"] = flag(r.showPrice);
    page["show_promote"] = flag(r.showPromote);
    page["show_stock"] = flag(r.showStock);
    page["show_swiper"] = flag(r.showSwiper);
    // The inner pair starts with a string, so nlohmann builds an object with the single key
    // goods_widget, not an array.
    return Json{{"goods_widget", std::move(page)}};
}

QCoro::Task<> MallGoodsDesignPage::save() {
    if (saving_)
        co_return;
    // Without the stored record the save would write every flag null.
    if (!loaded_) {
        Toast::show(QStringLiteral("商品页设计没有加载成功，请重新打开后再保存"));
        co_return;
    }
    const QPointer<MallGoodsDesignPage> self(this);
    // Set before the question is asked, so a second press while the dialog is open ends at the
    // first check. No other statement of this page clears the flag; that is left to the guard
    // below, which lives until the coroutine ends, by whichever co_return.
    saving_ = true;
    const login_parts::BusyReset<MallGoodsDesignPage> reset{self, &MallGoodsDesignPage::saving_};
    auto asking = showConfirmDialog(QStringLiteral("确认保存当前页面配置信息吗?"));
    if (!co_await asking || !self)
        co_return;
    // The body is built after the answer, so it holds the switches as they stand at that moment.
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("mall/widget/goods"), .postParam = saveBody()};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!self || !reply.ok())
        co_return;
    Toast::show(QStringLiteral("保存成功！"));
    // A tab stays open; only a floating window of this page closes.
    ModalRoute::closeOwn(this, true);
}

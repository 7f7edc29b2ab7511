/*
 * Shows the firm's mini-program code with the logo in its middle, lets the user credit its orders
 * to a salesman, and shares the result as a PNG. loadData and chooseSalesman both lead to
 * makeCode, which requests a code for the current salesman_ and keeps its name in codeName_.
 * redraw then builds the rows anew from salesman_, codeName_ and imageLoading_, with buildCodeArea
 * giving either a waiting box or the picture. share captures the widget that buildCodeArea left in
 * capture_, so it needs a code name first. Requests are numbered, so a late answer cannot replace
 * a newer one.
 */
#include "pages/mall/mall_qr_code_page.h"

#include "model/common_model.h"
#include "model/owner_model.h"
#include "pages/mall/mall_config_page.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/logo_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/media/image_capture.h"
#include "widgets/media/load_image.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace mall_qr_code_page {

// The logo is 6 smaller than the disc, which leaves a white ring of 3 around it. Both are centred
// on the capture area: with a side of 300 the disc would start at 83 and the logo at 86.
constexpr int kDisc = 134;
constexpr int kLogo = 128;
constexpr int kWaitingSide = 300;

// The entry for no particular salesman. What marks it is the missing id, not the name: pagePath
// then leaves ownerId out, and the sheet adds a note to its row.
OwnerData defaultSalesman() {
    OwnerData d;
    d.name = QStringLiteral("默认");
    return d;
}

// The white disc under the logo.
class WhiteDisc : public QWidget {
public:
    explicit WhiteDisc(QWidget *parent) : QWidget(parent) { setFixedSize(kDisc, kDisc); }

protected:
    // Without a pen the ellipse is filled right up to the widget's edge. The corners outside it
    // stay unpainted, so the code shows through there.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(rect());
    }
};

} // namespace mall_qr_code_page


MallQrCodePage::MallQrCodePage(QWidget *parent) : InfoPageState(parent), salesman_(mall_qr_code_page::defaultSalesman()) {
    setObjectName(QStringLiteral("MallQrCodePage"));
    // The default entry sits at index 0, where chooseSalesman expects it.
    salesmen_ = {salesman_};
}

QList<QWidget *> MallQrCodePage::buildHeaderActions() {
    auto *gap = new QWidget;
    gap->setFixedWidth(60);
    return {gap};
}

QCoro::Task<> MallQrCodePage::loadData() {
    // Only the list goes back to the default; salesman_ stays, so a reload makes the code for the
    // salesman chosen before.
    salesmen_ = {mall_qr_code_page::defaultSalesman()};
    co_await makeCode();
}

// The path the code stands for. For firm 12 it is pages/home/index?firmId=12, and with salesman 7
// it goes on with &ownerId=7. A missing firm id is written as 0.
QString MallQrCodePage::pagePath() const {
    QString path = QStringLiteral("pages/home/index?firmId=%1").arg(Firm::data.firmId.value_or(0));
    if (salesman_.id)
        path += QStringLiteral("&ownerId=%1").arg(*salesman_.id);
    return path;
}

// Reads salesman_ at the moment of the call, so a new choice has to be stored before it.
QCoro::Task<> MallQrCodePage::makeCode() {
    const QPointer<MallQrCodePage> self(this);
    // Each request takes the next number. If request 1 is still out when the salesman changes, the
    // next one raises generation_ to 2, and the answer to the first finds 1 against 2 and is
    // dropped.
    const int mine = ++generation_;
    auto asking = CommonModel::buildPageAcCode(pagePath(), salesman_.id);
    const std::optional<QString> name = co_await asking;
    // Only the latest request's answer counts: an earlier one credits another salesman.
    if (!self || mine != generation_)
        co_return;
    codeName_ = name;
    // Set before redraw, because buildCodeArea reads it: the name has come, but the picture behind
    // it has yet to load.
    imageLoading_ = true;
    redraw();
}

QWidget *MallQrCodePage::buildBody() {
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 15);
    rows_->setSpacing(0);
    redraw();
    return body;
}

// Looked up by object name at each call, since redraw replaces the row; null while there is none.
QWidget *MallQrCodePage::salesmanRow() const { return findChild<QWidget *>(QStringLiteral("row:业绩归属")); }

// Gives the waiting box while there is no code name, else the picture with its loading text, disc
// and logo. capture_ and image_ are cleared first, so neither is left pointing at widgets of the
// former rows.
QWidget *MallQrCodePage::buildCodeArea() {
    capture_ = nullptr;
    image_ = nullptr;
    if (!codeName_) {
        auto *waiting = new QWidget;
        waiting->setObjectName(QStringLiteral("codeWaiting"));
        waiting->setFixedSize(mall_qr_code_page::kWaitingSide, mall_qr_code_page::kWaitingSide);
        auto *l = new QVBoxLayout(waiting);
        l->addWidget(textView(QStringLiteral("正在生成二维码..."), TST::hint()), 0, Qt::AlignCenter);
        return waiting;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("captureArea"));
    box->setFixedSize(kCaptureSide, kCaptureSide);
    const QPointer<MallQrCodePage> self(this);
    // The children overlap, and later siblings are drawn on top, so the order of creation matters:
    // picture, loading text, disc, logo. Made before the disc, the logo would vanish beneath it.
    auto *image = new LoadImage({.path = *codeName_,
                                 .width = kCaptureSide,
                                 .height = kCaptureSide,
                                 .fit = BoxFit::contain,
                                 .holder = false},
                                box);
    image->setGeometry(0, 0, kCaptureSide, kCaptureSide);
    auto *loadingText = textView(QStringLiteral("Loading..."), TST::hint(), box);
    loadingText->setObjectName(QStringLiteral("codeLoading"));
    loadingText->adjustSize();
    loadingText->move((kCaptureSide - loadingText->width()) / 2, 20);
    auto *disc = new mall_qr_code_page::WhiteDisc(box);
    disc->move((kCaptureSide - mall_qr_code_page::kDisc) / 2, (kCaptureSide - mall_qr_code_page::kDisc) / 2);
    auto *logo = new LogoButton({.width = mall_qr_code_page::kLogo, .height = mall_qr_code_page::kLogo, .editable = true}, box);
    logo->setObjectName(QStringLiteral("codeLogo"));
    logo->setGeometry((kCaptureSide - mall_qr_code_page::kLogo) / 2, (kCaptureSide - mall_qr_code_page::kLogo) / 2, mall_qr_code_page::kLogo, mall_qr_code_page::kLogo);
    // Acts on the state picture alone; on another one the loading text and the logo are left as
    // they are. Both are caught as plain pointers: they share the parent box with the image, and
    // the connection ends when the image is destroyed.
    const auto arrived = [self, loadingText, logo](LoadImage::Shown shown) {
        if (!self || shown != LoadImage::Shown::picture)
            return;
        self->imageLoading_ = false;
        loadingText->hide();
        logo->show();
    };
    // The logo and the loading text take turns. This start state must come before the check below,
    // which may turn it over at once.
    logo->setVisible(!imageLoading_);
    loadingText->setVisible(imageLoading_);
    connect(image, &LoadImage::shownChanged, this, arrived);
    // The picture may have been shown before the connection existed, and that signal would be
    // missed, so the state is asked once by hand.
    if (image->shown() == LoadImage::Shown::picture)
        arrived(LoadImage::Shown::picture);
    capture_ = box;
    image_ = image;
    return box;
}

// Throws the rows away and builds them again from the present state. Before buildBody has made
// rows_ it returns, and buildBody's own call draws that state later.
void MallQrCodePage::redraw() {
    if (!rows_)
        return;
    mall_pages::takeRows(rows_);
    const QPointer<MallQrCodePage> self(this);
    auto *band = new QWidget;
    // A plain child widget does not fill itself with its palette's window colour unless this is
    // set.
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, ThemeColor::canvas());
    band->setPalette(pal);
    auto *bl = new QVBoxLayout(band);
    bl->setContentsMargins(15, 10, 15, 10);
    bl->addWidget(textView(QStringLiteral("    这是您微信小程序商城的推广二维码，您可分享下载，或打印图片，进行张贴等，中心为你logo，点击修改"),
                           TST::note()));
    rows_->addWidget(band);

    auto *area = new QWidget;
    auto *al = new QHBoxLayout(area);
    al->setContentsMargins(0, 15, 0, 10);
    // Equal stretches on both sides keep the fixed-size code area in the middle.
    al->addStretch(1);
    al->addWidget(buildCodeArea());
    al->addStretch(1);
    auto *row = new ClickItem({.onTap =
                                   [self] {
                                       if (self)
                                           (void)self->chooseSalesman();
                                   },
                               .title = QStringLiteral("业绩归属"),
                               .value = salesman_.name,
                               .hint = QStringLiteral("请选择"),
                               .subtitle = QStringLiteral("设置顾客扫码下单的销售业绩归属"),
                               .titleStyle = TST::content(),
                               .valueStyle = TST::contentBold(),
                               .titleWidth = 260});
    row->setObjectName(QStringLiteral("row:业绩归属"));
    rows_->addWidget(new CardContainer({area, row}, {.margin = Insets{10, 10, 10, 10}, .padding = Insets::symmetric(0, 5)}));

    auto *share = new ExIconButton({.text = textView(QStringLiteral("分享"), TST::onPrimary()),
                                    .onPressed =
                                        [self] {
                                            if (self)
                                                (void)self->share();
                                        },
                                    .margin = Insets::symmetric(15, 10),
                                    .height = 44,
                                    .backgroundColor = RGB::primary,
                                    .borderRadius = Radii::all(22)});
    share->setObjectName(QStringLiteral("shareButton"));
    share_ = share;
    rows_->addWidget(share);
    rows_->addStretch(1);
}

// Loads the staff, lets the user pick or add one, then makes a code for the choice. Closing the
// sheet without a choice starts no new code.
QCoro::Task<> MallQrCodePage::chooseSalesman() {
    const QPointer<MallQrCodePage> self(this);
    // Cut back to the default entry before the staff are appended; otherwise a second opening
    // would list them twice. Default, A, B becomes default alone, then default, A, B again.
    salesmen_ = {salesmen_.value(0, mall_qr_code_page::defaultSalesman())};
    auto loading = OwnerModel::loadList();
    const QList<OwnerData> staff = co_await loading;
    if (!self)
        co_return;
    salesmen_ << staff;
    // Entries are matched by id, so two salesmen of the same name stay apart. findIndex gives -1
    // when the entry is not in the list.
    const auto sameOwner = [](const OwnerData &a, const OwnerData &b) { return a.id == b.id; };
    const std::function<int(const QList<OwnerData> &, const OwnerData &)> findIndex =
        [sameOwner](const QList<OwnerData> &list, const OwnerData &o) {
            for (int i = 0; i < list.size(); ++i)
                if (sameOwner(list[i], o))
                    return i;
            return -1;
        };
    const std::function<QWidget *(const OwnerData &, int, bool, std::function<void()>)> item =
        [](const OwnerData &o, int, bool chosen, std::function<void()>) -> QWidget * {
        // A salesman's row is the name alone. The entry without an id gets a second line, set
        // between two ┋ marks, and the text view is given the caption style for that mark.
        QString text = o.name.value_or(QString());
        if (!o.id)
            text += QStringLiteral("\n┋业绩由顾客注册时对应的业务员确定，和扫码无关┋");
        auto *t = new SuperRichText({{QStringLiteral("┋"), TST::caption().merged({.fontWeight = 400})}}, text,
                                    {.style = chosen ? TST::primaryBold() : TST::content(), .textAlign = Qt::AlignLeft});
        auto *box = new QWidget;
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(15, 0, 15, 0);
        l->addWidget(t, 1, Qt::AlignVCenter);
        return box;
    };
    DataListSheetArgs<OwnerData> args{
        .dataList = salesmen_,
        .onAddPressed = [self]() -> QCoro::Task<QList<OwnerData>> {
            // A cancelled dialog, a blank name and a failed save all end in an empty list, so
            // there is nothing to add; a successful save returns the one new salesman.
            auto asking = showInputDialog(textView(QStringLiteral("请输入业务员名称"), TST::contentBold()), {});
            const std::optional<QString> name = co_await asking;
            if (!self || !name || name->trimmed().isEmpty())
                co_return QList<OwnerData>();
            auto saving = OwnerModel::saveOwnerInfo(*name);
            const std::optional<OwnerData> added = co_await saving;
            if (!self || !added)
                co_return QList<OwnerData>();
            self->salesman_ = *added;
            co_return QList<OwnerData>{self->salesman_};
        },
        .width = 400};
    auto choosing = showDataListSheet<OwnerData>(
        findIndex, {salesman_}, item,
        SheetStyle{.itemHeight = 56, .showAdd = true, .title = QStringLiteral("请选择业务员")}, std::move(args));
    const std::optional<QList<OwnerData>> picked = co_await choosing;
    if (!self || !picked || picked->isEmpty())
        co_return;
    // The old code goes at once: with codeName_ empty, redraw shows the waiting box and capture_
    // becomes null, so share refuses until a new code is there. salesman_ must be set before
    // redraw, which prints its name, and before makeCode, which puts its id in the path.
    imageLoading_ = true;
    codeName_.reset();
    salesman_ = picked->first();
    redraw();
    co_await makeCode();
}

QCoro::Task<> MallQrCodePage::share() {
    // capture_ is null before the first code has come and while a newly chosen salesman's code is
    // being made.
    if (!capture_) {
        Toast::show(QStringLiteral("分享失败: 二维码还没有生成"));
        co_return;
    }
    // Taken right after the test with no await between, so a redraw cannot swap capture_ in the
    // meantime. From here on only the bytes are needed, not the widget.
    const QByteArray bytes = captureImageBytes(capture_, kPixelRatio);
    if (bytes.isEmpty()) {
        Toast::show(QStringLiteral("分享失败: 图片生成失败"));
        co_return;
    }
    // Nothing of the page is used after this await, hence no test that it still exists.
    auto sharing = ImageUtils::shareBytesFile(bytes, QStringLiteral("share_") + randomNumStr() + QStringLiteral(".png"),
                                              QStringLiteral("image/png"), QStringLiteral("生成推广码"));
    co_await sharing;
}

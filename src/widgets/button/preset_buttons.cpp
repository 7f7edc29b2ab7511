/*
 * Builds the kit's ready-made buttons, either by filling the argument structs of ExButton and
 * ExIconButton or by placing such buttons inside small composite widgets. The print button does
 * the most: a press runs print(), which awaits loadRemaining() while that pulls the grid's other
 * pages behind a modal box, then packs a request for the form maker. That maker is shared by all
 * print buttons and has to be installed before a press can open a form. Widgets may be deleted
 * while these coroutines wait, so they hold them through QPointer and test them before further
 * use.
 */
#include "widgets/button/preset_buttons.h"

#include "network/net_failures.h"
#include "util/env.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmapCache>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace {
// A function-local static is built at its first use, so a maker can be installed at any point of
// start-up. It stays empty until then, which print() checks.
PrintReportButton::FormMaker &formMaker() {
    static PrintReportButton::FormMaker maker;
    return maker;
}
} // namespace

// Static, because the constructor needs the result before its base class exists. Only the dark
// theme gets an explicit outline.
ExIconButtonArgs AddBaseButton::argsFor(std::function<void()> onPressed) {
    return {.icon = 59104,
            .text = textView(QStringLiteral("新增"), {.fontSize = 14.2, .color = ThemeColor::highlight()}),
            .onPressed = std::move(onPressed),
            .padding = Insets{10, 3, 5, 3},
            .iconColor = ThemeColor::highlight(),
            .alignment = Qt::AlignLeft | Qt::AlignVCenter,
            .backgroundColor = RGB::deepPrimary,
            .outlineColor = ENV::isDark ? std::optional<QColor>(ThemeColor::gridBorder()) : std::nullopt};
}

AddBaseButton::AddBaseButton(std::function<void()> onPressed, QWidget *parent)
    : ExIconButton(argsFor(std::move(onPressed)), parent) {}

namespace preset_buttons {
namespace {
// The box over the window while a print loads the report's remaining pages.
class PrintLoadingBox : public QWidget {
public:
    PrintLoadingBox() {
        setObjectName(QString::fromLatin1(PrintReportButton::kLoadingName));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 20, 24, 16);
        col->setSpacing(14);
        text_ = textView(QString(), TST::body());
        text_->setObjectName(QStringLiteral("printLoadingText"));
        col->addWidget(text_);
        // Closing the route is all the button does: loadRemaining() finds out through stopped()
        // and gives up the print.
        auto *stop = new ExButton({.text = QStringLiteral("停止"),
                                   .textStyle = TST::body(),
                                   .borderColor = ThemeColor::outline(),
                                   .onPressed = [this] { ModalRoute::closeOwn(this); },
                                   .padding = Insets::symmetric(20, 5)});
        stop->setObjectName(QString::fromLatin1(PrintReportButton::kStopName));
        col->addWidget(stop, 0, Qt::AlignCenter);
        // Needs text_, so it comes after the label is made; the box reads 0 rows until the loop
        // reports the grid's own count.
        setRows(0);
    }
    void setRows(qsizetype rows) {
        text_->setText(QStringLiteral("正在加载全部数据，已加载 %1 行…").arg(rows));
    }

private:
    SuperRichText *text_;
};
} // namespace
} // namespace preset_buttons

PrintReportButton::PrintReportButton(PrintReportArgs args, QWidget *parent)
    : ExIconButton({.icon = 59093,
                    .text = textView(QStringLiteral("打印"), TST::content()),
                    .padding = Insets{10, 3, 5, 3},
                    .backgroundColor = ThemeColor::secondaryContainer(),
                    .outlineColor = ThemeColor::outline()},
                   parent),
      args_(std::move(args)) {
    // A QCoro task starts at once and runs on when its handle is dropped, so nothing has to keep
    // the task after the press.
    setOnPressed([this] {
        auto printing = print();
        Q_UNUSED(printing);
    });
}

void PrintReportButton::setFormMaker(FormMaker maker) { formMaker() = std::move(maker); }

// Asks the grid for one page at a time and compares the row count before and after. With 40 rows,
// a page of 20 gives 60 and the loop goes on; if the next one leaves 60, the report counts as
// whole. A null grid also yields true, so print() still goes on to the form.
QCoro::Task<bool> PrintReportButton::loadRemaining() {
    using preset_buttons::PrintLoadingBox;
    QPointer<FormGridController> grid(args_.controller);
    // Nothing to load: a grid not shown yet, or one that holds every page.
    if (!grid || !grid->isInited() || grid->isLastPage())
        co_return true;
    QPointer<PrintLoadingBox> box(new PrintLoadingBox);
    QPointer<ModalRoute> route;
    // The task is kept and awaited at the end, so the dialog stays up while the loop works. A tap
    // beside the box does not close it; the stop button does.
    auto showing = showCustomDialog<bool>(box, {.barrierDismissible = false});
    // The route is looked up again until it is found, then kept, so a close is noticed even while
    // the box itself still exists. A live box without a route yet does not count as stopped.
    const auto stopped = [&] {
        if (!route && box)
            route = ModalRoute::of(box);
        return !box || (route && route->isClosed());
    };
    bool failed = false;
    while (grid && !grid->isLastPage() && !stopped()) {
        // A page the grid loads on its own ends first.
        if (grid->isLoading()) {
            // Hands control back to the event loop so that the running load can finish; the loop
            // condition then tests the grid and the box afresh.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            continue;
        }
        const qsizetype before = grid->rows().size();
        // Taken before the page and compared after it: a changed count is how a failed load is
        // recognised, as the await itself yields no result here.
        const quint64 failures = NetFailures::shown();
        box->setRows(before);
        co_await grid->buildGridData(false);
        // A failed page leaves the report short, its totals wrong: nothing is
        // printed (the failure's toast has said why).
        if (NetFailures::shown() != failures) {
            failed = true;
            break;
        }
        // A page that brings nothing ends the report.
        if (!grid || grid->rows().size() == before)
            break;
    }
    // Must be worked out before the box is closed below, since closing it makes stopped() true and
    // would turn a full load into a stopped one. A grid deleted during the load gives false.
    const bool whole = grid && !failed && !stopped();
    if (!stopped())
        ModalRoute::closeOwn(box);
    // Waits until the dialog has ended, so the caller opens the print form only after the loading
    // box is done.
    co_await std::move(showing);
    co_return whole;
}

QCoro::Task<> PrintReportButton::print() {
    // A second press while the pages load does nothing more.
    if (printing_)
        co_return;
    // The button can be deleted during the load; self is tested before any member is touched
    // again.
    QPointer<PrintReportButton> self(this);
    printing_ = true;
    auto loading = loadRemaining();
    const bool whole = co_await std::move(loading);
    if (!self)
        co_return;
    // Cleared for a stopped or failed load as well, so that the next press can try again. Nothing
    // below suspends, so the members stay valid to the end.
    printing_ = false;
    if (!whole)
        co_return;
    // Read after the load, so header lines from the builder match the grid as it is now. The
    // builder wins over the fixed subtitles when both are set.
    PrintReportRequest request{args_.controller, args_.title,
                               args_.subtitlesBuilder ? args_.subtitlesBuilder() : args_.subtitles, std::nullopt};
    // Without a builder the rows stay unset, which differs from an empty list: unset means the
    // grid's own rows, while an empty list is still a value.
    if (args_.rowsBuilder)
        request.rows = args_.rowsBuilder();
    if (!formMaker())
        co_return;
    // A maker may return null, and then no window opens.
    if (QWidget *form = formMaker()(request))
        (void)DialogHost::openFloating(form, {.maxWindow = true});
}

ExButton *selectButton(SelectButtonArgs a, QWidget *parent) {
    // White text goes only with a selected tag in the light theme; in the dark theme a selected
    // tag keeps the normal text colour.
    const bool white = a.selected && !ENV::isDark;
    return new ExButton({.text = a.text,
                         .radius = 6,
                         .textStyle = {.fontSize = 13, .color = white ? QColor(Qt::white) : ThemeColor::text()},
                         .color = a.selected ? RGB::deepPrimary : ThemeColor::canvas(),
                         .borderColor = ThemeColor::divider(),
                         .onPressed = std::move(a.onPressed),
                         .onLongPress = std::move(a.onLongPress),
                         .padding = Insets{6, 3, 6, 3},
                         .width = a.width,
                         .height = a.height,
                         .alignment = Qt::AlignCenter},
                        parent);
}

ExIconButton *selectIconButton(SelectIconButtonArgs a, QWidget *parent) {
    // Given content replaces the text and keeps its own colours, so the selection then shows only
    // in the background.
    QWidget *content = a.content;
    if (!content)
        content = textView(a.text, {.fontSize = 13,
                                    .color = a.selected ? RGB::deepPrimary : KitColor::secondaryText()});
    return new ExIconButton({.text = content,
                             .onPressed = std::move(a.onPressed),
                             .padding = Insets::all(4),
                             .margin = Insets::all(1),
                             .height = a.height,
                             .backgroundColor = a.selected ? RGB::primary : ThemeColor::card()},
                            parent);
}

// Nests the button in the dashed border and the border in a column layout. The alignment decides
// whether the border keeps its preferred size or fills the widget.
DashedButton::DashedButton(DashedButtonArgs a, QWidget *parent) : QWidget(parent) {
    ExIconButtonArgs b{.text = a.title, .onPressed = std::move(a.onPressed), .padding = Insets{}, .height = a.height};
    if (!a.title)
        b.icon = 59104;
    button_ = new ExIconButton(std::move(b));
    border_ = new DashedContainer(button_, {.color = KitColor::secondaryText(), .radius = 3});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(a.margin.margins());
    if (a.alignment) {
        // In a column the cross axis is horizontal and the main axis vertical. Right with top thus
        // gives cross end and main start; a direction with neither edge set falls to the centre.
        const Qt::Alignment h = *a.alignment & Qt::AlignHorizontal_Mask;
        l->setCrossAlignment(h & Qt::AlignLeft ? CrossAxisAlignment::start
                             : h & Qt::AlignRight ? CrossAxisAlignment::end
                                                  : CrossAxisAlignment::center);
        const Qt::Alignment v = *a.alignment & Qt::AlignVertical_Mask;
        l->setMainAlignment(v & Qt::AlignTop ? MainAxisAlignment::start
                            : v & Qt::AlignBottom ? MainAxisAlignment::end
                                                  : MainAxisAlignment::center);
        border_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        l->addWidget(border_);
    } else {
        // With no alignment the stretch of 1 and the expanding policy let the border take all the
        // space inside the margin.
        border_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        l->addWidget(border_, 1);
    }
}

SearchButton::SearchButton(const QString &title, std::function<void()> onPressed, QWidget *parent) : QWidget(parent) {
    button_ = new ExButton({.text = title,
                            .radius = 40,
                            .textStyle = TST::caption(),
                            .color = ThemeColor::card(),
                            .borderColor = Qt::transparent,
                            .onPressed = std::move(onPressed),
                            .padding = Insets{5, 3, 5, 3},
                            .height = 35,
                            .alignment = Qt::AlignCenter},
                           this);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    icon_ = new ExIcon(59260, {.size = 20}, this);
    // The icon lies on top of the button, so without this it would swallow taps meant for the
    // button beneath.
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The children are placed by hand in resizeEvent() and no layout reports their size, so the
    // height has to be set here.
    setMinimumHeight(35);
}

// For a widget of 200 by 35 and an icon hint of 20 by 20, the icon lands at x = 200 - 10 - 20 =
// 170 and y = 15 / 2 = 7.
void SearchButton::resizeEvent(QResizeEvent *) {
    button_->setGeometry(rect());
    const QSize s = icon_->sizeHint();
    icon_->setGeometry(width() - 10 - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

// Tries the path as absolute, then the cache, then the resources, then the program's folder.
// Absolute paths bypass the cache, so a file changed on disk is read anew.
QPixmap ExImageButton::loadAsset(const QString &path) {
    if (QFileInfo(path).isAbsolute())
        return QPixmap(path);
    // The program's own pictures are decoded once: screens such as the home
    // tab's charts show the same module pictures many times over.
    const QString key = QStringLiteral("asset:") + path;
    QPixmap kept;
    if (QPixmapCache::find(key, &kept))
        return kept;
    const QString res = QStringLiteral(":/") + path;
    kept = QFile::exists(res) ? QPixmap(res) : QPixmap(QCoreApplication::applicationDirPath() + QLatin1Char('/') + path);
    // A null picture is not kept, so a missing file is looked for again at the next call.
    if (!kept.isNull())
        QPixmapCache::insert(key, kept);
    return kept;
}

// SourceIn replaces the colour but keeps each pixel's opacity, so the shape survives as a flat
// silhouette. The transparent fill must come first, as a new pixmap's content is undefined.
QPixmap ExImageButton::tinted(const QPixmap &pixmap, const QColor &color) {
    if (pixmap.isNull())
        return pixmap;
    QPixmap out(pixmap.size());
    out.setDevicePixelRatio(pixmap.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawPixmap(0, 0, pixmap);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

ExImageButton::ExImageButton(ExImageButtonArgs a, QWidget *parent)
    : ExIconButton(
          [&] {
              // Runs before the base class is built, so it may use the arguments and static
              // methods but no member of the button.
              QPixmap pic = loadAsset(a.asset);
              if (!pic.isNull())
                  pic = pic.scaledToWidth(int(a.size), Qt::SmoothTransformation);
              if (!a.enabled)
                  pic = tinted(pic, KitColor::secondaryText());
              auto *image = new QLabel;
              image->setPixmap(pic);
              // The height follows the scaled picture: at size 30, one of 60 by 90 becomes 30 by
              // 45. A missing picture still holds a 30 by 30 square, which keeps the title in
              // place.
              image->setFixedSize(int(a.size), pic.isNull() ? int(a.size) : pic.height());
              QList<QWidget *> kids{image, sizedBox(0, 5)};
              if (a.title)
                  kids.append(a.title);
              auto *column = new FlexList(kids, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min});
              // Taps do nothing when disabled or without an action.
              return ExIconButtonArgs{.text = column, .onPressed = a.onPressed,
                                      .enabled = a.enabled && bool(a.onPressed), .padding = Insets{},
                                      .overlayColor = QColor(Qt::transparent), .borderRadius = Radii{}};
          }(),
          parent) {
    // picture_ did not exist yet when the arguments were built, so the picture is read back from
    // the label.
    if (auto *image = findChild<QLabel *>())
        picture_ = image->pixmap();
}

AddDecItem::AddDecItem(QWidget *value, std::function<void()> onIncrease, std::function<void()> onDecrease, QWidget *parent)
    : QWidget(parent) {
    dec_ = new ExIconButton({.icon = 58883, .text = nullptr, .onPressed = std::move(onDecrease), .iconSize = 26});
    inc_ = new ExIconButton({.icon = 59104, .text = nullptr, .onPressed = std::move(onIncrease), .iconSize = 26});
    // A fixed width keeps the two buttons from being stretched along the row.
    for (auto *b : {dec_, inc_})
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *row = new FlexList({dec_, value, inc_}, {.axis = FlexAxis::row});
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row, 1);
}

// Saves and restores the painter, so the caller's pen is unchanged afterwards.
void DrawLine::paint(QPainter &p) const {
    p.save();
    p.setPen(QPen(color, 1));
    p.drawLine(from, to);
    p.restore();
}

CornerSlash::CornerSlash(CornerSlashArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    auto make = [&](std::function<void()> fn) {
        auto *b = new ExIconButton({.icon = 59104, .text = nullptr, .onPressed = std::move(fn), .iconSize = 24,
                                    .iconColor = args_.color, .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                    .borderRadius = Radii::all(30)},
                                   this);
        // No layout manages these buttons, so they take their size here and their place in
        // resizeEvent().
        b->resize(b->sizeHint());
        return b;
    };
    topRight_ = make(args_.onTopRight);
    bottomLeft_ = make(args_.onBottomLeft);
    setFixedSize(int(args_.width), int(args_.height));
}

// Runs from the top left to the bottom right, inset at both ends: the default 80 by 60 with inset
// 10 gives (10, 10) to (70, 50).
DrawLine CornerSlash::line() const {
    return {{args_.inset, args_.inset}, {args_.width - args_.inset, args_.height - args_.inset}, ThemeColor::divider()};
}

void CornerSlash::resizeEvent(QResizeEvent *) {
    // 5 above the top at the right edge; 10 left of the left edge and 5 below the bottom.
    topRight_->move(width() - topRight_->width(), -5);
    // With a height of 60 and a button 30 high, y is 35 and the button's lower edge lies at 65.
    bottomLeft_->move(-10, height() + 5 - bottomLeft_->height());
}

void CornerSlash::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    line().paint(p);
}

// A fractional size is cut to whole pixels for both icon and tile, so 24.5 gives a tile of 24.
DottedAddWidget::DottedAddWidget(double size, QWidget *parent) : QWidget(parent) {
    auto *icon = new ExIcon(59049, {.size = size}, this);
    icon->setGeometry(0, 0, int(size), int(size));
    setFixedSize(int(size), int(size));
}

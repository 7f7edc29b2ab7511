/*
 * Shows PDF bytes as a scrolling column of page cards. raster() starts a debounce timer whose
 * timeout runs _raster, which opens the bytes with the PDF engine, then reuses, adds or deletes
 * page widgets to match the page count. The pages hold no document of their own: on paint they ask
 * the preview for it and render the tiles in sight. relayout() places everything and chooses
 * between the pages and a message; zooming goes through it alone, without opening the PDF again.
 * setArgs only stores new bytes, so raster() has to follow for them to be seen.
 */
#include "print/preview/pdf_preview_custom.h"

#include "util/lazy_module.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QColor kGround = QColor::fromRgba(0xFF4E4E4E);
constexpr int kDebounceMs = 300;
constexpr int kDoubleTapMs = 300;
constexpr double kScrollbar = 12;

// The page list: cards one under another, as wide as the column.
class PageColumn : public QWidget {
public:
    explicit PageColumn(QWidget *parent = nullptr) : QWidget(parent) {}
    QList<PdfPreviewPage *> pages;
    std::optional<QColor> ground;
    // Stacks the pages from y = 10 down: two pages 500 high start at 10 and 510 and make the
    // column 1010 high. The fixed size is what the scroll area scrolls over, as it does not resize
    // its widget.
    void place(int width) {
        int y = 10;
        for (PdfPreviewPage *p : pages) {
            const int h = p->heightForWidth(width);
            p->setGeometry(0, y, width, h);
            y += h;
        }
        setFixedSize(width, y);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Nothing is filled without a ground colour, so the preview's dark ground shows through.
        if (!ground)
            return;
        QPainter p(this);
        p.fillRect(rect(), *ground);
    }
};

ExIconButton *roundButton(int icon, double size, const QString &tip, std::function<void()> press) {
    auto *b = new ExIconButton({.icon = icon,
                                .onPressed = std::move(press),
                                .padding = Insets::all(0),
                                .iconPadding = Insets::all(0),
                                .iconSize = size,
                                .color = QColor(Qt::white),
                                .width = 45,
                                .height = 45,
                                .backgroundColor = KitColor::barrier(),
                                .borderRadius = Radii::all(22.5),
                                .tooltip = tip});
    b->setObjectName(tip);
    return b;
}
} // namespace

// ---- PdfPreviewPage

PdfPreviewPage::PdfPreviewPage(PdfPreviewCustom *preview, int index, QSizeF pointSize, QWidget *parent)
    : QWidget(parent), preview_(preview), index_(index), pointSize_(pointSize) {}

// The tiles go even when the size is unchanged, since they show the former document. The widget's
// height follows only with the next place().
void PdfPreviewPage::setPage(QSizeF pointSize) {
    pointSize_ = pointSize;
    dropTiles();
    update();
}

void PdfPreviewPage::dropTiles() {
    tiles_.clear();
    tilesWidth_ = 0;
}

QRectF PdfPreviewPage::cardRect() const { return preview_->pageMargin().shrink(QRectF(rect())); }

QRectF PdfPreviewPage::pictureRect() const { return preview_->pagePadding().shrink(cardRect()); }

// The margins and padding keep their size while the picture scales. At a width of 400, with 22 of
// margin left and right, 20 above and below and no padding, a 595 × 842 page gets 356 × 1.415 +
// 40, rounded up to 544. A page without a width takes the ratio 1.414.
int PdfPreviewPage::heightForWidth(int width) const {
    const Insets m = preview_->pageMargin();
    const Insets pad = preview_->pagePadding();
    const double w = width - m.left - m.right - pad.left - pad.right;
    const double ratio = pointSize_.width() > 0 ? pointSize_.height() / pointSize_.width() : 1.414;
    return int(std::ceil(std::max(0.0, w) * ratio + m.top + m.bottom + pad.top + pad.bottom));
}

QImage PdfPreviewPage::tile(int n, int widthPx, int heightPx, int tileHeight) {
    // Tiles of different widths are never mixed: a zoom or resize that changes the pixel width
    // empties the cache.
    if (tilesWidth_ != widthPx) {
        tiles_.clear();
        tilesWidth_ = widthPx;
    }
    auto it = tiles_.find(n);
    if (it != tiles_.end())
        return *it;
    PdfEngine::Document *doc = preview_->document();
    QImage img;
    if (doc && index_ < doc->pageCount()) {
        const int top = n * tileHeight;
        // The last tile is cut to what is left: with 2500 pixels in tiles of 1000, tile 2 starts
        // at 2000 and is 500 high.
        const int h = std::min(tileHeight, heightPx - top);
        img = doc->render(index_, QSize(widthPx, heightPx), QRect(0, top, widthPx, h));
    }
    // An empty picture is stored as well, so a page that could not be rendered is not tried again
    // on each paint, only once its tiles are dropped.
    tiles_.insert(n, img);
    return img;
}

void PdfPreviewPage::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    const double radius = preview_->args().previewPageRadius;
    BoxDecoration deco{.color = QColor(Qt::white),
                       .radius = Radii::all(radius),
                       .shadows = {BoxShadow{.color = QColor::fromRgba(0x66000000), .offset = QPointF(0, 3), .blurRadius = 5}}};
    deco.paint(p, card);
    const QRectF pic = pictureRect();
    if (pic.width() <= 0 || pic.height() <= 0)
        return;
    QPainterPath clip;
    clip.addRoundedRect(card, radius, radius);
    p.setClipPath(clip);
    const double ratio = preview_->renderRatio();
    const int widthPx = int(std::round(pic.width() * ratio));
    const int heightPx = int(std::round(pic.height() * ratio));
    // A tile as high as the screen: QtPdf reads the page's whole content per call.
    const int tileHeight = std::max(256, int((window() ? window()->height() : 900) * ratio));
    const QRectF need = QRectF(e->rect()).intersected(pic);
    if (need.isEmpty())
        return;
    const int first = std::max(0, int((need.top() - pic.top()) * ratio) / tileHeight);
    // heightPx - 1 gives the last tile that has content: 2000 pixels in tiles of 1000 end with
    // tile 1, not with an empty tile 2.
    const int last = std::min((heightPx - 1) / tileHeight, int((need.bottom() - pic.top()) * ratio) / tileHeight);
    for (int n = first; n <= last; ++n) {
        const QImage img = tile(n, widthPx, heightPx, tileHeight);
        if (img.isNull())
            continue;
        const QRectF target(pic.left(), pic.top() + n * tileHeight / ratio, pic.width(), img.height() / ratio);
        p.drawImage(target, img);
    }
    // The next tile down is made at idle, so scrolling finds it ready.
    const int ahead = last + 1;
    if (ahead * tileHeight < heightPx && !tiles_.contains(ahead)) {
        QPointer<PdfPreviewPage> self(this);
        QTimer::singleShot(0, this, [self, ahead, widthPx, heightPx, tileHeight] {
            // If the width has changed or the tiles were dropped meanwhile, the job is void:
            // making its tile would clear those of the new width.
            if (self && self->tilesWidth_ == widthPx)
                self->tile(ahead, widthPx, heightPx, tileHeight);
        });
    }
}

void PdfPreviewPage::mousePressEvent(QMouseEvent *e) {
    // Shared by all pages, so two quick presses count only when both hit the same page. Qt's
    // default double-click handler calls this one, so the second press arrives here too. The timer
    // is invalidated after a hit, so a third press begins a new pair.
    static QElapsedTimer last;
    static QPointer<PdfPreviewPage> lastPage;
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    if (lastPage == this && last.isValid() && last.elapsed() <= kDoubleTapMs) {
        last.invalidate();
        preview_->toggleZoom();
        return;
    }
    lastPage = this;
    last.start();
}

// ---- PdfPreviewCustom

PdfPreviewCustom::PdfPreviewCustom(PdfPreviewArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), zoom_(args_.scale), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(kDebounceMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Looked up at the timeout, when the preview may have been placed in a window it was not
        // in at construction.
        const QWidget *w = window();
        dpi_ = dpiFor(w ? w->width() : width(), devicePixelRatioF(), args_.pageFormat.width);
        _raster();
    });
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    auto *col = new PageColumn;
    col->ground = args_.decoration;
    column_ = col;
    scroll_->setWidget(column_);
    // The wheel and the keys scroll the list; the wrapper holds the scroll area.
    keys_ = new MouseKeyboardScroll(scroll_, scroll_->verticalScrollBar(),
                                    {.scrollStep = 60, .keyTypes = {KeyType::Home, KeyType::Arrow, KeyType::Page}}, this);
    keys_->setObjectName(QStringLiteral("previewKeys"));

    // The handlers read args_ when pressed, so callbacks replaced by setArgs take effect without
    // connecting the buttons again.
    close_ = roundButton(59123, 20, QStringLiteral("关闭"), [this] {
        if (args_.onClose)
            args_.onClose();
        else
            Routes::inst().back();
    });
    zoomIn_ = roundButton(58914, 20, QStringLiteral("放大打印预览"), [this] { zoomIn(); });
    zoomOut_ = roundButton(58883, 28, QStringLiteral("缩小打印预览"), [this] { zoomOut(); });
    edit_ = roundButton(58945, 20, QStringLiteral("编辑打印模板"), [this] {
        if (args_.onEditTemplate)
            args_.onEditTemplate();
    });
    for (ExIconButton *b : {close_, zoomIn_, zoomOut_, edit_})
        b->setParent(this);
    relayout();
    raster();
}

PdfPreviewCustom::~PdfPreviewCustom() {
    timer_->stop();
    if (rastering_)
        UiService::closeLoading();
}

// A window 816 wide at a ratio of 1 and a page 400 wide give 800 / 400 × 72 = 144. The tiles take
// their resolution from renderRatio(), not from this value.
double PdfPreviewCustom::dpiFor(double windowWidth, double ratio, double pageWidth) {
    if (pageWidth <= 0)
        return 72;
    return (windowWidth - 16) * ratio / pageWidth * 72;
}

// Pictures are made for the screen's pixels at the column's width.
double PdfPreviewCustom::renderRatio() const { return devicePixelRatioF(); }

Insets PdfPreviewCustom::pageMargin() const {
    if (args_.pageMargin)
        return *args_.pageMargin;
    return Insets{10 + kScrollbar, 20, 10 + kScrollbar, 20};
}

Insets PdfPreviewCustom::pagePadding() const { return args_.pagePadding.value_or(Insets{}); }

void PdfPreviewCustom::setArgs(PdfPreviewArgs args) {
    // Compared with the current zoom, not the former scale: after a zoom from 0.6 to 0.72, a
    // redraw that passes 0.6 again takes the view back to 0.6.
    const bool newScale = args.scale != zoom_;
    args_ = std::move(args);
    static_cast<PageColumn *>(column_)->ground = args_.decoration;
    if (newScale)
        zoom_ = args_.scale;
    relayout();
}

// Starting a running timer restarts it, so a burst of calls ends in one raster.
void PdfPreviewCustom::raster() { timer_->start(); }

void PdfPreviewCustom::_raster() {
    if (rastering_) {
        // A raster asked for meanwhile runs once this one ends.
        pending_ = true;
        return;
    }
    rastering_ = true;
    ++rasterCount_;
    UiService::showLoading(QStringLiteral("正在渲染打印数据..."));
    // relayout() shows the message instead of the pages while this holds text. After a failure the
    // old document and pages are kept but hidden until a raster succeeds.
    error_.clear();

    std::unique_ptr<PdfEngine::Document> doc;
    if (auto *engine = LazyModule::get<PdfEngine>(QStringLiteral("pdf"), KELVO_PDF_ENTRY, &error_))
        doc.reset(engine->open(args_.pdfBytes, &error_));
    if (!doc) {
        qWarning().noquote() << "while rastering a PDF:" << error_;
    } else {
        // The old pictures stay on screen until the new ones exist.
        doc_ = std::move(doc);
        // The old document is gone from here on, so every page kept has to drop its tiles through
        // setPage, and pages beyond the new count are deleted.
        const int n = doc_->pageCount();
        auto *col = static_cast<PageColumn *>(column_);
        for (int i = 0; i < n; ++i) {
            UiService::setLoadingProgress(i, n, QStringLiteral("正在渲染第 %1 页数据...").arg(i + 1));
            const QSizeF size = doc_->pagePointSize(i);
            if (i < pages_.size()) {
                pages_[i]->setPage(size);
            } else {
                auto *page = new PdfPreviewPage(this, i, size, column_);
                page->show();
                pages_.append(page);
            }
        }
        while (pages_.size() > n)
            delete pages_.takeLast();
        // Copied only after the surplus pages are deleted, because place() in the relayout below
        // follows these raw pointers.
        col->pages = pages_;
    }
    relayout();
    update();
    Toast::cancelToast();
    UiService::closeLoading();
    rastering_ = false;
    if (pending_) {
        pending_ = false;
        raster();
    }
}

void PdfPreviewCustom::zoomIn() {
    // The limit is tested before the step, so the zoom can end above it: 0.6 climbs to 1.244, then
    // to 1.493, and stops there.
    if (zoom_ <= 1.3) {
        zoom_ *= 1.2;
        relayout();
    }
}

void PdfPreviewCustom::zoomOut() {
    if (zoom_ >= 0.3) {
        zoom_ /= 1.2;
        relayout();
    }
}

void PdfPreviewCustom::toggleZoom() {
    // The exact comparison holds because 1.5 is set here as a literal; any other zoom goes to 1.5
    // first.
    zoom_ = zoom_ == 1.5 ? 0.3 : 1.5;
    relayout();
}

void PdfPreviewCustom::relayout() {
    const QRect area = rect();
    keys_->setGeometry(area);
    int x = area.width() - 10 - 45;
    int tops[] = {15, 75, 135, 195};
    ExIconButton *buttons[] = {close_, zoomIn_, zoomOut_, edit_};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setGeometry(x, tops[i], 45, 45);
        buttons[i]->raise();
    }
    if (message_) {
        // Hidden at once, since deleteLater leaves it alive until control is back in the event
        // loop.
        message_->hide();
        message_->deleteLater();
        message_ = nullptr;
    }
    const bool showPages = error_.isEmpty() && !pages_.isEmpty();
    keys_->setVisible(showPages);
    if (!showPages) {
        message_ = textView(error_.isEmpty() ? QStringLiteral("正在加载...") : error_, TST::onPrimary(14.2), this);
        message_->setObjectName(QStringLiteral("previewMessage"));
        const QSize hint = message_->sizeHint();
        message_->setGeometry(QRect(QPoint((area.width() - hint.width()) / 2, (area.height() - hint.height()) / 2), hint));
        message_->show();
        for (ExIconButton *b : buttons)
            b->raise();
        return;
    }
    // The column is as wide as the height × zoom, never wider than the area.
    const int width = std::max(50, std::min(int(area.height() * zoom_), area.width() - int(kScrollbar)));
    static_cast<PageColumn *>(column_)->place(width);
}

void PdfPreviewCustom::resizeEvent(QResizeEvent *) { relayout(); }

void PdfPreviewCustom::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), kGround);
}

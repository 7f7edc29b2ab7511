/*
 * Edits a print row made of pictures and QR codes and flattens it into one PNG. The page works
 * directly on the shared row: tools, caption buttons and dialogs change its fields, and redraw()
 * then builds a new PrintImageCell for each field. Confirming a changed row takes two steps: first
 * a redraw on white without a selection, then, from the event loop, captureImage(),
 * composePicture() and updateRow(). An unchanged row goes straight to updateRow(). Dialogs are
 * awaited, so code after a wait checks that the page still exists.
 */
#include "print/edit/print_edit_image_page.h"

#include "model/print/print_model.h"
#include "print/edit/print_edit_parts.h"
#include "print/label/label_codes.h"
#include "print/print_widgets.h"
#include "util/env.h"
#include "util/image_utils.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/media/image_capture.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <memory>

namespace {

// Width of the selection frame. The same margin is kept free around an unselected cell, so
// selecting it does not shift its content.
constexpr double kFrame = 2;

// The dark ground is for editing in dark mode; while the picture is composed the area turns white.
QColor areaGround(bool composing) {
    return composing || !ENV::isDark ? QColor(Qt::white) : PrintColor::imageAreaDark();
}

// A local picture read once per path at the size it is drawn.
QImage pictureOf(const QString &path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken upright is also measured
    // upright when the cell works out its proportions.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

// ---- PrintImageCell

PrintImageCell::PrintImageCell(PrintFieldPtr field, bool selected, double maxHeight, std::function<void()> onTap,
                               std::function<void()> onCaption, QWidget *parent)
    : QWidget(parent), field_(std::move(field)), selected_(selected), onTap_(std::move(onTap)) {
    const double w = double(field_->width.value_or(200));
    if (field_->type == QLatin1String("qrcode")) {
        // A QR code is square, so the smaller of the two limits sets both sides: a width of 200
        // under a height limit of 275 gives 200 × 200.
        const double side = std::min(w, maxHeight);
        contentSize_ = QSizeF(side, side);
    } else {
        const QString path = fieldValue(*field_);
        // A missing file and one that cannot be decoded both end as a null image, and the cell
        // then shows the lost text in place of the picture.
        const QImage img = QFile::exists(path) ? pictureOf(path) : QImage();
        if (img.isNull()) {
            auto *lost = textView(QString::fromUtf8(PrtTemplateImage::kLostText),
                                  {.fontSize = 12, .color = KitColor::missingCode()}, this);
            lost->setObjectName(QStringLiteral("lostPicture"));
            // The width is fixed before adjustSize(), so the height read below is that of the text
            // wrapped into this width.
            lost->setFixedWidth(int(w));
            lost->adjustSize();
            picture_ = lost;
            contentSize_ = QSizeF(w, lost->height());
        } else {
            // The height follows the picture's proportions: 800 × 600 pixels at a width of 200
            // give 200 × 150.
            QSizeF s(w, w * img.height() / std::max(1, img.width()));
            // Content that is too tall shrinks in both directions. With a limit of 275, 200 × 400
            // becomes 137.5 × 275.
            if (s.height() > maxHeight)
                s = QSizeF(s.width() * maxHeight / s.height(), maxHeight);
            contentSize_ = s;
            auto *pic = new QWidget(this);
            pic->setObjectName(QStringLiteral("cellPicture"));
            // Presses on the picture fall through to the cell, whose mousePressEvent() does the
            // selecting.
            pic->setAttribute(Qt::WA_TransparentForMouseEvents);
            pic->setFixedSize(s.toSize());
            // The cell paints the picture; the child marks its place.
            picture_ = pic;
            // The decoded picture is kept for paintEvent(), so a repaint does not read the file
            // again.
            cached_ = std::make_shared<QImage>(img);
        }
    }
    // An empty caption gets no button, which leaves the cell just as high as its content and
    // frame.
    const QString text = field_->exValue.value_or(QString());
    if (!text.isEmpty()) {
        // The field's weight serves as the font size of the caption: 16 when unset, and never
        // below 1.
        auto *caption = new ExIconButton({.text = textView(text, {.fontSize = double(std::max<qint64>(1, field_->weight.value_or(16))),
                                                                  .color = PrintColor::previewText()}),
                                          .onPressed = std::move(onCaption),
                                          .padding = Insets{}});
        caption->setObjectName(QStringLiteral("cellCaption"));
        caption->setParent(this);
        caption_ = caption;
    }
    const double captionH = caption_ ? caption_->sizeHint().height() : 0;
    // Rounded up so that nothing is cut: content 150 high with a caption of 20 gives 174.
    // sizeHint() and composePicture() read this height back.
    setMinimumHeight(int(std::ceil(contentSize_.height() + captionH + 2 * kFrame)));
    // The width hint is ignored so that the stretch factors set in redraw() share out the row; the
    // height stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize PrintImageCell::sizeHint() const {
    return QSize(int(std::ceil(contentSize_.width() + 2 * kFrame)), minimumHeight());
}

// Works out content_, the rectangle that paintEvent() draws into, from the cell's present width,
// then puts the picture's marker and the caption in place.
void PrintImageCell::place() {
    const QRectF inner = QRectF(rect()).adjusted(kFrame, kFrame, -kFrame, -kFrame);
    const qint64 align = field_->align.value_or(1);
    // A cell narrower than its content limits the content's width.
    const double cw = std::min(contentSize_.width(), inner.width());
    double x = inner.left();
    // 0 is left, 1 is centred and other values are right. With 300 free and content 200 wide, the
    // content starts 0, 50 or 100 from the inner left edge.
    if (align == 1)
        x = inner.left() + (inner.width() - cw) / 2;
    else if (align != 0)
        x = inner.right() - cw;
    // The height shrinks with the width to keep the proportions: 200 × 150 in a cell with 100 free
    // is drawn 100 × 75.
    content_ = QRectF(x, inner.top(), cw, contentSize_.height() * (contentSize_.width() > 0 ? cw / contentSize_.width() : 1));
    if (picture_)
        picture_->setGeometry(content_.toRect());
    if (caption_) {
        const QSize h = caption_->sizeHint();
        // The caption is centred on the cell and not on the content, so it stays in the middle
        // when the picture is aligned left or right.
        caption_->setGeometry(int(inner.center().x() - h.width() / 2.0), int(content_.bottom()), h.width(), h.height());
    }
}

// The width comes from the row's layout, so the placement is worked out again whenever that
// changes.
void PrintImageCell::resizeEvent(QResizeEvent *) { place(); }

void PrintImageCell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (field_->type == QLatin1String("qrcode")) {
        // A value for which qr() gives nothing leaves the content blank.
        if (const auto qr = LabelCodes::qr(fieldValue(*field_)))
            LabelCodes::drawQr(p, *qr, content_, Qt::black);
    } else if (cached_) {
        p.drawImage(content_, *cached_);
    }
    if (selected_) {
        p.setPen(QPen(KitColor::positive(), kFrame));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's edge, so an inset of half its width keeps the
        // whole frame inside the cell and within the margin left by place().
        p.drawRect(QRectF(rect()).adjusted(kFrame / 2, kFrame / 2, -kFrame / 2, -kFrame / 2));
    }
}

// The cell is the timer's context, so a tap still waiting is dropped if the cell is destroyed
// first. Other buttons, and cells without a handler, get the default treatment.
void PrintImageCell::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && onTap_) {
        e->accept();
        // After the press: the tap rebuilds the cells, this one among them.
        QTimer::singleShot(0, this, onTap_);
        return;
    }
    QWidget::mousePressEvent(e);
}

// ---- PrintEditImagePage

PrintEditImagePage::PrintEditImagePage(PrintRowPtr row, int rowOrder, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), isNew_(!row_) {
    setObjectName(QStringLiteral("PrintEditImagePage"));
    // A null row asks for a new one. isNew_ was set in the initialiser list before row_ is filled
    // here, and it later makes updateRow() insert the row instead of editing it.
    if (!row_) {
        row_ = std::make_shared<PrintRow>();
        row_->templateRow->data.rowType = QStringLiteral("image");
    }
    row_->templateRow->data.rowOrder = rowOrder;
    // `changed` is left as it is: a change made in a window closed without
    // confirming still asks for a new picture at the next confirm.
    fillBackground(this, ThemeColor::scaffoldBackground());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(print_edit::titleBar(QStringLiteral("打印图片编辑"), [this] { confirm(); }, &confirm_));

    auto *card = new QWidget;
    fillBackground(card, ThemeColor::card());
    auto *cl = new QHBoxLayout(card);
    cl->setContentsMargins(10, 5, 10, 5);
    cl->addWidget(textView(QStringLiteral("请添加二维码或手机图片"), TST::hint()), 1, Qt::AlignVCenter);
    add_ = new ExIconButton({.icon = 59104, .onPressed = [this] { _getImage(); }, .iconSize = 24, .color = RGB::primary,
                             .tooltip = QStringLiteral("添加")});
    add_->setObjectName(QStringLiteral("addImage"));
    cl->addWidget(add_);
    root->addWidget(card);

    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("imageArea"));
    // Needed for the palette colour that redraw() sets to be painted at all.
    area_->setAutoFillBackground(true);
    auto *al = new QVBoxLayout(area_);
    al->setContentsMargins(0, 10, 0, 10);
    // composePicture() renders this inner widget, so the placeholder and the margins of the area
    // around it stay out of the picture.
    composed_ = new QWidget;
    composed_->setObjectName(QStringLiteral("composedArea"));
    composedLayout_ = new QHBoxLayout(composed_);
    composedLayout_->setContentsMargins(0, 0, 0, 0);
    composedLayout_->setSpacing(0);
    al->addWidget(composed_);
    placeholder_ = new ExIconButton({.icon = 58994, .onPressed = [this] { _getImage(); }, .iconSize = 120,
                                     .color = KitColor::sliderTrack()});
    placeholder_->setObjectName(QStringLiteral("imagePlaceholder"));
    al->addWidget(placeholder_, 0, Qt::AlignCenter);
    al->addStretch();
    root->addWidget(area_, 1);

    auto *bar = new QWidget;
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(10, 5, 10, 5);
    bl->setSpacing(0);
    // The tools hold a plain pointer. row_ is not replaced after this point, so it keeps the row
    // alive as long as the page.
    PrintRow *r = row_.get();
    // The order counts: the index goes into the object names, and the loop below treats index 0
    // differently.
    const QList<QPair<int, std::function<void()>>> tools{
        {59249, [this] { deleteCell(); }},
        {58946, [r] { r->moveSelectField(true); }},
        {58947, [r] { r->moveSelectField(false); }},
        {59286, [r] { r->setSelectFieldAlign(0); }},
        {59287, [r] { r->setSelectFieldAlign(1); }},
        {59285, [r] { r->setSelectFieldAlign(2); }},
        {58888, [r] { r->setSelectFiledWide(false, 10); }},
        {58887, [r] { r->setSelectFiledWide(true, 10); }},
    };
    for (int i = 0; i < tools.size(); ++i) {
        std::function<void()> act = tools[i].second;
        // Deletion redraws for itself, because it may have to wait for an answer and may close the
        // page. The other tools change the row first and have the cells rebuilt right after.
        auto *b = print_edit::toolButton(tools[i].first, 20, QString(), i == 0 ? act : [this, act] {
            act();
            redraw();
        });
        b->setObjectName(QStringLiteral("imageTool%1").arg(i));
        tools_.append(b);
        bl->addWidget(b);
    }
    bl->addStretch();
    root->addWidget(bar);

    auto *captions = new QWidget;
    fillBackground(captions, ThemeColor::card());
    auto *kl = new QHBoxLayout(captions);
    kl->setContentsMargins(10, 5, 10, 5);
    kl->addWidget(textView(QStringLiteral("图片下部说明文字"), TST::body()), 1);
    const QList<QPair<int, std::function<void()>>> captionTools{
        {58883, [this] { stepCaption(-1); }},
        {58914, [this] { stepCaption(1); }},
        {58945,
         [this] {
             // Without a selected cell there is no caption to edit, and the row is not marked as
             // changed.
             const PrintFieldPtr sel = row_->templateRow->selectField;
             if (!sel)
                 return;
             // Marked at once, whether or not the dialog is confirmed.
             row_->changed = true;
             _inputText(sel);
         }},
    };
    for (int i = 0; i < captionTools.size(); ++i) {
        auto *b = print_edit::toolButton(captionTools[i].first, 20, QString(), captionTools[i].second);
        b->setObjectName(QStringLiteral("captionTool%1").arg(i));
        captionTools_.append(b);
        kl->addWidget(b);
    }
    root->addWidget(captions);
    redraw();
}

// The wider the paper, the lower the content may be: a page width of 80, also used when none is
// set, gives 275, and 100 gives 220. A width below 1 counts as 1, which avoids a division by zero.
double PrintEditImagePage::maxContentHeight() {
    const qint64 width = PrintModel::instance().printTemplate.data.pageWidth.value_or(80);
    return 22000.0 / double(std::max<qint64>(1, width));
}

// Rebuilds the cells from the row's fields instead of updating them, so a change to the row shows
// only after a call to this.
void PrintEditImagePage::redraw() {
    QPalette pal = area_->palette();
    pal.setColor(QPalette::Window, areaGround(composing_));
    area_->setPalette(pal);
    // takeAt() hands over the layout item, which is deleted here, but not its widget. The widget
    // is deleted later because this can run inside a caption press, while the cell that holds the
    // button is still in use.
    while (QLayoutItem *it = composedLayout_->takeAt(0)) {
        if (it->widget())
            it->widget()->deleteLater();
        delete it;
    }
    // The list holds plain pointers, so it is emptied along with the layout; otherwise
    // composePicture() could measure cells due for deletion.
    cells_.clear();
    const PrintTemplateRow &row = *row_->templateRow;
    const double maxHeight = maxContentHeight();
    for (const PrintFieldPtr &f : row.fields) {
        auto *cell = new PrintImageCell(
            f, f == row.selectField, maxHeight,
            [this, f] {
                // A cell takes its selected state at construction, so a new selection needs new
                // cells.
                row_->templateRow->selectField = f;
                redraw();
            },
            [this, f] {
                // A press on the caption also selects its cell. The field is captured by value, so
                // the dialog still edits the right one after the cells have been replaced.
                row_->templateRow->selectField = f;
                redraw();
                _inputText(f);
            });
        cells_.append(cell);
        // Widths are shared by flexValue, with at least 1: values of 1 and 3 give the cells a
        // quarter and three quarters of the row.
        composedLayout_->addWidget(cell, int(std::max<qint64>(1, f->flexValue.value_or(1))), Qt::AlignTop);
    }
    // The cells and the placeholder take turns: an empty row shows just the large button that
    // opens the same dialog as the add icon.
    composed_->setVisible(!row.fields.isEmpty());
    placeholder_->setVisible(row.fields.isEmpty());
}

// Offers two ways to add a cell in one dialog: type a text for a QR code, or go on to pick a local
// picture. The page may be closed during the wait, so self is checked before a member is touched.
QCoro::Task<> PrintEditImagePage::_getImage() {
    QPointer<PrintEditImagePage> self(this);
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(20, 10, 20, 10);
    l->setSpacing(10);
    // The upload button closes the dialog with false, so this shared flag is what tells it from a
    // refusal.
    auto picked = std::make_shared<bool>(false);
    auto *upload = new ExIconButton({.text = textView(QStringLiteral("直接上传本机图片"), TST::onPrimary(13)),
                                     .padding = Insets::symmetric(10, 5),
                                     .backgroundColor = RGB::primary,
                                     .borderRadius = Radii::all(4)});
    upload->setObjectName(QStringLiteral("uploadPicture"));
    l->addWidget(upload, 0, Qt::AlignCenter);
    // The text is stored in the page as it is typed, so the next dialog starts with it even if
    // this one is cancelled.
    auto *address = new TextEditor({.width = 300,
                                    .iniValue = address_,
                                    .onChanged = [self](const QString &t) {
                                        if (self)
                                            self->address_ = t;
                                    },
                                    .hintText = QStringLiteral("输入网址等,保存后生成二维码"),
                                    .textAlign = Qt::AlignHCenter,
                                    .maxLines = 1});
    address->setObjectName(QStringLiteral("qrAddress"));
    l->addWidget(address);
    auto *dialog = new ConfirmDialog({.content = box});
    upload->setOnPressed([dialog, picked] {
        *picked = true;
        ModalRoute::closeOwn(dialog, false);
    });
    ModalRoute *route = ModalRoute::open(dialog, {.barrierDismissible = true});
    const std::any r = co_await route->result();
    if (!self)
        co_return;
    // Must come before the look at the answer, which is false in this case and would end the
    // coroutine.
    if (*picked) {
        co_await _pickImage();
        co_return;
    }
    // The pointer form of any_cast gives null instead of throwing when the result holds no bool;
    // that counts as a refusal.
    const bool *yes = std::any_cast<bool>(&r);
    if (!yes || !*yes || address_.isEmpty())
        co_return;
    row_->addField(QStringLiteral("qrcode"), {.align = 1, .value = address_, .width = 200});
    row_->changed = true;
    redraw();
}

QCoro::Task<> PrintEditImagePage::_pickImage() {
    QPointer<PrintEditImagePage> self(this);
    // Lives in the coroutine's frame, so the pointer handed to selectImage() stays valid across
    // the wait.
    ImgData img;
    auto picking = ImageUtils::selectImage(&img);
    const bool chosen = co_await picking;
    if (!self || !chosen)
        co_return;
    // A path takes precedence: the bytes are stored in the field only when the picture came
    // without one.
    row_->addField(QStringLiteral("image"), {.align = 1, .bytes = img.path.isEmpty() && img.bytes ? *img.bytes : QByteArray(),
                                             .value = img.path, .width = 200});
    redraw();
}

// Edits the caption of one field. The pointer is taken by value and keeps the field alive during
// the dialog. An empty confirmed text is a real answer and takes the caption away, while a cancel
// changes nothing.
QCoro::Task<> PrintEditImagePage::_inputText(PrintFieldPtr field) {
    QPointer<PrintEditImagePage> self(this);
    auto asking = print_edit::inputText(field->exValue.value_or(QString()), true);
    const std::optional<QString> typed = co_await asking;
    if (!self || !typed)
        co_return;
    field->exValue = *typed;
    // A caption with no size yet, or with 0, starts at 16.
    if (field->weight.value_or(0) == 0)
        field->weight = 16;
    row_->changed = true;
    redraw();
}

// Changes the selected caption's size by the given step: from 16 up gives 17, from 1 down stays at
// 1.
void PrintEditImagePage::stepCaption(int by) {
    const PrintFieldPtr sel = row_->templateRow->selectField;
    if (!sel)
        return;
    // The size stops at 1.
    sel->weight = std::max<qint64>(1, sel->weight.value_or(0) + by);
    row_->changed = true;
    redraw();
}

QCoro::Task<> PrintEditImagePage::deleteCell() {
    QPointer<PrintEditImagePage> self(this);
    // The button has two meanings: with cells in the row it removes one without asking, and on an
    // empty row it offers to delete the row itself.
    if (!row_->templateRow->fields.isEmpty()) {
        row_->removeField();
        redraw();
        co_return;
    }
    auto asking = showConfirmDialog(QStringLiteral("确认删除本行吗？"));
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    PrintModel::instance().deletePrintRow(row_);
    // Closes without handing back a row, unlike updateRow().
    ModalRoute::closeOwn(this);
}

void PrintEditImagePage::confirm() {
    // With no change since the last composing, the picture the row already has is kept.
    if (!row_->changed) {
        updateRow();
        return;
    }
    // The picture is taken without the selection frame and on white.
    row_->templateRow->selectField = nullptr;
    composing_ = true;
    redraw();
    QPointer<PrintEditImagePage> self(this);
    // Leaving the capture to the event loop gives the replaced cells a chance to be deleted and
    // the new ones to be laid out first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->captureImage();
    });
}

void PrintEditImagePage::captureImage() {
    // Checked again because a press may come in after confirm(): a selected cell would put its
    // frame into the picture.
    if (!row_->changed || row_->templateRow->selectField)
        return;
    Toast::show(QStringLiteral("正在处理图片..."));
    const std::optional<QString> path = composePicture();
    // Reset on success and on failure alike, so the next redraw shows the editing ground again.
    composing_ = false;
    // After a failure `changed` stays true, so the next confirm composes again.
    if (!path) {
        redraw();
        return;
    }
    ++composeCount_;
    row_->templateRow->data.rowImage = *path;
    // Bytes held from an earlier picture would no longer match the new path.
    row_->imageBytes.clear();
    // Composed: a later confirm without a change keeps this picture.
    row_->changed = false;
    updateRow();
    Toast::cancelToast();
}

std::optional<QString> PrintEditImagePage::composePicture() {
    // A new UUID for each picture keeps it from overwriting the file of an earlier one.
    row_->imageName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    // Sizes are read right below, so the layout is brought up to date now instead of at the next
    // event.
    if (QLayout *l = area_->layout())
        l->activate();
    // As wide as the image area and as high as the tallest cell.
    int tallest = 0;
    for (PrintImageCell *c : cells_)
        tallest = std::max(tallest, c->minimumHeight());
    // The height is set by hand because the area may be taller than its cells: cells 174 and 210
    // high give a picture area 210 high.
    composed_->resize(area_->width(), tallest);
    // Places the cells in the new size at once, without waiting for a layout event before the
    // capture.
    composedLayout_->setGeometry(composed_->rect());
    // At ratio 2, an area 800 wide and 210 high becomes a picture of 1600 × 420 pixels.
    const QByteArray bytes = captureImageBytes(composed_, 2);
    if (bytes.isEmpty())
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes, "PNG")) {
        Toast::show(QStringLiteral("图片压缩失败"));
        return std::nullopt;
    }
    // Must come before save(), so that the file holds the grey version.
    ImageUtils::grayProcess(image);
    const QString path = QDir(ENV::tempImageDir()).filePath(row_->imageName);
    if (!image.save(path, "PNG")) {
        Toast::show(QStringLiteral("图片压缩失败"));
        return std::nullopt;
    }
    return path;
}

// Passes the row to the model and closes the page with it. The cells are built afresh from the
// fields, pairing each field with its value.
void PrintEditImagePage::updateRow() {
    PrintModel &m = PrintModel::instance();
    PrintTemplateRow &row = *row_->templateRow;
    QList<PrintCell> cells;
    for (const PrintFieldPtr &f : row.fields)
        cells << PrintCell(fieldValue(*f), f);
    if (isNew_) {
        // A new row without fields is not inserted, though the page still closes with it.
        if (!row.fields.isEmpty()) {
            row.data.rowType = QStringLiteral("image");
            const qint64 order = row.data.rowOrder.value_or(0);
            // Makes room by moving the rows from this order on: with a new row at 2, the orders 0,
            // 1, 2, 3 become 0, 1, 3, 4.
            for (const PrintRowPtr &other : m.templateRowList)
                if (other->templateRow->data.rowOrder.value_or(0) >= order)
                    other->templateRow->data.rowOrder = other->templateRow->data.rowOrder.value_or(0) + 1;
            m.insertTemplateRow(cells, row_);
        }
    } else {
        row_->cells = cells;
        m.editTemplateRow(row_);
    }
    ModalRoute::closeOwn(this, row_);
}

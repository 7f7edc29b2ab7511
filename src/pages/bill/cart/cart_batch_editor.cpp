/*
 * Keeps a cart line, its chosen spec and that spec's SKU together under a row of spec chips, and
 * rebuilds the body below whenever the line changes. A chip press stores the spec before
 * specChosen runs; a redraw can then look up the SKU, fill a fresh body from newBody and reveal it
 * with showBody.
 */
#include "pages/bill/cart/cart_batch_editor.h"

#include "util/theme.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/cart_batch_head.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

CartBatchEditor::CartBatchEditor(CartGoods *line, QWidget *parent) : QWidget(parent), goods_(line) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    head_ = new CartBatchSpecHead(0, line, [this](const BillGoodsDataSpec &spec) {
        selectSpecId_ = *spec.id;
        selectSpecName_ = spec.name;
        specChosen();
    });
    l->addWidget(head_);
    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(bodyLayout_);
    l->addStretch(1);
    // Without a line there is nothing to mark or listen to; goods_ stays null, so chooseFirstSpec
    // returns false and findSelectSku leaves no SKU.
    if (!line)
        return;
    line->batchEdited = true;
    connect(line, &CartGoods::changed, this, [this] { redraw(); });
    // A typed 0 on the last batch may take the line off the bill.
    connect(line, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { redraw(); }); });
}

void CartBatchEditor::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    // One theme switch can bring both events, so the flag folds those arriving before the timer
    // fires into a single redraw.
    if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) && !redrawQueued_) {
        redrawQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            redrawQueued_ = false;
            redraw();
        });
    }
}

bool CartBatchEditor::chooseFirstSpec() {
    if (!goods_ || goods_->specList.isEmpty())
        return false;
    selectSpecId_ = *goods_->specList.first().id;
    selectSpecName_ = goods_->specList.first().name;
    // The head keeps its own selection, so it must be told as well; nothing is redrawn here.
    head_->setSelectSpecId(selectSpecId_);
    return true;
}

void CartBatchEditor::findSelectSku() {
    selectSku_.reset();
    if (!goods_)
        return;
    GoodsSku *sku = goods_->findAddSku(cart_batch::specKey(selectSpecId_), {{SkuKey::spec, selectSpecName_}});
    // Sharing ownership keeps the SKU alive here even after the line drops it from skuList.
    selectSku_ = cart_batch::skuHeld(*goods_, sku);
}

QVBoxLayout *CartBatchEditor::newBody() {
    if (body_) {
        // Hidden now, deleted later: a press on it may still be running.
        body_->hide();
        body_->deleteLater();
    }
    // The old count text goes with the old body, so the pointer is cleared until a new one is
    // made.
    count_ = nullptr;
    body_ = new QWidget;
    auto *bl = new QVBoxLayout(body_);
    bl->setContentsMargins(0, 0, 0, 10);
    bl->setSpacing(0);
    bodyLayout_->addWidget(body_);
    return bl;
}

void CartBatchEditor::drawNoSpec(const QString &countText) {
    QVBoxLayout *bl = newBody();
    count_ = textView(countText, TST::note());
    count_->setObjectName(QStringLiteral("batchCount"));
    bl->addWidget(count_);
    showBody();
}

void CartBatchEditor::showBody() {
    // Now, not on the next turn: what the line holds shows at once.
    if (body_)
        body_->show();
}

QWidget *CartBatchEditor::cells(std::initializer_list<std::pair<QWidget *, int>> parts, int height) {
    auto *row = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, row);
    l->setContentsMargins(10, 0, 10, 0);
    for (const auto &[w, flex] : parts) {
        // Ignoring the width hints keeps a long text from claiming more than its factor's share.
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->addWidget(w, flex);
    }
    row->setFixedHeight(height);
    return row;
}

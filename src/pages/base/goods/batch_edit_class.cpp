/*
 * Lets the user pick one goods class and shows, for each previewed goods, the class it has now
 * beside the one it would get. A pick in the panel goes through setTarget, which stores the class
 * and rebuilds the preview. That same stored class decides whether a save may go on and fills the
 * request. Taking the goods, asking and sending are left to the base frame, which calls the
 * overrides here.
 */
#include "pages/base/goods/batch_edit_class.h"

#include "util/theme.h"
#include "util/toast.h"
#include "widgets/list/goods_class_panel.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace batch_edit_class {
namespace {
// The Ignored policy drops the widgets' own width hints, so the equal stretch gives each column a
// third of the line however long its text is. The header and the goods lines are both built here,
// which keeps their columns aligned.
QWidget *previewRow(QWidget *name, QWidget *was, QWidget *will) {
    auto *line = new QWidget;
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(12, 4, 12, 4);
    for (QWidget *w : std::initializer_list<QWidget *>{name, was, will}) {
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(w, 1);
    }
    return line;
}
} // namespace
} // namespace batch_edit_class

namespace bec = batch_edit_class;

BatchEditClass::BatchEditClass(GoodsListModel *model, QWidget *parent)
    : BatchEditFrame(model,
                     {.path = QStringLiteral("base/goods/batch_edit_class"),
                      .limit = 100,
                      .shortNoun = QStringLiteral("个商品, "),
                      .longNoun = QStringLiteral("个货品, 可能比较慢, "),
                      .toast = QStringLiteral("商品分类批量修改成功！")},
                     parent) {}

void BatchEditClass::setTarget(const GoodsClassData &cls) {
    target_ = cls;
    refresh();
}

QWidget *BatchEditClass::buildContent() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    panel_ = new GoodsClassPanel({.style = {.canAdd = true, .editMode = true},
                                  .onChanged = [this](const GoodsClassData &c) { setTarget(c); }});
    panelBox_ = new DecoratedBox(panel_, {.decoration = {.color = ThemeColor::card()}, .takesPresses = false});
    l->addWidget(panelBox_);
    const auto head = [](const QString &text, Qt::Alignment align) {
        return new SuperRichText({}, text, {.style = TST::hint(), .textAlign = align, .maxLines = 1,
                                            .overflow = TextOverflow::ellipsis});
    };
    l->addWidget(bec::previewRow(head(QStringLiteral("部分已选商品效果预览"), Qt::AlignLeft),
                                 head(QStringLiteral("原分类"), Qt::AlignHCenter), head(QStringLiteral("新分类"), Qt::AlignHCenter)));
    preview_ = linesBox(QStringLiteral("preview"));
    l->addWidget(preview_);
    // The panel box exists from here on, so a resize that came earlier could not have sized it.
    fitPanel();
    return box;
}

void BatchEditClass::resizeEvent(QResizeEvent *e) {
    BatchEditFrame::resizeEvent(e);
    fitPanel();
}

void BatchEditClass::fitPanel() {
    // At most 60 % of the window's height.
    if (panelBox_)
        panelBox_->setFixedHeight(std::max(200, int(window()->height() * 0.6)));
}

void BatchEditClass::refresh() {
    QList<QWidget *> lines;
    // Until a class is picked the new name is empty, so the right column stays blank while the
    // current classes already show.
    const QString now = target_ ? target_->name : QString();
    for (const GoodsListData &g : previewGoods()) {
        auto *name = new SuperRichText({}, g.name.value_or(QString()),
                                       {.style = TST::hint(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
        auto *was = new SuperRichText({}, g.className.value_or(QString()), {.style = TST::hint(), .textAlign = Qt::AlignHCenter});
        was->setObjectName(QStringLiteral("was"));
        auto *will = new SuperRichText({}, now, {.style = TextStyle{.fontSize = 13, .color = newValueColor()},
                                                 .textAlign = Qt::AlignHCenter});
        will->setObjectName(QStringLiteral("will"));
        lines.append(bec::previewRow(name, was, will));
    }
    setLines(preview_, lines);
}

bool BatchEditClass::checkBeforeAsk() {
    // The service needs a class: say so instead of sending a request that must fail.
    if (!target_) {
        Toast::show(QStringLiteral("请选择分类"));
        return false;
    }
    return true;
}

nlohmann::ordered_json BatchEditClass::requestBody() const {
    // The id goes out as null while no class is picked; a save does not get that far, because
    // checkBeforeAsk stops it first.
    return nlohmann::ordered_json{
        {"edit_all", editAll()}, {"id_list", idList()}, {"dst_class_id", target_ ? nlohmann::ordered_json(target_->id.get()) : nullptr}};
}

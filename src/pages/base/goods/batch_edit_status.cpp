/*
 * Builds the form that gives the chosen goods a new status and previews the outcome goods by
 * goods. Its one piece of state is target_, an index into kOptions. setTarget changes it and calls
 * refresh, which redraws the preview lines with the new text, and requestBody turns the same index
 * into the value that is sent. buildContent creates the preview_ box that refresh fills.
 */
#include "pages/base/goods/batch_edit_status.h"

#include "util/theme.h"
#include "widgets/button/switch_button.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

BatchEditStatus::BatchEditStatus(GoodsListModel *model, QWidget *parent)
    : BatchEditFrame(model,
                     {.path = QStringLiteral("base/goods/batch_edit_status"),
                      .limit = 100,
                      .shortNoun = QStringLiteral("个货品, "),
                      .longNoun = QStringLiteral("个货品, 可能比较慢, "),
                      .toast = QStringLiteral("货品状态批量修改成功！")},
                     parent) {}

void BatchEditStatus::setTarget(int index) {
    // target_ indexes both kOptions and the value table in requestBody, so an index outside 0 to 3
    // is dropped here and the old choice stays.
    if (index < 0 || index >= kOptions.size())
        return;
    target_ = index;
    refresh();
}

QString BatchEditStatus::statusText(const GoodsListData &goods) {
    if (goods.status == 1)
        return QStringLiteral("启用");
    if (goods.status == 0)
        return QStringLiteral("停用");
    // A status other than 1 or 0 leaves the old-value column of the preview blank.
    return {};
}

QWidget *BatchEditStatus::buildContent() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *options = targetChoice(kOptions, target_, [this](int index) { setTarget(index); });
    options->setContentsMargins(12, 10, 12, 10);
    l->addWidget(new DecoratedBox(options, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(8)},
                                            .margin = Insets::symmetric(10, 10),
                                            .takesPresses = false}));
    auto *note = textView(QStringLiteral("提示：已经做单且未结存的货品，不能直接删除，只能停用"), TST::caption());
    l->addWidget(padded(note, {12, 0, 12, 4}));
    l->addWidget(heading(QStringLiteral("部分已选货品效果预览")));
    preview_ = linesBox(QStringLiteral("preview"));
    l->addWidget(preview_);
    return box;
}

void BatchEditStatus::refresh() {
    QList<QWidget *> lines;
    const QString now = kOptions.value(target_);
    for (const GoodsListData &g : previewGoods()) {
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(12, 4, 12, 4);
        auto *name = new SuperRichText({}, g.code.value_or(QString()) + g.name.value_or(QString()),
                                       {.style = TST::hint(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
        auto *was = textView(statusText(g), TST::hint());
        was->setObjectName(QStringLiteral("was"));
        auto *will = textView(now, {.fontSize = 13, .color = newValueColor()});
        will->setObjectName(QStringLiteral("will"));
        // Ignored takes the text widths out of the layout, so the 6:1:1 stretch alone sets the
        // columns and they line up from goods to goods however long a name is.
        for (QWidget *w : std::initializer_list<QWidget *>{name, was, will})
            w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 6);
        h->addWidget(was, 1);
        h->addWidget(will, 1);
        lines.append(line);
    }
    setLines(preview_, lines);
}

nlohmann::ordered_json BatchEditStatus::requestBody() const {
    nlohmann::ordered_json body{{"edit_all", editAll()}, {"id_list", idList()}};
    // Runs parallel to kOptions: 启用 sends 1, 停用 sends 0 and 删除 sends -1. 不变 sends no dst_status at
    // all, so the first entry is just a placeholder. A new option needs its entry here at the same
    // position.
    static const int values[] = {0, 1, 0, -1};
    if (target_ > 0)
        body["dst_status"] = values[target_];
    return body;
}

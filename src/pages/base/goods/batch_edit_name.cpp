/*
 * Edits the code, name or comment of goods by adding text in front and behind and by replacing a
 * part, with a live preview. Four text controllers hold the input and target_ says which field is
 * meant. A keystroke or a change of target ends in refresh, which rewrites the labels and rebuilds
 * the preview lines. The request carries the typed texts and the field's key, not the previewed
 * results.
 */
#include "pages/base/goods/batch_edit_name.h"

#include "util/theme.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace batch_edit_name {
namespace {
// Indexed by target_, so the order must match kTargets and the cases of fieldOf: 0 is the code, 1
// the name, 2 the comment.
const char *const kFields[] = {"code", "name", "comment"};

QString fieldOf(const GoodsListData &g, int target) {
    switch (target) {
    case 0: return g.code.value_or(QString());
    case 2: return g.comment.value_or(QString());
    default: return g.name.value_or(QString());
    }
}
} // namespace
} // namespace batch_edit_name

namespace ben = batch_edit_name;

// The controllers are made here and not with the editors, so previewText and requestBody can read
// them before the content is built. As children of the page they are deleted with it.
BatchEditName::BatchEditName(GoodsListModel *model, QWidget *parent)
    : BatchEditFrame(model,
                     {.path = QStringLiteral("base/goods/batch_edit_name"),
                      .limit = 100,
                      .shortNoun = QStringLiteral("个货品, "),
                      .longNoun = QStringLiteral("个货品, 可能比较慢, "),
                      .toast = QStringLiteral("货品批量修改成功！")},
                     parent),
      head_(new TextController(QString(), this)), tail_(new TextController(QString(), this)),
      src_(new TextController(QString(), this)), dst_(new TextController(QString(), this)) {}

QString BatchEditName::title() { return QStringLiteral("批量修改") + targetText(); }

void BatchEditName::setTarget(int index) {
    // Turning away other indexes keeps target_ within kFields, which requestBody reads without a
    // check of its own.
    if (index < 0 || index >= kTargets.size())
        return;
    target_ = index;
    // The title names the target, so it has to be set anew after target_ changes and not before.
    setTitle(title());
    refresh();
}

QWidget *BatchEditName::buildContent() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto *targets = targetChoice(kTargets, target_, [this](int index) { setTarget(index); });
    targets->setContentsMargins(12, 8, 12, 8);
    l->addWidget(targets);
    l->addWidget(band(QStringLiteral("修改内容")));

    auto *cardBody = new QWidget;
    auto *cl = new QVBoxLayout(cardBody);
    cl->setContentsMargins(0, 4, 0, 4);
    cl->setSpacing(0);
    // Each call appends its label to labels_, and refresh hands out the texts by position. The
    // calls below must therefore stay in the order head, tail, source, replacement, or the
    // captions end up on the wrong editors. The labels start empty because their wording depends
    // on the target.
    const auto editor = [this](TextController *c, double width, const QString &name) {
        auto *label = new SuperRichText({}, QString(), {.style = TST::content()});
        labels_.append(label);
        auto *e = new ItemEditor({.title = label,
                                  .titleWidth = width,
                                  .hintText = QStringLiteral("请输入"),
                                  .textAlign = Qt::AlignRight,
                                  .onChanged = [this](const QString &) { refresh(); },
                                  .textInputAction = TextInputAction::next,
                                  .controller = c});
        e->editor()->setObjectName(name);
        return e;
    };
    cl->addWidget(editor(head_, 200, QStringLiteral("head")));
    cl->addWidget(editor(tail_, 200, QStringLiteral("tail")));
    auto *replaceRow = new QWidget;
    auto *rl = new QHBoxLayout(replaceRow);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    rl->addWidget(editor(src_, 80, QStringLiteral("src")), 1);
    rl->addWidget(editor(dst_, 80, QStringLiteral("dst")), 1);
    cl->addWidget(replaceRow);
    l->addWidget(new DecoratedBox(cardBody, {.decoration = {.color = ThemeColor::card()}, .takesPresses = false}));

    auto *example = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::tinyPrimaryBold()}},
                                      QStringLiteral("示例：2020热销款，输入┋热销┋替换为┋处理┋，替换后为： 2020处理款"),
                                      {.style = TST::caption()});
    l->addWidget(padded(example, {12, 8, 12, 4}));
    l->addWidget(heading(QStringLiteral("部分已选货品效果预览")));
    preview_ = linesBox(QStringLiteral("preview"));
    l->addWidget(preview_);
    // Gives the still empty labels their captions and fills the preview for the first time.
    refresh();
    return box;
}

QString BatchEditName::previewText(const GoodsListData &goods) const {
    QString text = ben::fieldOf(goods, target_);
    const QString src = src_->text(), dst = dst_->text();
    // The preview replaces when both texts are given; with one of them empty the field is shown as
    // it is. The replacement gets markers of its own so that it stands out inside the text.
    if (!src.isEmpty() && !dst.isEmpty())
        text.replace(src, QStringLiteral("┋") + dst + QStringLiteral("┋"));
    // Markers come in pairs around each new part. With 2020热销款, A as the head, no tail, and 热销
    // replaced by 处理, the result is ┋A┋2020┋处理┋款┋┋; the last pair is the empty tail. Dropping one
    // marker would shift the colouring of what follows it.
    return QStringLiteral("┋") + head_->text() + QStringLiteral("┋") + text + QStringLiteral("┋") + tail_->text()
           + QStringLiteral("┋");
}

void BatchEditName::refresh() {
    const QString t = targetText();
    const QStringList texts{QStringLiteral("货品") + t + QStringLiteral("头部增加"),
                            QStringLiteral("货品") + t + QStringLiteral("尾部增加"), QStringLiteral("原") + t + QStringLiteral("包含"),
                            QStringLiteral("替换为")};
    // labels_ is empty until buildContent has made the editors, so an earlier call sets no
    // captions.
    for (int i = 0; i < labels_.size() && i < texts.size(); ++i)
        labels_[i]->setText(texts[i]);
    QList<QWidget *> lines;
    const TextStyle marked{.color = newValueColor()};
    // The lines are built anew on each keystroke, which the cap on previewed goods keeps
    // affordable.
    for (const GoodsListData &g : previewGoods()) {
        auto *line = new SuperRichText({MarkerText{QStringLiteral("┋"), marked}}, previewText(g),
                                       {.style = TST::hint(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
        lines.append(padded(line, {12, 4, 12, 4}));
    }
    setLines(preview_, lines);
}

nlohmann::ordered_json BatchEditName::requestBody() const {
    // The four texts are sent as typed, empty ones included, and toStdString turns them into the
    // UTF-8 that the JSON library expects.
    return nlohmann::ordered_json{{"edit_type", ben::kFields[target_]},
                                  {"id_list", idList()},
                                  {"edit_all", editAll()},
                                  {"head_str", head_->text().toStdString()},
                                  {"tail_str", tail_->text().toStdString()},
                                  {"replace_src", src_->text().toStdString()},
                                  {"replace_dst", dst_->text().toStdString()}};
}

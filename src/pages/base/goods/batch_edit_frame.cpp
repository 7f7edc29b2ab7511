/*
 * Carries a bulk edit of the ticked goods from the menu entry to the closed page. A menu name
 * becomes a page, which open shows and whose result it turns into saved or not saved. When the
 * page starts, the ticked rows are copied, the page loads data of its own and then refreshes. A
 * save runs through check, confirmation, request and reply, with saving_ set so that no second one
 * starts meanwhile. The remaining helpers build widgets the pages share; setLines works on a box
 * made by linesBox.
 */
#include "pages/base/goods/batch_edit_frame.h"

#include "model/goods_list_model.h"
#include "network/dio_utils.h"
#include "pages/base/goods/batch_edit_attr.h"
#include "pages/base/goods/batch_edit_class.h"
#include "pages/base/goods/batch_edit_name.h"
#include "pages/base/goods/batch_edit_price.h"
#include "pages/base/goods/batch_edit_status.h"
#include "pages/base/goods/batch_edit_trade_state.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/switch_button.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QVBoxLayout>

BatchEditFrame::BatchEditFrame(GoodsListModel *model, BatchEditTexts texts, QWidget *parent)
    : InfoPageState(parent), model_(model), texts_(std::move(texts)) {}

BatchEditFrame *BatchEditFrame::create(const QString &name, GoodsListModel *model) {
    if (name == QLatin1String("BatchEditName"))
        return new BatchEditName(model);
    if (name == QLatin1String("BatchEditStatus"))
        return new BatchEditStatus(model);
    if (name == QLatin1String("BatchEditClass"))
        return new BatchEditClass(model);
    if (name == QLatin1String("BatchEditAttr"))
        return new BatchEditAttr(model);
    if (name == QLatin1String("BatchEditPrice"))
        return new BatchEditPrice(model);
    if (name == QLatin1String("BatchEditTradeState"))
        return new BatchEditTradeState(model);
    return nullptr;
}

QCoro::Task<bool> BatchEditFrame::open(BatchEditFrame *page) {
    if (!page)
        co_return false;
    auto showing = Routes::inst().to(page);
    const std::any result = co_await showing;
    // The pointer form of any_cast gives null when the result is empty or not a bool, so a page
    // closed without a result counts as not saved.
    const bool *saved = std::any_cast<bool>(&result);
    co_return saved && *saved;
}

QColor BatchEditFrame::newValueColor() { return KitColor::positive(); }

QCoro::Task<> BatchEditFrame::initData() {
    // The ticked rows of the moment the page starts, in list order; later changes of the list are not followed.
    chosen_.clear();
    if (model_)
        for (const GoodsListData &g : model_->loadedGoods)
            if (g.selected)
                chosen_.append(g);
    // The chosen goods must be in place before this call, because a page may load data for its
    // preview goods; the refresh waits for that data.
    co_await loadData();
    refresh();
}

QWidget *BatchEditFrame::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 20);
    l->setSpacing(0);
    if (QWidget *content = buildContent())
        l->addWidget(content);
    // Takes up the spare height, so short content stays at the top.
    l->addStretch(1);
    return body;
}

nlohmann::ordered_json BatchEditFrame::editAll() const { return model_ && model_->allSelected; }

nlohmann::ordered_json BatchEditFrame::idList() const {
    // Started as an array so that no chosen goods gives [] and not null.
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const GoodsListData &g : chosen_)
        ids.push_back(g.id.get());
    return ids;
}

QString BatchEditFrame::prompt() const {
    // Counts by the model at the time of asking, not by chosen_, which holds just the rows that
    // were loaded and ticked at the start. With a limit of 100, 100 goods get the short wording
    // and 101 the long one.
    const int n = model_ ? model_->selectedCount : 0;
    return QStringLiteral("你选择了") + QString::number(n) + (n <= texts_.limit ? texts_.shortNoun : texts_.longNoun)
           + QStringLiteral("确认进行批量修改吗？");
}

void BatchEditFrame::setTitle(const QString &text) {
    // The title is looked up by its object name; when there is no such view yet, nothing happens.
    if (auto *t = findChild<SuperRichText *>(QStringLiteral("infoTitle")))
        t->setText(text);
}

void BatchEditFrame::onSaveInfo() {
    // One save at a time: a second press while asking or sending would send the edit again.
    if (saving_)
        return;
    (void)save();
}

QCoro::Task<> BatchEditFrame::save() {
    // The page can be destroyed while the dialog or the request is awaited, so self is tested
    // after both waits before a member is used.
    QPointer<BatchEditFrame> self(this);
    saving_ = true;
    if (!checkBeforeAsk()) {
        saving_ = false;
        co_return;
    }
    auto asking = showConfirmDialog(prompt());
    const bool confirmed = co_await asking;
    if (!self)
        co_return;
    if (!confirmed) {
        saving_ = false;
        co_return;
    }
    UiService::showLoading(QStringLiteral("请稍后..."));
    QueryParams query;
    // Filled when sending, so the query is that of the list at this moment, while the ids come
    // from the start of the page.
    if (model_)
        model_->buildQueryParams(query);
    // The callbacks write to these two through references; they live in the coroutine, which waits
    // for the request before going on.
    bool accepted = false;
    std::optional<QString> refusal;
    RequestArgs<> args{
        .method = Method::POST,
        .url = texts_.path,
        .postParam = requestBody(),
        .getParam = std::move(query),
        .limitTimeOut = false,
        // Any code the transport counts as success (0 and above) is one here too.
        .onSuccess = [&accepted](std::optional<nlohmann::ordered_json>, int) { accepted = true; },
    };
    // A refusal without a message is kept as an empty string, so the optional is still set and the
    // tips dialog still appears.
    if (failureAsTips())
        args.onErr = [&refusal](std::optional<int>, std::optional<QString> msg) { refusal = msg.value_or(QString()); };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    // Comes before the test of self, so the waiting box goes away even when the page has gone.
    UiService::closeLoading();
    if (!self)
        co_return;
    if (accepted) {
        // Copied first because closing may destroy the page and its texts. saving_ stays true on
        // this path, so the closing page starts no further save.
        const QString toast = texts_.toast;
        ModalRoute::closeOwn(this, true);
        Toast::show(toast);
        co_return;
    }
    // Released before the dialog, so the user can correct the input and save again on the same
    // page.
    saving_ = false;
    if (refusal) {
        TipsArgs tips{.content = QStringLiteral("批量修改失败！\n") + *refusal};
        auto telling = showTipsDialog(std::move(tips));
        co_await telling;
    }
}

QWidget *BatchEditFrame::linesBox(const QString &name) {
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return box;
}

void BatchEditFrame::setLines(QWidget *box, const QList<QWidget *> &lines) {
    if (!box)
        return;
    auto *l = static_cast<QVBoxLayout *>(box->layout());
    // takeAt hands over the layout item but not its widget, so both are disposed of. The widget is
    // hidden at once and deleted later, which keeps the old lines from showing beside the new ones
    // until the event loop deletes them.
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (QWidget *w : lines)
        l->addWidget(w);
}

QWidget *BatchEditFrame::padded(QWidget *w, const QMargins &margins) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(margins);
    l->addWidget(w);
    return box;
}

QWidget *BatchEditFrame::heading(const QString &text) { return padded(textView(text, TST::hint()), {12, 10, 12, 6}); }

QWidget *BatchEditFrame::band(const QString &title) { return new GreyDivider(title, Insets::symmetric(12, 8)); }

CheckBoxList *BatchEditFrame::targetChoice(const QStringList &items, int index, std::function<void(int)> onPick) {
    auto *list = new CheckBoxList({.items = items,
                                   .selectIndex = index,
                                   .onChanged =
                                       [onPick = std::move(onPick)](const QList<int> &chosen) {
                                           // An empty choice is not passed on, so the page keeps
                                           // its last target.
                                           if (!chosen.isEmpty())
                                               onPick(chosen.first());
                                       },
                                   .textStyle = TST::bodyBold(),
                                   .title = textView(QStringLiteral("修改目标"), TST::content()),
                                   .titleWidth = 80});
    list->setObjectName(QStringLiteral("target"));
    return list;
}

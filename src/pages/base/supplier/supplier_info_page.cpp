/*
 * Edits one supplier, or adds several in a row, with text controllers in front of the strings of a
 * model. Typing flows from the controllers into the model, while syncTexts() carries the model's
 * strings back after a load or a reset. The rows are thrown away and built again whenever the data
 * behind them changes, since the account totals decide which debt row is shown. A save goes
 * through the model and then either closes the page with the stored record or clears it for the
 * next supplier.
 */
#include "pages/base/supplier/supplier_info_page.h"

#include "pages/base/tp/tp_page_parts.h"
#include "util/bill_list_theme.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

SupplierInfoPage::SupplierInfoPage(std::optional<SupplierData> data, bool continueAdd, QWidget *parent)
    : InfoPageState(parent), data_(std::move(data)), continueAdd_(continueAdd),
      name_(new TextController(QString(), this)), tel_(new TextController(QString(), this)),
      debt_(new TextController(model.debtCtrl, this)), comment_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("SupplierInfoPage"));
    // Bound after the controllers have their first texts. The model is a member of the page, so
    // the bound strings live as long as the page does.
    tp_pages::bindText(this, name_, &model.nameCtrl);
    tp_pages::bindText(this, tel_, &model.telCtrl);
    tp_pages::bindText(this, debt_, &model.debtCtrl);
    tp_pages::bindText(this, comment_, &model.commentCtrl);
}

QCoro::Task<> SupplierInfoPage::loadData() {
    QPointer<SupplierInfoPage> self(this);
    id = data_ ? data_->id : std::nullopt;
    // A QCoro task starts at once, so the model's code up to its first wait has run before
    // syncTexts() reads the strings. Awaiting it right here would hold back the record's texts
    // until the totals arrived.
    auto loading = model.loadSupplierInfo(data_);
    syncTexts(); // the record's own values show while its totals load
    rebuild();
    co_await std::move(loading);
    if (!self)
        co_return;
    loaded_ = true;
    // Built again because the totals decide between the two debt rows. The texts are not synced a
    // second time, so what was typed during the wait stays.
    rebuild();
    if (!id && nameInput_)
        nameInput_->setFocus();
}

void SupplierInfoPage::syncTexts() {
    tp_pages::syncTexts(
        {{name_, &model.nameCtrl}, {tel_, &model.telCtrl}, {debt_, &model.debtCtrl}, {comment_, &model.commentCtrl}});
}

QWidget *SupplierInfoPage::buildBody() {
    body_ = tp_pages::rowsBody(&rows_);
    rebuild();
    return body_;
}

QWidget *SupplierInfoPage::row(const QString &title) const { return tp_pages::findRow(body_, title); }

// Does nothing until buildBody() has made the rows, as loading may come first. nameInput_ is reset
// because it points into a row about to be deleted; typed texts survive since the controllers
// belong to the page.
void SupplierInfoPage::rebuild() {
    if (!rows_)
        return;
    tp_pages::clearRows(rows_);
    nameInput_ = nullptr;
    auto add = [this](QWidget *w, const QString &name = QString()) { return tp_pages::addRow(rows_, w, name); };
    auto editor = [this](const QString &title, TextController *ctrl, ItemEditorArgs args) {
        return tp_pages::editorRow(rows_, title, ctrl, std::move(args));
    };

    add(tp_pages::band(QStringLiteral("基本信息")));
    ItemEditor *name = editor(QStringLiteral("供应商名称"), name_, {});
    nameInput_ = name->editor()->input();
    editor(QStringLiteral("电话"), tel_,
           {.keyboardType = KeyboardType::phone,
            .suffix = model.telCtrl.isEmpty() ? nullptr : tp_pages::callButton(model.telCtrl)});
    editor(QStringLiteral("备注"), comment_, {});
    add(tp_pages::band(QStringLiteral("其他信息")));

    const auto &t = model.acntTotal;
    // With no bill and no payment the opening debt is an editable field. One of either is enough
    // to replace it, e.g. billCount 0 with acntCount 1: the amount is then read-only and a tap
    // opens the statement.
    if (!tp_pages::trading(t)) {
        editor(QStringLiteral("期初应付"), debt_,
               {.keyboardType = KeyboardType::decimal,
                .decimalPlaces = Firm::config ? std::optional<int>(Firm::config->decimalTotal.get()) : std::nullopt});
    } else {
        auto *value = new QWidget;
        auto *l = new QHBoxLayout(value);
        l->setContentsMargins(0, 0, 0, 0);
        auto *debt = textView(roundToTotal(data_ ? data_->debt.value_or(0) : 0.0),
                              {.fontSize = 14.2, .fontWeight = 700, .color = BillListColor::orange()});
        debt->setObjectName(QStringLiteral("payable"));
        l->addWidget(debt, 0, Qt::AlignVCenter);
        l->addStretch();
        auto *figures = new SuperRichText(
            {}, tp_pages::tradeText(t) + QLatin1Char('\n') + tp_pages::settleText(t, QStringLiteral("付款")),
            {.style = TextStyle{.fontSize = 12, .color = ThemeColor::hint()}, .textAlign = Qt::AlignRight});
        figures->setObjectName(QStringLiteral("figures"));
        l->addWidget(figures, 0, Qt::AlignVCenter);
        add(new ClickItem({.onTap = [this] { openStatement(); },
                           .title = QStringLiteral("累计应付"),
                           .valueWidget = value,
                           .border = tp_pages::rowLine()}),
            QStringLiteral("累计应付"));
    }
    // The switch writes straight into model.status, which lives longer than the row.
    add(tp_pages::statusRow(&model.status), QStringLiteral("状态"));
    rows_->addStretch(1);
}

QCoro::Task<> SupplierInfoPage::openStatement() { co_await tp_pages::openStatement(id, name_->text(), 0); }

void SupplierInfoPage::onSaveInfo() { save(); }

QCoro::Task<> SupplierInfoPage::save() {
    QPointer<SupplierInfoPage> self(this);
    if (name_->text().trimmed().isEmpty()) {
        Toast::show(QStringLiteral("必须输入供应商名"));
        co_return;
    }
    if (saving_)
        co_return;
    saving_ = true;
    auto saving = model.saveSupplierInfo(id);
    const std::optional<SupplierData> saved = co_await std::move(saving);
    if (!self)
        co_return;
    saving_ = false;
    if (!saved)
        co_return;
    // Only a new supplier can lead to another round. After the first yes `continued` is true and
    // later saves clear the page without asking; a no falls through to closePage() with the
    // supplier just saved. id stays empty, so the next save adds again.
    if (!id && continueAdd_) {
        const bool more = co_await tp_pages::wantsNext(continued, QStringLiteral("供应商保存成功！是否继续添加？"));
        if (!self)
            co_return;
        if (more) {
            continued = true;
            if (QScrollArea *s = scrollController())
                s->verticalScrollBar()->setValue(0);
            // The model is cleared first, then syncTexts() copies the blanks into the fields. The
            // rows are built again so that the call button made for the old number goes too.
            model.nameCtrl = model.telCtrl = model.debtCtrl = model.discountCtrl = model.commentCtrl = QString();
            syncTexts();
            rebuild();
            if (nameInput_)
                nameInput_->setFocus();
            co_return;
        }
    }
    tp_pages::closePage(this, *saved);
}

void SupplierInfoPage::onCancelInfo() { askCancel(); }

QCoro::Task<> SupplierInfoPage::askCancel() {
    QPointer<SupplierInfoPage> self(this);
    // Leaving a new supplier drops what was typed, so it is asked first; a record that has an id
    // closes at once with an empty result.
    if (!data_ || !data_->id) {
        const bool yes = co_await showConfirmDialog(QStringLiteral("确认放弃输入的内容吗？"));
        if (!self || !yes)
            co_return;
    }
    tp_pages::closePage(this, {});
}

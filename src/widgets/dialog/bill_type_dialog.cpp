/*
 * Lets the user pick any number of bill types from chips and returns the picked list through a
 * coroutine. The chips and the save button share one list: a press changes it and redraws the
 * chips, and saving closes the dialog with a copy. Cancelling closes it without a value, while
 * saving with nothing picked passes an empty list.
 */
#include "widgets/dialog/bill_type_dialog.h"

#include "util/env.h"
#include "util/firm.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"
#include "widgets/wrap_layout.h"

#include <memory>

namespace {
// The chips of the firm's bill types, redrawn after each press.
class BillTypeChips : public QWidget {
public:
    explicit BillTypeChips(std::shared_ptr<QList<int>> chosen) : chosen_(std::move(chosen)) {
        layout_ = new WrapLayout(10, 10, this);
        // Wrapped chips need more height the narrower the widget gets. The flag tells a parent
        // layout to ask heightForWidth(), which passes the question on to the wrap layout.
        QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
        rebuild();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout_->heightForWidth(w); }

private:
    void rebuild() {
        // A rebuild can start from a chip's own press handler, so the old chips are hidden now and
        // deleted only from the event loop.
        for (auto *old : chips_) {
            old->hide();
            old->deleteLater();
        }
        chips_.clear();
        // A chosen type that the firm's list lacks gets no chip, yet it stays in the list and in
        // the result.
        for (auto it = Firm::billConfigList.cbegin(); it != Firm::billConfigList.cend(); ++it) {
            const int type = it.key();
            const bool on = chosen_->contains(type);
            auto *chip = new ExButton({.text = it->typeName.value_or(QString()),
                                       .radius = 30,
                                       .textStyle = on ? TST::smallPrimary()
                                                       : TST::hint(),
                                       .color = on ? KitColor::chosenChip() : QColor(Qt::white),
                                       .borderColor = on ? RGB::primary : ThemeColor::outline(),
                                       .onPressed = [this, type] { toggle(type); },
                                       .padding = Insets::all(6),
                                       .width = 97,
                                       .alignment = Qt::AlignCenter});
            chip->setObjectName(QStringLiteral("billType%1").arg(type));
            layout_->addWidget(chip);
            chips_.append(chip);
        }
    }
    void toggle(int type) {
        // Removes repeated entries too: pressing 4 turns 4, 4, 5 into 5. A new type goes to the
        // end, so the result follows the order of presses and not that of the chips.
        if (chosen_->contains(type))
            chosen_->removeAll(type);
        else
            chosen_->append(type);
        rebuild();
    }

    std::shared_ptr<QList<int>> chosen_;
    WrapLayout *layout_;
    QList<QWidget *> chips_;
};
} // namespace

QCoro::Task<std::optional<QList<int>>> showSelectBillTypeDialog(QList<int> selectedTypes) {
    Toast::cancelToast();
    // The dialog works on a copy; the caller's list never changes.
    auto chosen = std::make_shared<QList<int>>(std::move(selectedTypes));
    auto *title = new FlexList({textView(QStringLiteral("请选择单据类型"), {.fontSize = 13.6, .fontWeight = 700,
                                                                         .color = ThemeColor::text()})},
                               {.axis = FlexAxis::row, .padding = Insets{5, 12, 10, 25}});
    auto *chips = new BillTypeChips(chosen);
    auto *bar = new SaveAndCancel({.padding = Insets{5, 0, 5, 0}, .skipTraversal = true});
    auto *card = new DialogCard({title, chips, sizedBox(0, 15), bar, sizedBox(0, 15)}, 10, Insets{10, 0, 10, 0});
    if (ENV::isDesktopApp)
        card->setFixedWidth(520);
    bar->cancelButton()->setOnPressed([card] { ModalRoute::closeOwn(card); });
    // The handler holds the shared list and copies it only when pressed, so it sees each toggle
    // made until then.
    bar->saveButton()->setOnPressed([card, chosen] { ModalRoute::closeOwn(card, *chosen); });
    ModalRoute *route = ModalRoute::open(card, {.barrierDismissible = true, .insets = Insets::all(20)});
    const std::any r = co_await route->result();
    // The result comes as std::any, so the type asked for here has to match the list that the save
    // handler passes.
    co_return anyAs<QList<int>>(r);
}

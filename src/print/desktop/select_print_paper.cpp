/*
 * Edits the paper settings of a print form directly in the PAGE_TYPES entry that args_.pageIndex
 * names. The controls write into that entry and then call changed(), which builds the body anew
 * from it and reports the index to the owner. setPageIndex() rebuilds without reporting, so the
 * owner can call it from onChanged without starting a loop.
 */
#include "print/desktop/select_print_paper.h"

#include "model/print/print_page_type.h"
#include "print/desktop/print_panel_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/list/list_sheet.h"
#include "widgets/slider_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

SelectPrintPaper::SelectPrintPaper(SelectPrintPaperArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(print_panel::headBar(QStringLiteral("纸张选择")));
    rebuild();
}

// A quarter of the width for each side, so both margins together take at most half the page: a
// width of 80 gives 20.
double SelectPrintPaper::marginMax(int index) { return PAGE_TYPES.at(index).width / 4; }

double SelectPrintPaper::topMax(int index) {
    // The height already includes the division, so a full height of 240 split in two counts as 120
    // and gives 30. An infinite height has no usable quarter, and 40 is taken instead.
    const double h = PAGE_TYPES.at(index).height;
    return std::isfinite(h) ? h / 4 : 40;
}

void SelectPrintPaper::setPageIndex(int index) {
    args_.pageIndex = index;
    rebuild();
}

void SelectPrintPaper::changed() {
    rebuild();
    if (args_.onChanged)
        args_.onChanged(args_.pageIndex);
}

// Replaces everything below the head bar. The buttons and sliders are new afterwards, so pointers
// taken from the accessors before a rebuild must be fetched again.
void SelectPrintPaper::rebuild() {
    // A rebuild is often started from a callback of a control inside this body, so the body must
    // outlive that call; it is hidden now and deleted later.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto *l = new QVBoxLayout(body_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const int index = args_.pageIndex;
    const PrintPageType &page = PAGE_TYPES.at(index);

    auto *title = new SuperRichText({}, page.title, {.style = TST::normalPrimaryBold(), .maxLines = 2,
                                                      .overflow = TextOverflow::ellipsis});
    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(title, 1);
    rl->addWidget(new ExIcon(59148, {.size = 20}));
    paperButton_ = new ExIconButton({.text = row,
                                     .onPressed = [this] { choosePaper(); },
                                     .padding = Insets::symmetric(10, 5),
                                     .fillContent = true});
    paperButton_->setObjectName(QStringLiteral("paperButton"));
    l->addWidget(paperButton_);

    // Adds the label and padding common to the three sliders; the fixed label width makes the bars
    // start at the same place.
    auto slider = [&](const QString &text, SliderBarVertArgs a) {
        auto *t = textView(text, TST::body());
        t->setFixedWidth(80);
        a.title = t;
        a.padding = Insets::symmetric(0, 15);
        auto *s = new SliderBarVert(std::move(a));
        l->addWidget(s);
        return s;
    };
    const double lrMax = marginMax(index);
    // The number of divisions is the whole part of the range, 20 for 20 and 52 for 52.5, and at
    // least 1 when the range is below one unit.
    lr_ = slider(QStringLiteral("左右页边距"),
                 {.value = page.marginLeft, .min = 0, .max = lrMax, .divisions = std::max(1, int(lrMax)),
                  .onChanged = [this](double v) {
                      PrintPageType &p = PAGE_TYPES[args_.pageIndex];
                      // A slider that reports the value it already has must not trigger a rebuild
                      // and a notice to the owner.
                      if (v == p.marginLeft)
                          return;
                      // One slider serves both sides: the left margin is shown and compared, and
                      // the right one follows it.
                      p.marginLeft = p.marginRight = v;
                      changed();
                  }});
    lr_->setObjectName(QStringLiteral("marginSlider"));
    const double tbMax = topMax(index);
    tb_ = slider(QStringLiteral("上下页边距"),
                 {.value = page.marginTop, .min = 0, .max = tbMax, .divisions = std::max(1, int(tbMax)),
                  .onChanged = [this](double v) {
                      PrintPageType &p = PAGE_TYPES[args_.pageIndex];
                      if (v == p.marginTop)
                          return;
                      p.marginTop = p.marginBottom = v;
                      changed();
                  }});
    tb_->setObjectName(QStringLiteral("topSlider"));
    const bool divides = page.pageDiv > 1;
    // With pageDiv 4 the range 1 to 4 has 3 divisions, so the stops are 1, 2, 3 and 4. With
    // pageDiv below 2 the range shrinks to 1 to 1 and the slider is disabled.
    div_ = slider(QStringLiteral("高度等分"),
                  {.value = double(page.divCount), .min = 1, .max = double(std::max(1, page.pageDiv)),
                   .divisions = page.pageDiv < 2 ? 1 : page.pageDiv - 1,
                   .onChanged = [this](double v) {
                       PrintPageType &p = PAGE_TYPES[args_.pageIndex];
                       const int d = std::max(1, int(v));
                       if (d == p.divCount)
                           return;
                       p.divCount = d;
                       // Taken from the full pageHeight, so repeated changes don't add up: 240
                       // becomes 120 at 2 and 80 at 3. The rebuild in changed() then derives the
                       // top margin's range from the new height.
                       p.height = p.pageHeight / d;
                       changed();
                   },
                   .enabled = divides});
    div_->setObjectName(QStringLiteral("divisionSlider"));

    auto *orient = new QWidget;
    auto *ol = new QHBoxLayout(orient);
    ol->setContentsMargins(15, 0, 15, 0);
    TextStyle label = TST::body();
    if (page.printType != 1)
        label.color = KitColor::secondaryText();
    ol->addWidget(textView(QStringLiteral("纸张方向"), label));
    ol->addStretch();
    const QColor grey = KitColor::secondaryText();
    // Print type 0 leaves portrait grey even though the page is upright, because that type offers
    // no choice of direction.
    portrait_ = new ExIconButton({.icon = 59310,
                                  .onPressed = [this] { setLandscape(false); },
                                  .iconSize = 26,
                                  .color = page.printType != 0 && !page.landscape ? RGB::primary : grey,
                                  .width = 40 - 12,
                                  .height = 40 - 12});
    portrait_->setObjectName(QStringLiteral("portraitButton"));
    landscape_ = new ExIconButton({.icon = 58891,
                                   .onPressed = [this] {
                                       // The button stays active for print type 0, so that a press
                                       // can explain why the page doesn't turn.
                                       if (PAGE_TYPES.at(args_.pageIndex).printType != 0)
                                           setLandscape(true);
                                       else
                                           Toast::show(QStringLiteral("连续打印类纸张不支持页面横向展示"));
                                   },
                                   .iconSize = 26,
                                   .color = page.landscape ? RGB::primary : grey,
                                   .width = 40 - 12,
                                   .height = 40 - 12});
    landscape_->setObjectName(QStringLiteral("landscapeButton"));
    ol->addWidget(portrait_);
    ol->addWidget(landscape_);
    l->addWidget(orient);
}

// Sets the flag alone: width, height and margins are not swapped, so the slider ranges stay the
// same in both directions.
void SelectPrintPaper::setLandscape(bool value) {
    PrintPageType &p = PAGE_TYPES[args_.pageIndex];
    if (p.landscape == value)
        return;
    p.landscape = value;
    changed();
}

void SelectPrintPaper::choosePaper() {
    QPointer<SelectPrintPaper> self(this);
    auto run = [](QPointer<SelectPrintPaper> self) -> QCoro::Task<> {
        auto *back = new ExIconButton({.text = textView(QStringLiteral("返回"), TST::body()), .height = 35 - 12});
        back->setObjectName(QStringLiteral("paperSheetBack"));
        ListSheetArgs args{.itemCount = int(PAGE_TYPES.size())};
        args.builder = [](int i) {
            auto *t = textView(PAGE_TYPES.at(i).title, TST::bodyBold());
            t->setObjectName(QStringLiteral("paperRow%1").arg(i));
            return t;
        };
        args.titleWidget = back;
        // Set after construction because the handler needs the button itself to find the window it
        // closes.
        back->setOnPressed([back] { ModalRoute::closeOwn(back); });
        const std::optional<int> chosen = co_await showListSheet(std::move(args));
        // Without a choice the current paper stays and the owner hears nothing.
        if (!self || !chosen)
            co_return;
        // Just the index moves; the margins and division set on the former paper stay in its own
        // entry. Choosing the paper already shown still notifies the owner.
        self->args_.pageIndex = *chosen;
        self->changed();
    };
    run(self);
}

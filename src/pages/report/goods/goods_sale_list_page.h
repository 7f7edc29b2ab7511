#pragma once

#include "entity/report/goods_sale_list_entity.h"
#include "model/goods_total_model.h"
#include "util/date_scope.h"
#include "util/state_page/list_page_state.h"
#include "widgets/button/pressable.h"
#include "widgets/text/rich_text_block.h"

#include <QDate>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

class DateScopePageSelector;
class LoadImage;
class ExIconButton;
class ListFooter;
class PageController;
class SuperRichText;

// A row of the goods sales list, painted as one view: the photo, code and
// name over the unit, the sorted figure at the right, the other figures under
// them and the divider. Its texts are laid out once for the row's width; the
// photo is its only child view.
class GoodsSaleRowView : public Pressable {
    Q_OBJECT
public:
    struct Args {
        QString photo;
        QString names;                // "code name\n┋单位：unit┋"
        std::optional<QString> figure; // "┋12┋\n数量"; none: no figure at the right
        QStringList others;           // "金额：┋12.5┋" …
        Radii radius;
        std::optional<QColor> shadeColor;
        std::function<void()> onPressed;
    };
    explicit GoodsSaleRowView(Args args, QWidget *parent = nullptr);

    // The texts as given, markers in.
    const QString &namesText() const { return names_.text(); }
    QString figureText() const { return figure_ ? figure_->text() : QString(); }
    QStringList otherTexts() const;
    LoadImage *photo() const { return photo_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool hasClick() const override { return bool(args_.onPressed); }
    void click() override { call(args_.onPressed); }

private:
    struct Places {
        int width = -1;
        QRect photo, names, figure, divider;
        QList<QRect> others;
        int height = 0;
    };
    const Places &placesAt(int width) const;

    Args args_;
    RichTextBlock names_;
    std::optional<RichTextBlock> figure_;
    std::vector<RichTextBlock> others_;
    LoadImage *photo_;
    mutable Places places_;
};

// "货品销售统计" in the phone layout: each goods' sales over a period under the
// selection's totals, sorted from a sheet, filtered in a side drawer, searched
// and exported; a row or a found goods opens its sales detail.
class GoodsSaleListPage : public ListPageState<GoodsSaleListDataL> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit GoodsSaleListPage(bool todayOnly = false, QWidget *parent = nullptr);

    GoodsTotalModel model;

    const std::optional<GoodsSaleListData> &summary() const { return summary_; }
    bool todayOnly() const { return todayOnly_; }
    DateScopePageSelector *selector() const { return selector_; }
    ExIconButton *sortButton() const { return sort_; }
    ExIconButton *searchButton() const { return search_; }
    ExIconButton *filterButton() const { return filter_; }
    ExIconButton *exportButton() const { return export_; }
    QWidget *headRow() const { return head_; }
    // The footer under the rows: "加载中..." until the last page, then the count.
    ListFooter *countFooter() const { return countFooter_; }

    // The figure at a row's right under the current sort entry ("+12.5" for profit).
    QString sortFigure(const GoodsSaleListDataL &row) const;
    // The row's other figures: "金额：┋12.5┋" …, in the sort list's order.
    QStringList otherFigures(const GoodsSaleListDataL &row) const;
    // "(全部时间)" or "(2026-03-10至2026-03-16)".
    QString periodText() const;

    // The seven days ending `today`, oldest first: "10日" … "今日".
    static QList<DatePeriod> dayPresets(const QDate &today);

    QCoro::Task<> exportExcel();

protected:
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *buildListHead() override;
    QWidget *buildItem(int index) override;
    QWidget *buildListLastWidget() override;
    QCoro::Task<std::optional<QList<GoodsSaleListDataL>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const GoodsSaleListDataL &row) override;
    void onPressedItem(const GoodsSaleListDataL &row) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> openSort();
    QCoro::Task<> openFilter();
    QCoro::Task<> openSearch();
    void choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType kind);
    // A new query: replies of the ones before are dropped, its reload runs once a load ends.
    QCoro::Task<> reload();
    void syncSortButton();
    void syncSummary();
    void placeExport();

    bool todayOnly_;
    quint64 generation_ = 0;
    std::optional<GoodsSaleListData> summary_;
    std::shared_ptr<QList<DatePeriod>> periods_;
    int periodIndex_ = 0;
    TimeScopeType scopeType_ = TimeScopeType::all;
    PageController *pageCtrl_ = nullptr;

    QWidget *head_ = nullptr;
    DateScopePageSelector *selector_ = nullptr;
    ExIconButton *sort_ = nullptr;
    ExIconButton *search_ = nullptr;
    ExIconButton *filter_ = nullptr;
    ExIconButton *export_ = nullptr;
    ListFooter *countFooter_ = nullptr;
    SuperRichText *sumQty_ = nullptr;
    SuperRichText *sumTotal_ = nullptr;
    SuperRichText *sumProfit_ = nullptr;
};

#pragma once

#include "widgets/grid/form_grid/form_grid.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class SelectStockMenu;
class QLayout;
class QVBoxLayout;

// What a grid's figures were last fitted to: each row's value revision and
// each figure column's width. Rows left as they were cannot need more room,
// so a grid edited a line at a time measures only the lines that changed.
struct FigureFit {
    QHash<quint64, quint32> rows;
    QHash<QString, double> widths;
};

struct ReportFrameArgs {
    FormGridColumns columns;
    // Headings over runs of columns.
    QList<MosraColumnGroupPtr> columnGroups{};
    // One page of the result. Paged (`pageSize` above 0): pages follow the
    // scroll and the screen tells the whole result's sums and count with
    // `setWhole`; else the frame asks page after page of 1000 until one comes back short.
    FormGridLoader query;
    // Where the column layout is kept.
    QString layoutKey;
    // The export's file name and the print's title (the screen's title when empty).
    QString exportName{};
    int pageSize = 0;
    // Text columns shown whole like figures (goods numbers, barcodes).
    QStringList wholeFields{};
    // Off for a list whose figures do not add up (prices): no total row.
    bool totalRow = true;
    QList<ActionColumn> actions{ActionColumn::number};
    std::function<void(const MosraRowPtr &)> onOpenRow{};
    // A double click that reads the cell's column too; taken before `onOpenRow`.
    std::function<void(const MosraRowPtr &, const MosraColumnPtr &)> onOpenCell{};
    // Header lines of the print, read at the press.
    std::function<QStringList()> subtitles{};
    // The rows the print takes instead of the grid's, read at the press.
    std::function<QList<MosraRowPtr>()> printRows{};
    // Where the grid goes when not under the head (a screen of more than one grid).
    QBoxLayout *place = nullptr;
};

// The one frame of the report and stock lists: the title over its hint with
// the screen's filters, then the grid. Its total row and row count are those
// of the whole result: told by the service for a paged list, else summed over
// the whole result loaded before it is shown; it
// reloads on F5 and after a bill was posted, rolled back or deleted (at once
// when shown, else when shown again); it widens every figure's column until
// the figure fits; its export and print are the grid.
class ReportFrame : public QWidget {
    Q_OBJECT
public:
    ReportFrame(const QString &title, const QString &description, QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return ctrl_; }
    const QString &title() const { return title_; }

    // Reloads the result from its first page; a screen whose result comes
    // from one query of its own asks it again here.
    virtual void reload();
    // Widens each figure column of the grid (and those of `wholeFields`) until
    // its widest text, the total's too, shows whole; for grids outside a frame as well.
    // With `since`, only rows changed after the fit it remembers are measured
    // (all of them once a fitted column's width moved meanwhile).
    static void fitFigures(FormGrid *grid, const QStringList &wholeFields = {}, FigureFit *since = nullptr);
    // The workbook of the grid as shown (its headings, rows in their order and
    // the total row), under `lead` rows; nothing while the result loads.
    QCoro::Task<> exportExcel(QString fileName, QList<QVariantList> lead = {});

protected:
    struct OwnHead {};
    // A frame whose screen lays out its head itself, title included.
    ReportFrame(const QString &title, OwnHead, QWidget *parent = nullptr);
    QHBoxLayout *head() const { return head_; }

    // The screen's filters, left to right, before the print button.
    void addToHead(QWidget *w, Qt::Alignment align = {});
    void addToHead(QLayout *l);
    // "全部仓库" and the firm's warehouses (loaded now) in the head: a choice
    // tells its id (0 for all) and reloads.
    SelectStockMenu *addWarehouseMenu(std::function<void(int whseId)> chosen);
    // Builds the grid; the screen calls it last in its constructor.
    void build(ReportFrameArgs args);
    // The query of `build` from the screen's loader of one page; none once the screen is gone.
    template <class Screen>
    static FormGridLoader pagesOf(Screen *screen, QCoro::Task<QList<FormRecord>> (Screen::*load)(int, int)) {
        QPointer<Screen> self(screen);
        return [self, load](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
            if (!self)
                return []() -> QCoro::Task<QList<FormRecord>> { co_return {}; }();
            return (self.data()->*load)(page, pageSize);
        };
    }
    // The `onOpenRow` of `build` from the screen's handler; nothing once the screen is gone.
    template <class Screen>
    static std::function<void(const MosraRowPtr &)> rowsOpenedBy(Screen *screen, void (Screen::*open)(const MosraRowPtr &)) {
        QPointer<Screen> self(screen);
        return [self, open](const MosraRowPtr &row) {
            if (self)
                (self.data()->*open)(row);
        };
    }
    QVBoxLayout *column() const { return root_; }
    // A period chooser's change: the screen's period (members of the screen)
    // becomes it and the screen reloads; nothing once the screen is gone.
    template <class Time> // QDateTime, or an optional one
    std::function<void(const QDateTime &, const QDateTime &)> reloadOnPeriod(Time &start, Time &end) {
        QPointer<ReportFrame> self(this);
        return [self, s = &start, e = &end](const QDateTime &begin, const QDateTime &finish) {
            if (!self)
                return;
            *s = begin;
            *e = finish;
            self->reload();
        };
    }
    // A search likewise: the screen's search text becomes it and it reloads.
    std::function<void(const QString &)> reloadOnSearch(QString &text);
    // The whole result's sums by field and its row count, read from the reply
    // of the page being loaded (kept when that is the current load's first page).
    void setWhole(QHash<QString, double> sums, qint64 count);

    void showEvent(QShowEvent *e) override;

private:
    void follow();
    QCoro::Task<QList<FormRecord>> loadWhole();
    QCoro::Task<QList<FormRecord>> loadPaged(int page, int size);
    void showWhole();
    QCoro::Task<> loadWarehouses(SelectStockMenu *menu);

    QString title_;
    ReportFrameArgs args_;
    QVBoxLayout *root_ = nullptr;
    QHBoxLayout *head_ = nullptr;
    FormGridController *ctrl_ = nullptr;
    FormGrid *grid_ = nullptr;
    bool stale_ = false;
    std::optional<std::pair<QHash<QString, double>, qint64>> whole_, told_;
    int generation_ = 0; // loads started by reload()
};

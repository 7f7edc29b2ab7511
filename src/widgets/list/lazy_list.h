#pragma once

#include "widgets/paint/box_decoration.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

// A vertical list that holds views only for the rows in sight (and a few
// around them): a page of rows costs nothing until it is scrolled to, and a
// long list keeps few widgets. Rows of unknown height are measured when built;
// until then they count as the average of those measured (kept while rows in
// sight have unmeasured rows above them, so those rows do not move).
class LazyList : public QScrollArea {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(int row)>;
    struct Args {
        int spacing = 0;              // between rows
        std::optional<int> rowHeight; // every row this high: nothing is measured
        Insets padding;               // around the rows and the footer
        bool shrinkWrap = false;      // the size hint follows the content
        int buffer = 200;             // pixels built beyond the view on either side
    };

    LazyList(Builder builder, Args args, QWidget *parent = nullptr);

    // A new number of rows; rows already built stay (appending keeps them).
    void setRowCount(int n);
    // Every row is dropped and built again when in sight.
    void reset(int n);
    // Builds one row again (its content changed).
    void refreshRow(int row);
    // Builds every row again, keeping the position.
    void refreshAll();
    // A view after the last row, always built (hide it to take no room); nullptr for none.
    void setFooter(QWidget *footer);
    QWidget *footer() const { return footer_; }
    // A view before the first row, always built; nullptr for none.
    void setHeader(QWidget *header);
    QWidget *header() const { return header_; }

    int rowCount() const { return count_; }
    // The built view of a row, or none when it is out of sight.
    QWidget *rowWidget(int row) const { return built_.value(row); }
    // Hands a row's built view to the caller, who then owns it; it stays where it is
    // in the content (a builder may give it back for a row later, placed without
    // being moved to another parent). The row is built again when next in sight.
    QWidget *takeRow(int row) { return built_.take(row); }
    QList<int> builtRows() const;
    // Top of a row in the content.
    int rowTop(int row) const;
    int contentHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The position reached the end of the scroll extent.
    void reachedEnd();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void relayout();
    int heightOf(int row) const;
    int estimatedHeight() const;
    void refreshEstimate();
    int measure(QWidget *w) const;
    // Sets a row's measured height (-1: not measured), keeping the sum of the measured.
    void setMeasured(int row, int height);
    void drop(int row);
    void leaveDropped();

    Builder builder_;
    Args args_;
    QWidget *content_;
    QWidget *dropped_ = nullptr; // hidden, holds the rows dropped since the last leaveDropped
    QPointer<QWidget> footer_;
    QPointer<QWidget> header_;
    int headerHeight_ = 0;
    int count_ = 0;
    QList<int> heights_; // -1: not measured
    qint64 measuredSum_ = 0;
    int measuredCount_ = 0;
    int estimate_ = 40; // rows not measured yet count this high
    QHash<int, QWidget *> built_;
    int lastWidth_ = -1;
    bool updating_ = false;
    bool again_ = false;
    bool relayoutQueued_ = false;
    bool headerDirty_ = true;
    bool footerDirty_ = true;
    int headerMeasured_ = 0;
    int footerMeasured_ = 0;
    int measuredWidth_ = -1;
};

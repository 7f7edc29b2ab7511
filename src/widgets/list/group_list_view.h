#pragma once

#include <QList>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

enum class GroupPosition { TOP, CENTER, BOTTOM, ALL };

// The rows of a grouped list of n elements: 2n + 1 rows, row 2n the load-more
// view; row 0 holds the first header and element 0, odd rows the elements
// (row 1 stays empty), even rows a separator within a group or the header of
// a new group. Pure layout rules, shared by every element type.
struct GroupRows {
    enum class Kind { empty, headerAndElement, element, separator, header, loadMore };
    struct Row {
        Kind kind;
        int element = -1;
    };
    // `sameGroup(k)`: element k has the same key as element k - 1 (k >= 1).
    static Row at(int r, int n, const std::function<bool(int)> &sameGroup);
    // Place of element k among its neighbours; missing neighbours are other groups.
    static GroupPosition position(int k, int n, const std::function<bool(int)> &sameGroup);
};

// A list of consecutive groups with a header before each group and its
// elements' places in the group. It never sorts. The rows of a paged list are
// few (a page at a time), so they are made whenever the elements change.
template <typename T, typename E>
class GroupListView : public QScrollArea {
public:
    using HeaderBuilder = std::function<QWidget *(const T &element)>;
    using GroupBy = std::function<E(const T &element)>;
    using ItemBuilder = std::function<QWidget *(const T &element, int index, GroupPosition position)>;

    struct Args {
        QWidget *loadMoreWidget = nullptr;
        std::function<QWidget *()> separator; // none: an empty box of 0 × 0
        bool shrinkWrap = false;
    };

    GroupListView(QList<T> elements, HeaderBuilder groupHeaderBuilder, GroupBy groupBy, ItemBuilder itemBuilder,
                  Args args = {}, QWidget *parent = nullptr)
        : QScrollArea(parent), elements_(std::move(elements)), header_(std::move(groupHeaderBuilder)),
          groupBy_(std::move(groupBy)), item_(std::move(itemBuilder)), args_(std::move(args)) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        if (args_.shrinkWrap)
            setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        auto *content = new QWidget;
        column_ = new QVBoxLayout(content);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        column_->addStretch();
        setWidget(content);
        if (args_.loadMoreWidget)
            args_.loadMoreWidget->setParent(content);
        build();
    }

    const QList<T> &elements() const { return elements_; }
    // New elements; rows are made again (the load-more view is kept).
    void setElements(QList<T> elements) {
        elements_ = std::move(elements);
        build();
    }
    int rowCount() const { return 2 * int(elements_.size()) + 1; }
    // The row widgets made so far, in row order (empty rows are null).
    const QList<QWidget *> &rows() const { return rows_; }

private:
    bool same(int k) const { return groupBy_(elements_[k]) == groupBy_(elements_[k - 1]); }

    QWidget *elementView(int k) {
        const auto sameGroup = [this](int i) { return same(i); };
        return item_(elements_[k], k, GroupRows::position(k, int(elements_.size()), sameGroup));
    }

    QWidget *make(int r) {
        const int n = int(elements_.size());
        const GroupRows::Row row = GroupRows::at(r, n, [this](int i) { return same(i); });
        switch (row.kind) {
        case GroupRows::Kind::loadMore:
            return args_.loadMoreWidget;
        case GroupRows::Kind::headerAndElement: {
            auto *box = new QWidget;
            auto *l = new QVBoxLayout(box);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            l->addWidget(header_(elements_[0]));
            l->addWidget(elementView(0));
            return box;
        }
        case GroupRows::Kind::element:
            return elementView(row.element);
        case GroupRows::Kind::header:
            return header_(elements_[row.element]);
        case GroupRows::Kind::separator:
            if (args_.separator)
                return args_.separator();
            return nullptr;
        case GroupRows::Kind::empty:
            return nullptr;
        }
        return nullptr;
    }

    void build() {
        for (QWidget *w : std::as_const(rows_))
            if (w && w != args_.loadMoreWidget)
                delete w;
        rows_.clear();
        if (args_.loadMoreWidget)
            column_->removeWidget(args_.loadMoreWidget);
        fill();
    }

    void fill() {
        for (int r = 0; r < rowCount(); ++r) {
            QWidget *w = make(r);
            rows_.append(w);
            if (w) {
                w->setParent(widget());
                column_->insertWidget(column_->count() - 1, w);
                w->show();
            }
        }
    }

    QList<T> elements_;
    HeaderBuilder header_;
    GroupBy groupBy_;
    ItemBuilder item_;
    Args args_;
    QVBoxLayout *column_;
    QList<QWidget *> rows_;
};

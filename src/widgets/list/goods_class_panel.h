#pragma once

#include "entity/base/goods_class_entity.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class LongPress;
class GoodsClassPanel;

// What the class panel offers: the add buttons need both flags.
struct ClassSheetStyle {
    bool canAdd = false;
    bool editMode = false; // the panel maintains the tree
};

// One column of the class panel: rows of 45 painted in place (no widget per
// row), then the add button when shown. Rows are known by class id only, so
// nothing a row's handler refers to goes away while it runs.
class GoodsClassColumn : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Row {
        int id = 0;
        QString name;
        bool selected = false;
        std::optional<int> trailingIcon; // check mark or chevron code point
        QColor trailingColor;
        bool operator==(const Row &) const = default;
    };
    struct Handlers {
        std::function<void(int id)> onTap;
        std::function<void(int id, QPoint globalPos)> onMenu;
        std::function<void()> onAdd;
    };

    static constexpr int kRowHeight = 45;

    GoodsClassColumn(Handlers handlers, QWidget *parent = nullptr);

    void setRows(QList<Row> rows, bool showAdd);
    const QList<Row> &rows() const { return rows_; }
    bool showsAdd() const { return showAdd_; }
    // Where row i (or the add button) is, in the viewport.
    QRect rowRect(int i) const;
    QRect addRect() const { return rowRect(int(rows_.size())); }
    // The row at a viewport point; rows().size() for the add button; -1 for none.
    int rowAt(QPoint pos) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    int contentHeight() const;

    Handlers handlers_;
    QList<Row> rows_;
    bool showAdd_ = false;
    int hovered_ = -1;
    int pressed_ = -1;
    QPoint pressGlobal_;
    LongPress *longPress_;
};

struct GoodsClassPanelArgs {
    std::optional<GoodsClassData> goodsClass; // chosen beforehand
    ClassSheetStyle style;
    // Both are called after the tap's own handling, from the event loop, with
    // the panel's records as it marked them.
    std::function<void(const GoodsClassData &)> onChanged; // every choice
    std::function<void(const GoodsClassData &)> onDone;    // a complete choice
};

// The goods class tree in three columns ("一级分类", "二级分类", "三级分类"):
// choosing a class lists its children in the next column. In edit mode it adds
// classes; the menu of a class renames, deletes and moves it to the top.
class GoodsClassPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLevels = 3;
    static constexpr int kHeaderHeight = 30;

    explicit GoodsClassPanel(GoodsClassPanelArgs args, QWidget *parent = nullptr);
    ~GoodsClassPanel() override;

    bool isLoaded() const { return loaded_; }
    GoodsClassColumn *column(int level) const { return columns_[size_t(level)]; }
    // Every class loaded, in the service's order; it follows adds, renames,
    // deletes and moves to the top.
    const QList<GoodsClassData> &allClasses() const { return all_; }
    // The classes a column shows.
    QList<GoodsClassData> classColumn(int level) const;
    std::optional<GoodsClassData> current() const;
    std::optional<int> lastLevel() const { return lastLevel_; }
    const ClassSheetStyle &style() const { return args_.style; }

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct PendingAdd {
        int level;
        int parentId;
        QString name;
    };

    QCoro::Task<> load();
    void tap(int level, int id);
    void addAt(int level);
    void queueAdd(int level, int parentId, const QString &name);
    QCoro::Task<> runAdds();
    void openMenu(int id, QPoint globalPos);
    QCoro::Task<> rename(int id);
    QCoro::Task<> remove(int id);
    QCoro::Task<> moveToTop(int id);

    GoodsClassData *find(int id);
    const GoodsClassData *find(int id) const;
    int levelOf(int id) const; // the column showing the class, -1 for none
    QList<int> childIds(int parentId) const;
    void dropSubtree(int id);
    void redraw();
    void report(const GoodsClassData &cls, bool done);

    GoodsClassPanelArgs args_;
    std::array<GoodsClassColumn *, kLevels> columns_{};
    QList<GoodsClassData> all_;
    GoodsClassData everything_; // the pseudo class "全部" outside edit mode
    // Ids each column shows, and whose children they are (0: the top level).
    std::array<QList<int>, kLevels> shown_;
    std::array<std::optional<int>, kLevels> shownParent_;
    std::optional<int> current_;
    std::optional<int> lastLevel_;
    QList<PendingAdd> pendingAdds_;
    bool adding_ = false;
    bool loaded_ = false;
};

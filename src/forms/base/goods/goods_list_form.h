#pragma once

#include "entity/base/goods_class_entity.h"
#include "entity/base/goods_list_entity.h"
#include "model/goods_list_model.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AddBaseButton;
class ExButton;
class ExIconButton;
class FormGrid;
class MouseResizeWidget;
class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class SearchEditor;

// The firm's goods classes as a tree beside the goods grid: choosing one filters
// the grid, the node menu adds, renames and deletes classes in place.
class GoodsListClassPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultWidth = 200;
    static constexpr double kGridKeeps = 400;    // the grid's share the panel never takes
    static constexpr double kShowsTree = 100;    // at or below: the title only
    static inline const QString kWidthKey = QStringLiteral("goodsListFormClassWidth");

    explicit GoodsListClassPanel(QWidget *parent = nullptr);
    ~GoodsListClassPanel() override;

    // Asked to filter the grid by a class (0: all classes) and reload it.
    std::function<void(int classId)> onClassChosen;

    QCoro::Task<> loadClassList();
    void chooseClass(const QString &key);
    void clearClass();
    void toggleAll();
    // The panel's new width from a drag of `dx`, held between 0 and the form's width less 400.
    void dragBy(double dx, double formWidth);
    void saveWidth() const;

    QCoro::Task<> addNewClass(QString key, bool child);
    QCoro::Task<> deleteClass(QString key);
    QCoro::Task<> renameClass(QString key);
    QCoro::Task<> nodeMenu(QString key);

    const QList<GoodsClassData> &classList() const { return classList_; }
    const QString &classKey() const { return classKey_; }
    bool allCollapsed() const { return allCollapsed_; }
    double classWidth() const { return classWidth_; }
    QTreeView *tree() const { return tree_; }
    QStandardItemModel *treeModel() const { return items_; }
    // The node of a class key; none when the tree has none.
    QStandardItem *node(const QString &key) const;
    // The labels of the shown tree, depth first, each indented two blanks a level.
    QStringList shownLabels() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct PendingName {
        QString key;
        bool child = false;
        QString name;
    };
    QCoro::Task<> addOneClass(QString key, bool child, QString name);
    QCoro::Task<> drainNames();
    QStandardItem *makeNode(const GoodsClassData &c) const;
    ExIconButton *makeToggle();
    void recursiveChild(QStandardItem *parent, int parId, int depth);
    void markSelected();
    void applyWidth();

    QList<GoodsClassData> classList_;
    QList<PendingName> pendingNames_;
    bool addingNames_ = false;
    QString classKey_;
    bool allCollapsed_ = false;
    double classWidth_;
    QStandardItemModel *items_;
    QTreeView *tree_;
    QWidget *tools_;
    ExIconButton *toggle_;
    ExIconButton *clear_;
};

// "货品资料" (mall 0) or "商城商品管理" (mall 1): the class panel, a drag handle and
// the paged goods grid with search, filter, print and add; from a row the card,
// the editor, copies, deletes, bulk edits and the shelves.
class GoodsListForm : public QWidget {
    Q_OBJECT
public:
    explicit GoodsListForm(int mallMode = 0, QWidget *parent = nullptr);
    ~GoodsListForm() override;

    struct BatchItem {
        QString title;
        QString subTitle;
        QString page;
    };

    // A grid row of a goods: its record's keys plus "lvl_" + level id per price level.
    static FormRecord rowOf(const GoodsListData &goods);
    // The columns of a mode under the firm's settings as they are now.
    static FormGridColumns buildColumns(int mallMode);
    // The bulk-edit sheet's title for what is selected.
    QString batchTitle() const;

    // The bulk-edit and shelves pages until they are built: they get their
    // arguments and answer whether they changed anything.
    std::function<QCoro::Task<bool>(BatchItem item)> openBatchPage;
    std::function<QCoro::Task<bool>(QList<GoodsListData> selected)> openShelvesForm;

    int mallMode() const { return mallMode_; }
    GoodsListModel &goodsModel() { return goodsModel_; }
    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    GoodsListClassPanel *classPanel() const { return panel_; }
    SearchEditor *searchEditor() const { return search_; }
    AddBaseButton *addButton() const { return add_; }
    ExButton *filterButton() const { return filter_; }
    MouseResizeWidget *dragHandle() const { return handle_; }
    const QList<BatchItem> &batchItems() const { return batchItems_; }
    // The form's entries of the row menu, in order.
    QStringList menuTitles() const;

    void reload();
    QCoro::Task<> openFilter();
    QCoro::Task<> addGoods();
    QCoro::Task<> openCard(MosraRowPtr row);
    // Names the default warehouse in the stock column's title once it is known.
    QCoro::Task<> titleStockColumn();
    QCoro::Task<> editGoods(MosraRowPtr row);
    QCoro::Task<> copyGoods(MosraRowPtr row);
    QCoro::Task<> deleteOne(MosraRowPtr row);
    QCoro::Task<> batchEdit();
    QCoro::Task<> batchDelete();
    QCoro::Task<> batchOffShelves();
    QCoro::Task<> batchOnShelves();
    void printLabel(MosraRowPtr row);
    void openStock(MosraRowPtr row);
    void openPriceTrack(MosraRowPtr row);
    void clearSelection();
    void onRowChecked(const MosraGridOnRowCheckedEvent &event);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    QList<QWidget *> rowMenu(const MosraRowPtr &row);
    void insertFirst(const GoodsListData &goods);
    void refreshRow(const GoodsListData &goods, const MosraRowPtr &row);
    // The grid row of a goods; none when it shows none.
    MosraRowPtr rowOfGoods(int goodsId) const;
    QList<MosraRowPtr> checkedRows() const;
    void uncheckAll();
    // The selected loaded goods' rows take the shelves state of their records.
    void showShelves(bool blankOff);

    int mallMode_;
    GoodsListModel goodsModel_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    QList<BatchItem> batchItems_;
    FormGrid *grid_ = nullptr;
    GoodsListClassPanel *panel_ = nullptr;
    MouseResizeWidget *handle_ = nullptr;
    SearchEditor *search_ = nullptr;
    ExButton *filter_ = nullptr;
    AddBaseButton *add_ = nullptr;
};

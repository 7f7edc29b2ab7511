#pragma once

#include <QHash>

#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"

#include <QElapsedTimer>
#include <array>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class LinkedScrollController;
class LinkedScrollPosition;
class MosraCellEditor;
class MosraColumnFilterEditor;
class MosraGridParts;
class MosraScrollbar;
class QLineEdit;

// What a grid is made with. Those handed to the state manager are taken
// once; later only the configuration, the empty view and the label change.
struct MosraGridArgs {
    QList<MosraColumnPtr> columns{};
    QList<MosraRowPtr> rows{};
    QList<MosraColumnGroupPtr> columnGroups{};
    std::function<void(const MosraGridOnLoadedEvent &)> onLoaded{};
    std::function<void(const MosraGridOnChangedEvent &)> onChanged{};
    std::function<void(const MosraGridOnSelectedEvent &)> onSelected{};
    std::function<void(const MosraGridOnRowCheckedEvent &)> onRowChecked{};
    std::function<void(const MosraGridOnRowDoubleTapEvent &)> onRowDoubleTap{};
    std::function<void(const MosraGridOnRowSecondaryTapEvent &)> onRowSecondaryTap{};
    std::function<QWidget *(MosraGridStateManager &)> createHeader{};
    std::optional<MosraGridConfiguration> configuration{};
    MosraGridMode mode = MosraGridMode::normal;
    std::function<bool(const MosraKeyManagerEvent &)> onKeyPressed{};
    std::function<void()> onAddRow{};
    std::function<void(const MosraGridOnCellSubmittedEvent &)> onCellSubmitted{};
    std::function<void(const MosraGridOnCellTapEvent &)> onCellTap{};
    std::function<void(const MosraGridOnFocusedCellEvent &)> onFocusedCell{};
    QWidget *emptyView = nullptr;
    std::optional<QString> sumLabel{};
};

// The children of the grid's layout, in painting order where they overlap.
enum class MosraStackName {
    header,
    headerDivider,
    leftFrozenColumns,
    leftFrozenRows,
    leftFrozenDivider,
    bodyColumns,
    bodyRows,
    rightFrozenColumns,
    rightFrozenRows,
    rightFrozenDivider,
    columnRowDivider,
    footer,
    footerDivider,
    sumTotalText,
};

// The data grid on screen. One widget paints every part (frozen parts,
// body, title bands, filter row, footer, scrollbar) and only what is in
// view: rows by arithmetic, columns by binary search on their start
// positions. Its only children are the editor of the current cell, the
// filter field being typed in, the caller's header and the empty view.
class MosraGrid : public QWidget {
    Q_OBJECT
public:
    explicit MosraGrid(MosraGridArgs args, QWidget *parent = nullptr);
    ~MosraGrid() override;

    MosraGridStateManager *stateManager() const { return sm_.get(); }

    // The parent's rebuild: a new configuration applies, the empty view and
    // the label are taken afresh.
    void setConfiguration(const MosraGridConfiguration &configuration);
    void setEmptyView(QWidget *view);
    void setSumLabel(const std::optional<QString> &label);

    // Where each part stands now (grid coordinates); empty when absent.
    QRectF partRect(MosraStackName name) const;
    bool hasPart(MosraStackName name) const { return !partRect(name).isEmpty(); }
    // The cell of a column position and row index on screen, when in view.
    std::optional<QRectF> cellRect(int columnIdx, int rowIdx) const;
    // The title of a visible column on screen (its whole header cell).
    std::optional<QRectF> titleRect(const MosraColumn &column) const;
    std::optional<QRectF> filterFieldRect(const MosraColumn &column) const;
    // The strip of the extra last row of the body and its "关闭复合筛选" button.
    std::optional<QRectF> closeFilterButtonRect() const;
    std::optional<QRectF> addRowButtonRect() const;
    std::optional<QRectF> checkAllBoxRect(const MosraColumn &column) const;
    std::optional<QRectF> sortMarkRect(const MosraColumn &column) const;
    // The funnel of a filtered column's title, which opens the composite filter.
    std::optional<QRectF> filterMarkRect(const MosraColumn &column) const;

    QWidget *cellEditor() const;
    QLineEdit *cellLineEdit() const;
    QLineEdit *filterEditor() const;
    QWidget *emptyView() const { return emptyView_; }
    QWidget *header() const { return header_; }
    MosraScrollbar *scrollbar() const { return scrollbar_; }

    // What a part shows, as tests and the footer read it.
    QString footerText(const MosraColumn &column) const;
    double footerTotal(const MosraColumn &column) const;
    QString sumLabelText() const;
    // The sums (by field) and the row count of the whole result, told by the
    // service while only some pages are loaded: the footer and the count show
    // them unless the grid's own filter narrows the rows. None: the rows' own.
    void setWholeResult(QHash<QString, double> sums, qint64 count);
    void clearWholeResult();
    // The extra last row's text ("加载中...", "  共N条数据") or "".
    QString lastRowText() const;
    // How many times each part asked to be repainted for a change.
    int changeRepaints(MosraStackName name) const;

    // Paints one part into a painter placed at the part's top-left.
    void paintPart(QPainter &p, MosraStackName name);
    // Runs the coalesced change notification now (what the event loop does).
    void flushChanges();
    // Runs a frame already asked for, without turning the event loop: a screen that
    // reads its footer may be closed by the events a turn would deliver.
    void runPendingFrames();

    // Image cells draw what this gives (nullptr: nothing yet); it is asked
    // only for cells being painted, so only visible rows load pictures.
    using ImageProvider = std::function<const QPixmap *(const QString &url, QSize size, std::function<void()> ready)>;
    void setImageProvider(ImageProvider provider) { imageProvider_ = std::move(provider); }
    static QString imageCellUrl(const QVariant &value);
    // For tests: every cell text drawn as plain text, cut by the font
    // metrics, each on its own (what the kept glyphs and batches must match).
    static void drawTextsPlainForTest(bool plain);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool focusNextPrevChild(bool) override { return false; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class MosraGridParts;
    friend class MosraCellEditor;
    friend class MosraColumnFilterEditor;
    class GridFocusNode;
    class FilterFocusNode;
    struct Press;

    void scheduleFrame();
    void runFrame();
    void syncState();
    void performLayout();
    void applyScrollExtents();
    void placeChildren();
    void syncEditor();
    void syncFilterFocusNodes();
    void focusFilterField(const MosraColumnPtr &column);
    void closeFilterEditor(bool refocusGrid);
    void onScrolled(Qt::Orientation axis);
    void postCellGesture(MosraGridGestureType type, int rowIdx, const MosraColumnPtr &column, QPointF global);
    void handleRowsPress(QMouseEvent *e, MosraStackName part);
    void handleTitlePress(QMouseEvent *e, MosraStackName part);
    void finishColumnDrag(const QPointF &pos);
    void repaintPart(MosraStackName name);
    // The footer follows an edit of its own editor.
    void refreshTotals(const MosraColumn *column, const QVariant &oldValue, const QVariant &newValue);
    void updateImagePreview(const QPointF &pos);

    std::unique_ptr<MosraGridStateManager> sm_;
    std::unique_ptr<GridFocusNode> focusNode_;
    std::shared_ptr<MosraGridScrollController> scroll_;
    MosraGridKeyManager *keyManager_ = nullptr;
    MosraGridEventManager *eventManager_ = nullptr;
    std::unique_ptr<MosraGridParts> parts_;
    MosraScrollbar *scrollbar_ = nullptr;

    // one controller per scrolling part, as their views would take them
    LinkedScrollController *bodyRowsV_ = nullptr, *bodyRowsH_ = nullptr, *leftRowsV_ = nullptr,
                           *rightRowsV_ = nullptr, *bodyColumnsH_ = nullptr, *footerH_ = nullptr;

    std::function<void(const MosraGridOnLoadedEvent &)> onLoaded_;
    QPointer<QWidget> emptyView_;
    QPointer<QWidget> header_;
    std::optional<QString> sumLabel_;
    std::optional<std::pair<QHash<QString, double>, qint64>> whole_;
    ImageProvider imageProvider_;
    MosraCell *previewCell_ = nullptr; // the picture cell whose preview is shown
    QSet<QString> waitingImages_; // pictures painted as placeholders until they arrive

    bool frameScheduled_ = false;
    bool laidOut_ = false;
    bool firstFrameDone_ = false;
    QList<std::function<void()>> postFrame_;

    QWidget *editor_ = nullptr; // a MosraCellEditor, or a MosraPopupCell for select, date and time cells
    MosraColumnFilterEditor *filterEditor_ = nullptr;
    std::map<quint64, std::unique_ptr<FilterFocusNode>> filterNodes_;

    std::unique_ptr<Press> press_;
    QTimer longPress_;
    std::optional<qint64> lastPressMs_;
    quint64 lastPressTag_ = 0;
    QElapsedTimer clock_;
    QMetaObject::Connection eventListener_;
    std::array<int, 14> repaints_{};
};

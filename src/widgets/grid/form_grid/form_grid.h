#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"

#include <QWidget>

class MosraGrid;
struct MosraKeyManagerEvent;

enum class ActionColumn { number, modify, del, top, check };
QString actionColumnText(ActionColumn action);

struct FormGridArgs {
    FormGridColumns columns{};
    QList<MosraColumnGroupPtr> columnGroups{};
    MosraGridMode mode = MosraGridMode::select;
    FormGridController *controller = nullptr;
    FormGridLoader loadData{};
    FormGridReplyLoader loadReply{}; // a long list's pages as replies; in place of loadData
    int pageSize = 50; // 0: one load, no paging
    QList<ActionColumn> actions{};
    bool showSum = false;
    QWidget *emptyView = nullptr;
    QString saveConfigKey{};
    bool isBillGrid = false;
    FormGridRowMenuBuilder rowMenuBuilder{};
    std::optional<QString> sumLabel{};
    QWidget *overlay = nullptr;
    std::function<void(const MosraGridOnLoadedEvent &)> onLoaded{};
    std::function<void(const MosraGridOnChangedEvent &)> onChanged{};
    std::function<void(const MosraGridOnRowCheckedEvent &)> onRowChecked{};
    std::function<void()> onAddRow{};
    std::function<bool(const MosraKeyManagerEvent &)> onKeyPressed{};
    std::function<void(const MosraGridOnCellSubmittedEvent &)> onCellSubmitted{};
    std::function<void(const MosraGridOnFocusedCellEvent &)> onFocusedCell{};
    std::function<void(const MosraGridOnCellTapEvent &)> onCellTap{};
    std::function<void(const MosraRowPtr &, int rowIdx, const MosraColumnPtr &)> onRowDoubleTap{};
    std::function<void(const MosraRowPtr &, int rowIdx)> onModify{};
    std::function<void(const MosraRowPtr &)> onDelete{};
    std::function<void()> onRefresh{};
    std::function<void()> onRefreshed{};
};

// The grid of every desktop list, report and bill form: a MosraGrid with
// action columns in front, paged loading through its controller, the
// right-click menu and the saved column layout.
class FormGrid : public QWidget {
    Q_OBJECT
public:
    explicit FormGrid(FormGridArgs args, QWidget *parent = nullptr);
    ~FormGrid() override;

    // The form rebuilt: a new mode reaches the grid, the configuration is rebuilt.
    void updateArgs(FormGridArgs args);

    MosraGrid *grid() const { return grid_; }
    FormGridController *controller() const { return args_.controller; }
    bool isLoaded() const { return loaded_; }

    // Inserts the requested action columns once into the shared list.
    static void insertActionColumns(QList<MosraColumnPtr> &columns, const QList<ActionColumn> &actions);
    static MosraGridConfiguration configuration(bool showSum);
    // Widens the columns whose heading the grid would cut: the title with the
    // grid's title padding and the mark it keeps room for at the end.
    static void fitTitles(const QList<MosraColumnPtr> &columns, const QFont &base);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> onGridLoaded(MosraGridOnLoadedEvent event);
    void handleCellTap(const MosraGridOnCellTapEvent &event);
    void handleDoubleTap(const MosraGridOnRowDoubleTapEvent &event);
    void onScroll();

    FormGridArgs args_;
    MosraGrid *grid_ = nullptr;
    MosraGridStateManager *sm_ = nullptr;
    QMetaObject::Connection scrollListener_;
    bool loaded_ = false;
};

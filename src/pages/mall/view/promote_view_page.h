#pragma once

#include "entity/mall/mall_home_entity.h"
#include "entity/mall/mall_limit_entity.h"
#include "entity/mall/mall_reach_entity.h"
#include "entity/mall/mall_special_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class QVBoxLayout;
class ScopeIntEditor;
class SuperRichText;

// What differs between the three scheme block editors.
struct PromoteViewTable {
    QString screen;   // the object name
    QString title;
    QString tileText; // while no scheme is linked
    QString savePath; // "mall/special/widget_info"
    // Page 1 of 100 of the kind's schemes as maps; empty when the call failed.
    std::function<QCoro::Task<QList<nlohmann::ordered_json>>()> loadSchemes;
    bool showsStatus = false;    // "(已停用)", grey, the active bold
    bool oneCard = false;        // tile and steppers on one card, "效果预览" over the preview
    QString addEditor;           // the phone layout's new scheme behind "+ 增加"
    bool addClosesSheet = true;
};

// The block editor of a promotion scheme: which scheme the home-page block
// shows (chosen from the kind's first 100), and its goods grid of columns ×
// rows, with the block's preview. Closes with true after a save.
class PromoteViewPage : public InfoPageState {
    Q_OBJECT
public:
    PromoteViewPage(PromoteViewTable table, nlohmann::ordered_json settings, std::optional<MallHomeData> block,
                    QWidget *parent = nullptr);

    const PromoteViewTable &table() const { return table_; }
    // The settings record as a map: "id", "name", "begin_date", "end_date" follow the pick.
    const nlohmann::ordered_json &settingsMap() const { return settings_; }
    const MallHomeData &homeData() const { return homeData_; }
    const QList<nlohmann::ordered_json> &schemes() const { return schemes_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }

    QWidget *tile() const { return tile_; }
    SuperRichText *tileText() const { return tileText_; }
    ScopeIntEditor *colsEditor() const { return cols_; }
    ScopeIntEditor *rowsEditor() const { return rows_; }
    QWidget *preview() const { return preview_; }
    QWidget *saveButton() const { return save_; }

    // The text of a scheme's row in the sheet (markers included).
    QString rowText(const nlohmann::ordered_json &scheme) const;

    QCoro::Task<> pickScheme();
    QCoro::Task<> save();

protected:
    QString title() override { return table_.title; }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();
    void fillPreview();
    void take(const nlohmann::ordered_json &scheme);
    QCoro::Task<> addScheme();
    QWidget *sheetRow(int index) const;

    PromoteViewTable table_;
    nlohmann::ordered_json settings_;
    std::optional<int> pickedStatus_; // the switch of the scheme picked here: what the preview shows
    std::optional<MallHomeData> block_;
    MallHomeData homeData_;
    QList<nlohmann::ordered_json> schemes_;
    bool loading_ = false;
    bool saving_ = false;
    QWidget *tile_ = nullptr;
    SuperRichText *tileText_ = nullptr;
    ScopeIntEditor *cols_ = nullptr;
    ScopeIntEditor *rows_ = nullptr;
    QWidget *preview_ = nullptr;
    QVBoxLayout *previewBox_ = nullptr;
    QWidget *save_ = nullptr;
};

// "限时折扣": a limited-time discount block (type 10).
class LimitViewPage : public PromoteViewPage {
    Q_OBJECT
public:
    LimitViewPage(const MallLimitEntity &settings, std::optional<MallHomeData> block, QWidget *parent = nullptr);
    MallLimitEntity settings() const;
};

// "满额促销": a full-reduction block (type 11).
class ReachViewPage : public PromoteViewPage {
    Q_OBJECT
public:
    ReachViewPage(const MallReachEntity &settings, std::optional<MallHomeData> block, QWidget *parent = nullptr);
    MallReachEntity settings() const;
};

// "特价促销": a special-price block (type 9).
class SpecialViewPage : public PromoteViewPage {
    Q_OBJECT
public:
    SpecialViewPage(const MallSpecialEntity &settings, std::optional<MallHomeData> block, QWidget *parent = nullptr);
    MallSpecialEntity settings() const;
};

#pragma once

#include "entity/base/unit_entity.h"
#include "util/pub_class.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QPointer>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class TextController;
class TextEditor;
class ExIconButton;
class QGridLayout;
class QVBoxLayout;

// The editor of one unit: its base unit's name, its type and the specs the type
// calls for (an auxiliary unit, specs, or packages with their rates). Closes
// with the saved unit.
class UnitInfoPage : public InfoPageState {
    Q_OBJECT
public:
    UnitInfoPage(InfoAction action, std::optional<UnitData> unit = std::nullopt, QWidget *parent = nullptr);

    // Opens the editor in a floating window; the saved unit, none when closed without.
    static QCoro::Task<std::optional<UnitData>> open(InfoAction action, std::optional<UnitData> unit);

    struct SpecRow {
        std::optional<int> id;
        TextController *name = nullptr;
    };
    struct PackRow {
        std::optional<int> id;
        TextController *name = nullptr;
        TextController *qty = nullptr;
    };

    const UnitData &unit() const { return unit_; }
    int unitType() const { return unit_.unitType.value_or(0); }
    TextController *baseName() const { return baseName_; }
    TextController *auxName() const { return auxName_; }
    const QList<SpecRow> &specRows() const { return specRows_; }
    const QList<PackRow> &packRows() const { return packRows_; }
    void setUnitType(int type);
    void appendSpecRow();
    void appendPackRow();
    void removeSpecRow(int index);
    // The id the base spec is saved under: the unit's default spec when it names one.
    int baseSpecId() const;
    // The spec entries the save sends, or the toast that stops it.
    std::optional<nlohmann::ordered_json> specEntries();
    QCoro::Task<bool> save();

    static QString typeHelp(int type);
    static constexpr int kFieldMax = 20;

protected:
    QCoro::Task<> loadData() override;
    QString title() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;

private:
    QWidget *getExpandList();
    QWidget *buildGridList();
    QWidget *buildPackList();
    QWidget *typeChoices();
    // The areas that follow the type and the rows, built again.
    void redraw();

    InfoAction action_;
    UnitData unit_;
    std::optional<int> baseUnitId_;
    std::optional<int> auxSpecId_;
    TextController *baseName_;
    TextController *auxName_;
    QList<SpecRow> specRows_;
    QList<PackRow> packRows_;
    QPointer<QVBoxLayout> bodyLayout_;
    QPointer<QWidget> types_;
    QPointer<QWidget> help_;
    QPointer<QWidget> area_;
    bool saving_ = false;
};

#pragma once

#include "entity/base/module_entity.h"
#include "entity/base/role_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

// "请勾选能使用的模块": the firm's modules by type, each type with a select-all
// box, and roles that fill the choice at once. Closes with the chosen modules
// when its check button is pressed.
class OwnerModulePage : public InfoPageState {
    Q_OBJECT
public:
    struct Group {
        QString name;
        bool set = false; // the last select-all of this page, not the modules' state
    };

    explicit OwnerModulePage(QList<ModuleData> chosen, QWidget *parent = nullptr);

    // Shows the page; the chosen modules, none when left without the check button.
    static QCoro::Task<std::optional<QList<ModuleData>>> open(QList<ModuleData> chosen);

    const QList<RoleData> &roles() const { return roles_; }
    int roleIndex() const { return roleIndex_; }
    const QList<ModuleData> &chosen() const { return chosen_; }
    const QList<Group> &groups() const { return groups_; }
    bool isChosen(int moduleId) const;
    bool loaded() const { return loaded_; }

    void applyRole(int index);
    void setGroup(int index, bool on);
    void toggle(const ModuleData &module);

protected:
    QString title() override { return QStringLiteral("请勾选能使用的模块"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    void redraw();
    QWidget *groupBlock(int index);

    QList<RoleData> roles_;
    int roleIndex_ = 0;
    std::optional<RoleData> lastRole_;
    QList<ModuleData> chosen_;
    QList<Group> groups_;
    bool loaded_ = false;
    QPointer<QVBoxLayout> rows_;
};

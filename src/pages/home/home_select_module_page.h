#pragma once

#include "entity/base/module_entity.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QScrollArea;
class QVariantAnimation;

// Chooses and orders the user's often-used modules (at most 15); √ stores the
// choice and closes with true.
class HomeSelectModulePage : public QWidget {
    Q_OBJECT
public:
    explicit HomeSelectModulePage(QList<ModuleData> oftenList, QWidget *parent = nullptr);
    ~HomeSelectModulePage() override;

    struct Group {
        QString typeName;
        QList<ModuleData> list;
    };
    const QList<ModuleData> &selection() const { return selection_; }
    const QList<Group> &groups() const { return groups_; }
    // Modules on their way into the selection.
    int inFlight() const { return int(queue_.size()); }

    // A tap on a module of the groups: it flies into the strip.
    void addModule(const ModuleData &module, QWidget *from = nullptr);
    // A tap on a module of the strip: gone at once, out of the selection 100 ms later.
    void removeModule(int moduleId);
    QCoro::Task<> saveOftenModule();

    // The buttons: of the strip (by module id) and of the groups.
    QList<ExIconButton *> stripButtons() const;
    ExIconButton *groupButton(int moduleId) const;
    ExIconButton *saveButton() const { return save_; }
    ExIconButton *closeButton() const { return close_; }

    static constexpr int kMax = 15;
    static constexpr const char *kTooMany =
        "这么多功能都要常用？最多选择15个常用哦？点击顶部图标取消后再添加嘛。";

private:
    void groupedModuleList();
    void showStrip();
    void showGroups();
    void landed();

    QList<ModuleData> selection_;
    QList<ModuleData> candidates_;
    QList<Group> groups_;
    std::optional<int> removing_;
    QList<ModuleData> queue_;
    QVariantAnimation *controller_ = nullptr;
    QPointer<QWidget> flying_;

    QWidget *strip_ = nullptr;
    QScrollArea *stripScroll_ = nullptr;
    QWidget *groupBody_ = nullptr;
    ExIconButton *save_ = nullptr;
    ExIconButton *close_ = nullptr;
};

#pragma once

#include "entity/base/attr_package_entity.h"
#include "entity/base/block_entity.h"
#include "entity/base/label_group_entity.h"
#include "entity/base/module_entity.h"
#include "entity/base/owner_entity.h"
#include "entity/base/shop_list_entity.h"
#include "entity/base/whse_entity.h"
#include "model/owner_model.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class TextController;

// "员工详情": adds a staff member or edits one: name, shop, login account,
// administrator switch and, for an operator who is no administrator, the
// modules, home blocks, data scopes and four rights. Closes with true once saved.
class OwnerInfoPage : public InfoPageState {
    Q_OBJECT
public:
    // One data scope: every entry loaded, the chosen ones (empty: all), and
    // the record's ids that the loaded list lacks, which are sent back as they came.
    template <class T>
    struct Scope {
        QList<T> all;
        QList<T> chosen;
        QList<int> kept;
    };
    enum class ScopeKind { attr, label, whse, shop };

    explicit OwnerInfoPage(std::optional<OwnerData> data = std::nullopt, QWidget *parent = nullptr);

    // Shows the page; true once the record was saved.
    static QCoro::Task<bool> open(std::optional<OwnerData> data);

    static QList<BlockData> defaultBlocks();

    TextController *nameCtrl() const { return name_; }
    TextController *codeCtrl() const { return code_; }
    bool login() const { return login_; }
    bool admin() const { return admin_; }
    void setLogin(bool on);
    void setAdmin(bool on);
    bool loaded() const { return loaded_; }
    const QList<ShopListData> &shops() const { return shops_; }
    int shopIndex() const { return shopIndex_; }
    void chooseShop(int index);
    const QList<ModuleData> &modules() const { return modules_; }
    const QList<BlockData> &blocks() const { return blocks_; }
    const Scope<AttrPackageDataAttrList> &attrScope() const { return attrs_; }
    const Scope<LabelGroupDataLabelList> &labelScope() const { return labels_; }
    const Scope<WhseData> &whseScope() const { return whses_; }
    const Scope<ShopListData> &shopScope() const { return shopScope_; }
    // The four rights in the order of their tiles: cost, sale price, bill, others' bills.
    bool right(int index) const { return rights_[index]; }

    // The views a user reads and presses, by their band or tile title; none while not shown.
    QWidget *view(const QString &name) const;

    QCoro::Task<> pickModules();
    QCoro::Task<> pickBlocks();
    QCoro::Task<> pickScope(ScopeKind kind);
    QCoro::Task<> pickShop();
    // The request a save would send now.
    SaveUserArgs request() const;
    QCoro::Task<bool> save();

protected:
    QString title() override { return QStringLiteral("员工详情"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;

private:
    void redraw();
    // Chooses one data scope in its sheet.
    template <class T>
    QCoro::Task<> pickIn(Scope<T> OwnerInfoPage::*member);
    void buildCard();
    void buildRights();
    QWidget *choiceTile(const QString &band, const QStringList &names, const QString &empty, bool warn,
                        std::function<void()> onTap);
    void checkAccount(const QString &text);
    std::optional<int> chosenShopId() const;
    // Why a save cannot keep the member's scopes as they are, or empty.
    QString scopeFault() const;

    std::optional<OwnerData> data_;
    TextController *name_;
    TextController *code_;
    QString tel_;
    bool login_ = false;
    bool admin_ = false;
    bool rights_[4] = {true, true, true, true};
    QList<ModuleData> modules_;
    QList<int> keptModules_;
    QList<ShopListData> shops_;
    int shopIndex_ = 0;
    QList<BlockData> blocks_;
    QList<int> keptBlocks_;
    Scope<AttrPackageDataAttrList> attrs_;
    Scope<LabelGroupDataLabelList> labels_;
    Scope<WhseData> whses_;
    Scope<ShopListData> shopScope_;
    bool loaded_ = false;
    bool saving_ = false;
    bool focusAccount_ = false;
    QPointer<QVBoxLayout> rows_;
    QPointer<QWidget> nameInput_;
    QPointer<QWidget> codeInput_;
};

/*
 * Adds or edits one warehouse. open() puts the page up and waits; the header's check button
 * reaches save() through onSaveInfo(), and a stored record closes the page with that value, which
 * open() hands back to its caller. An id taken in the constructor marks an edit, none a new
 * record.
 */
#include "pages/base/warehouse/warehouse_info_page.h"

#include "model/warehouse_model.h"
#include "pages/base/owner/owner_page_parts.h"

#include <QPointer>

WarehouseInfoPage::WarehouseInfoPage(std::optional<WhseData> data, QWidget *parent)
    : InfoPageState(parent), nameCtrl_(new TextController(QString(), this)), telCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("WarehouseInfoPage"));
    if (data) {
        id_ = data->id;
        nameCtrl_->setText(data->name.value_or(QString()));
        telCtrl_->setText(data->tel.value_or(QString()));
        status_ = data->status == 1;
    }
}

QCoro::Task<std::optional<WhseData>> WarehouseInfoPage::open(std::optional<WhseData> data) {
    auto showing = Routes::inst().to(new WarehouseInfoPage(std::move(data)));
    const std::any result = co_await showing;
    // Leaving without saving gives no WhseData, so the pointer form of the cast yields null
    // instead of throwing.
    if (const auto *saved = std::any_cast<WhseData>(&result))
        co_return *saved;
    co_return std::nullopt;
}

QList<QWidget *> WarehouseInfoPage::buildHeaderActions() {
    return {master_pages::checkAction([this] { onSaveInfo(); })};
}

QWidget *WarehouseInfoPage::buildBody() {
    const auto info = master_pages::basicInfoBody(nameCtrl_, telCtrl_, status_, [this](bool on) { status_ = on; });
    nameInput_ = info.nameInput;
    statusBar_ = info.status;
    if (!id_)
        master_pages::focusSoon(nameInput_);
    return info.body;
}

void WarehouseInfoPage::onSaveInfo() { save(); }

QCoro::Task<> WarehouseInfoPage::save() {
    if (saving_)
        co_return;
    // The page can be destroyed while the request runs; the guard stops the code after the wait
    // from touching its members.
    QPointer<WarehouseInfoPage> self(this);
    saving_ = true;
    auto saving = WarehouseModel::saveWhseInfo(id_, nameCtrl_->text(), status_, telCtrl_->text());
    const std::optional<WhseData> saved = co_await saving;
    if (!self)
        co_return;
    saving_ = false;
    if (saved)
        master_pages::closePage(this, *saved);
}

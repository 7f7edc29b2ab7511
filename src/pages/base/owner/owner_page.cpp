/*
 * Creates a staff record from a name, a telephone and a status and returns it through open. The
 * input fields write into the two controllers and the switch into status_; save sends these, and a
 * created record closes the page as its result.
 */
#include "pages/base/owner/owner_page.h"

#include "model/owner_model.h"
#include "pages/base/owner/owner_page_parts.h"

#include <QPointer>

OwnerPage::OwnerPage(QWidget *parent)
    : InfoPageState(parent), name_(new TextController(QString(), this)), tel_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("OwnerPage"));
}

QCoro::Task<std::optional<OwnerData>> OwnerPage::open() {
    auto showing = Routes::inst().to(new OwnerPage());
    const std::any result = co_await showing;
    if (const auto *made = std::any_cast<OwnerData>(&result))
        co_return *made;
    co_return std::nullopt;
}

QList<QWidget *> OwnerPage::buildHeaderActions() { return {master_pages::checkAction([this] { onSaveInfo(); })}; }

QWidget *OwnerPage::buildBody() {
    const auto info = master_pages::basicInfoBody(name_, tel_, status_, [this](bool on) { setStatus(on); });
    nameInput_ = info.nameInput;
    statusBar_ = info.status;
    master_pages::focusSoon(nameInput_);
    return info.body;
}

void OwnerPage::setStatus(bool on) {
    status_ = on;
    // A switch the user has just moved already holds the value, so it is not set a second time.
    if (statusBar_ && statusBar_->value() != on)
        statusBar_->setValue(on);
}

void OwnerPage::onSaveInfo() { save(); }

QCoro::Task<> OwnerPage::save() {
    if (saving_)
        co_return;
    QPointer<OwnerPage> self(this);
    saving_ = true;
    auto saving = OwnerModel::saveOwnerInfo(name_->text(), {.tel = tel_->text(), .status = status_});
    const std::optional<OwnerData> made = co_await saving;
    if (!self)
        co_return;
    // Cleared before the result is looked at, so a failed save leaves the page open for another
    // try.
    saving_ = false;
    if (made)
        master_pages::closePage(this, *made);
}

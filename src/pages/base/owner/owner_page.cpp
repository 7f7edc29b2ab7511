#include "pages/base/owner/owner_page.h"

#include "model/owner_model.h"
#include "pages/base/owner/owner_page_parts.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/item_editor.h"
#include "widgets/layout/flex_list.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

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
    namespace mp = master_pages;
    auto *body = new QWidget;
    mp::paintGround(body);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(mp::band(QStringLiteral("基本信息")));
    auto *name = new ItemEditor({.title = mp::rowTitle(QStringLiteral("名称")), .controller = name_});
    name->setObjectName(QStringLiteral("row:名称"));
    nameInput_ = name->editor()->input();
    auto *tel = new ItemEditor({.title = mp::rowTitle(QStringLiteral("联系电话")), .controller = tel_});
    tel->setObjectName(QStringLiteral("row:联系电话"));
    statusBar_ = new StatusBar({.title = mp::rowTitle(QStringLiteral("状态")),
                                .texts = QStringList{QStringLiteral("停用"), QStringLiteral("启用")},
                                .value = status_,
                                .onChanged = [this](bool on) { setStatus(on); }});
    const QColor line = ThemeColor::dividerLine();
    col->addWidget(new CardContainer({name, lineBox(Qt::Horizontal, line), tel, lineBox(Qt::Horizontal, line), statusBar_},
                                     {.padding = Insets::symmetric(0, 4)}));
    col->addStretch(1);
    QTimer::singleShot(0, nameInput_, [input = QPointer<QWidget>(nameInput_)] {
        if (input)
            input->setFocus();
    });
    return body;
}

void OwnerPage::setStatus(bool on) {
    status_ = on;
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
    saving_ = false;
    if (made)
        master_pages::closePage(this, *made);
}

#include "pages/base/warehouse/warehouse_info_page.h"

#include "model/warehouse_model.h"
#include "pages/base/owner/owner_page_parts.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/item_editor.h"
#include "widgets/layout/flex_list.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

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
    if (const auto *saved = std::any_cast<WhseData>(&result))
        co_return *saved;
    co_return std::nullopt;
}

QList<QWidget *> WarehouseInfoPage::buildHeaderActions() {
    return {master_pages::checkAction([this] { onSaveInfo(); })};
}

QWidget *WarehouseInfoPage::buildBody() {
    namespace mp = master_pages;
    auto *body = new QWidget;
    mp::paintGround(body);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(mp::band(QStringLiteral("基本信息")));
    auto *name = new ItemEditor({.title = mp::rowTitle(QStringLiteral("名称")), .controller = nameCtrl_});
    name->setObjectName(QStringLiteral("row:名称"));
    nameInput_ = name->editor()->input();
    auto *tel = new ItemEditor({.title = mp::rowTitle(QStringLiteral("联系电话")), .controller = telCtrl_});
    tel->setObjectName(QStringLiteral("row:联系电话"));
    statusBar_ = new StatusBar({.title = mp::rowTitle(QStringLiteral("状态")),
                                .texts = QStringList{QStringLiteral("停用"), QStringLiteral("启用")},
                                .value = status_,
                                .onChanged = [this](bool on) { status_ = on; },
                                .padding = Insets::symmetric(10, 0)});
    col->addWidget(new mp::CardBox({name, mp::divider(), tel, mp::divider(), statusBar_}));
    col->addStretch(1);
    if (!id_)
        QTimer::singleShot(0, nameInput_, [input = QPointer<QWidget>(nameInput_)] {
            if (input)
                input->setFocus();
        });
    return body;
}

void WarehouseInfoPage::onSaveInfo() { save(); }

QCoro::Task<> WarehouseInfoPage::save() {
    if (saving_)
        co_return;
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

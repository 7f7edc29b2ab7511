/*
 * Lets a new firm be registered and signed in, with its trade picked from a grid of tags.
 * TradeGrid draws Firm::tradeList and keeps the chosen index; a tap selects, rebuilds the tags and
 * emits chosen(), which RegisterForm answers with a feature line. RegisterForm::rebuild() sets
 * what is visible from verified_ and the feature text, so it runs after either changes.
 * enterSystem() checks the input, looks up the zone and hands over to registerFirm(). The trade
 * list is shared by the program and may arrive after the form is built.
 */
#include "forms/login/register_form.h"

#include "forms/home/main_form.h"
#include "forms/home/select_trade_form.h"
#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

using namespace login_parts;

// ---- TradeGrid ----

TradeGrid::TradeGrid(Look look, QWidget *parent) : QWidget(parent), look_(std::move(look)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and the rows would not get the
    // height that the width calls for.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

// The index starts at 0 even when no trades are loaded, so the range test is what yields "none"
// for an empty list. A trade without an id counts as 0, which is still a choice.
std::optional<qint64> TradeGrid::selectedTradeId() const {
    if (selected_ < 0 || selected_ >= Firm::tradeList.size())
        return std::nullopt;
    return Firm::tradeList[selected_].id.value_or(0);
}

void TradeGrid::rebuild() {
    // A tag may be the one whose press rebuilds: it goes once the press is over.
    for (auto *t : tags_) {
        // Hidden at once, because deleteLater() leaves the old tag alive until control is back in
        // the event loop and it would show among the new ones.
        t->hide();
        t->deleteLater();
    }
    tags_.clear();
    for (int i = 0; i < Firm::tradeList.size(); ++i) {
        const bool on = i == selected_;
        const TextStyle style{.fontSize = look_.fontSize,
                              .fontWeight = on ? 700 : 400,
                              .color = on ? look_.chosenText() : look_.text()};
        ExIconButtonArgs args;
        args.text = new SuperRichText({}, Firm::tradeList[i].name.value_or(QString()),
                                      {.style = style, .textAlign = Qt::AlignCenter, .softWrap = false});
        args.onPressed = [this, i] {
            // Selecting comes before the signal, so a slot on chosen() already reads the new
            // index. The button running this handler is replaced by select() and lives on until
            // its deferred deletion.
            select(i);
            Q_EMIT chosen(i);
        };
        args.padding = Insets::all(0);
        args.backgroundColor = on ? look_.chosenFill() : look_.fill();
        args.outlineColor = on ? look_.chosenFrame() : look_.frame();
        args.borderRadius = Radii::all(5);
        auto *tag = new ExIconButton(args, this);
        tag->setObjectName(on ? QStringLiteral("tradeSelected") : QStringLiteral("trade"));
        tags_.append(tag);
        // A child added to a parent that is already on screen stays hidden until it is shown
        // explicitly.
        tag->show();
    }
    place();
    // Another number of trades can mean another number of rows, so the parent layout has to ask
    // for the height again.
    updateGeometry();
}

// An index outside the list is ignored and the old choice stays. A call from code does not emit
// chosen(); a tap does.
void TradeGrid::select(int index) {
    if (index < 0 || index >= Firm::tradeList.size())
        return;
    selected_ = index;
    rebuild();
}

// Takes the gaps off the width and shares the rest among the columns. With 6 columns, spacing 15
// and ratio 2.98, a width of 675 leaves 600, so a tag is 100 wide and 34 high (33.56 rounded). The
// minimum of 1 keeps a very narrow grid from getting negative sizes.
QSize TradeGrid::tagSize(int width) const {
    const int w = std::max(1, (width - (look_.columns - 1) * look_.spacing) / look_.columns);
    return {w, int(std::lround(w / look_.ratio))};
}

// Rounds the row count up: 13 tags in 6 columns give (13 + 5) / 6 = 3 rows, and at width 675 a
// height of 3 * 34 + 2 * 15 = 132. No tags give 0 rows, and the early 0 avoids a negative gap.
int TradeGrid::heightForWidth(int width) const {
    const int rows = int((tags_.size() + look_.columns - 1) / look_.columns);
    return rows == 0 ? 0 : rows * tagSize(width).height() + (rows - 1) * look_.spacing;
}

// With no width yet it assumes 100 pixels a column, 600 for six.
QSize TradeGrid::sizeHint() const {
    const int w = width() > 0 ? width() : look_.columns * 100;
    return {w, heightForWidth(w)};
}

void TradeGrid::place() {
    const QSize s = tagSize(width());
    // Tags fill row by row: at width 675, index 7 is column 1 of row 1 and lands at x = 115, y =
    // 49.
    for (int i = 0; i < tags_.size(); ++i)
        tags_[i]->setGeometry((i % look_.columns) * (s.width() + look_.spacing),
                              (i / look_.columns) * (s.height() + look_.spacing), s.width(), s.height());
}

void TradeGrid::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    place();
}

// ---- RegisterForm ----

RegisterForm::RegisterForm(QString account, bool phone, QWidget *parent)
    : CodePasswordForm(std::move(account), QStringLiteral("register"), parent), phone_(phone),
      nameCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("RegisterForm"));
    setFixedHeight(520);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(40, 20, 20, 30);
    l->setSpacing(16);

    auto *head = new QHBoxLayout;
    head->addWidget(text(QStringLiteral("商户注册"), TST::headline()), 1);
    close_ = login_parts::closeButton(this);
    head->addWidget(close_, 0, Qt::AlignTop);
    l->addLayout(head);

    const QString told = QStringLiteral("已向您的") + (phone_ ? QStringLiteral("手机号") : QStringLiteral("邮箱"))
                         + QStringLiteral(" ┋") + account_ + QStringLiteral("┋ 发送了验证码，收到后请输入里面的4位验证码...");
    auto *sent = new SuperRichText({{QStringLiteral("┋"), {.fontSize = 14.2, .fontWeight = 700, .color = accent()}}}, told,
                                   {.style = TextStyle{.fontSize = 13, .color = ThemeColor::text()}});
    sent->setObjectName(QStringLiteral("codeSentText"));
    l->addWidget(sent);

    l->addWidget(labelled(QStringLiteral("验  证  码："), 80, buildCodeEditor()));

    passwordBlock_ = new QWidget;
    auto *pb = new QVBoxLayout(passwordBlock_);
    pb->setContentsMargins(0, 0, 0, 0);
    pb->setSpacing(16);
    name_ = new TextEditor({.width = 360, .controller = nameCtrl_, .borderColor = ThemeColor::outline(),
                            .hintText = QStringLiteral("请输入您的店铺名称或企业名称"), .style = TextStyle{.fontSize = 14.2}});
    name_->setObjectName(QStringLiteral("firmNameEditor"));
    pb->addWidget(labelled(QStringLiteral("商户名称："), 80, name_));
    password_ = new TextEditor({.width = 360, .controller = passwordCtrl_,
                                .onSubmitted = [this](const QString &) { enterSystem(); },
                                .textInputAction = TextInputAction::done,
                                .borderColor = ThemeColor::outline(),
                                .hintText = QStringLiteral("须包含字母和数字，至少6个字符"),
                                .style = TextStyle{.fontSize = 14.2}});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    pb->addWidget(labelled(QStringLiteral("登录密码："), 80, password_));

    // Look holds colours as functions, so each TradeGrid::rebuild() asks for them again instead of
    // keeping the values of the moment the form was made.
    trades_ = new TradeGrid({.columns = 6, .spacing = 15, .ratio = 2.98, .fontSize = 13,
                             .chosenFill = [] { return accentTint(); },
                             .chosenFrame = [] { return accent(); },
                             .chosenText = [] { return accent(); },
                             .fill = [] { return ThemeColor::card(); },
                             .frame = [] { return ThemeColor::outline(); },
                             .text = [] { return ThemeColor::text(); }});
    trades_->setObjectName(QStringLiteral("tradeGrid"));
    connect(trades_, &TradeGrid::chosen, this, &RegisterForm::showFeatures);
    // An empty account changes the caption to a trial trade; enterSystem() refuses to register
    // such an account.
    auto *tradeRow = labelled((account_.isEmpty() ? QStringLiteral("体验") : QStringLiteral("所属")) + QStringLiteral("行业："),
                              80, trades_);
    // The cast relies on labelled() using a QHBoxLayout with the caption as item 0. The caption
    // goes to the top because the grid beside it has several rows, and factor 1 gives the grid the
    // width that the row's end stretch would take.
    auto *rowLayout = static_cast<QHBoxLayout *>(tradeRow->layout());
    rowLayout->itemAt(0)->setAlignment(Qt::AlignTop);
    rowLayout->setStretchFactor(trades_, 1);
    pb->addWidget(tradeRow);
    feature_ = text(QString(), {.fontSize = 13, .color = KitColor::secondaryText()});
    feature_->setObjectName(QStringLiteral("featureLine"));
    // The empty caption keeps the 80-pixel column, so the feature line starts level with the grid
    // above.
    auto *featureRow = labelled(QString(), 80, feature_);
    static_cast<QHBoxLayout *>(featureRow->layout())->setStretchFactor(feature_, 1);
    pb->addWidget(featureRow);
    l->addWidget(passwordBlock_);
    // Takes up what is left of the fixed height, above all while the password block is hidden, so
    // the enter buttons stay at the bottom.
    l->addStretch(1);

    addEnterButtons(l, [this] { enterSystem(); });
    // Runs after the widgets are built: a load that finishes without waiting would call rebuild()
    // on them straight away.
    loadData();
    rebuild();
}

QString RegisterForm::wrongCodeText() const {
    return QStringLiteral("验证码不正确，请查看") + (phone_ ? QStringLiteral("手机短信") : QStringLiteral("邮箱验证码"));
}

void RegisterForm::afterExpired() { ModalRoute::closeOwn(this); }

void RegisterForm::rebuild() {
    enterIdle_->setVisible(!verified_);
    enterReady_->setVisible(verified_);
    feature_->setVisible(!feature_->text().isEmpty());
    passwordBlock_->setVisible(verified_);
    // The name comes first once the code is taken; later rebuilds leave the focus alone.
    if (verified_ && !focusedName_)
        name_->field()->setFocus();
    // Follows verified_ in both directions, so if the code stops being accepted, the next accepted
    // one moves the focus to the name again.
    focusedName_ = verified_;
    // Showing or hiding rows changes the space the form needs, so its route is laid out again.
    // There may be no route yet, as when the constructor calls this.
    if (auto *route = ModalRoute::of(this))
        route->relayout();
}

void RegisterForm::loadData() {
    if (!Firm::tradeList.isEmpty())
        return;
    [](QPointer<RegisterForm> self) -> QCoro::Task<> {
        co_await Firm::loadTradeList();
        // The form may have been closed while the list was loading; the list itself is kept for
        // the next one.
        if (self) {
            self->trades_->rebuild();
            self->rebuild();
        }
    }(QPointer<RegisterForm>(this));
}

// QList::value() returns a default trade for an index outside the list, and a missing id becomes
// -1, so the lookup gets a number in either case. rebuild() then shows the line, or hides it if
// the text is empty.
void RegisterForm::showFeatures(int index) {
    feature_->setText(SelectTradeForm::featureLine(Firm::tradeList.value(index).id.value_or(-1)));
    rebuild();
}

// Call setAvailableZone() first, as enterSystem() does. The strings come by value because the
// coroutine needs them after it suspends. newRegistration is set before the request, so it is
// already true when LoginProcess() runs. Opening the main window is left to the caller.
QCoro::Task<bool> registerFirm(QString account, QString password, QString name, qint64 tradeId, bool setPass) {
    ENV::newRegistration = true;
    auto result = co_await LoginModel::registerApp(account, password, name, tradeId, setPass);
    co_return co_await LoginModel::LoginProcess(std::move(result));
}

void RegisterForm::enterSystem() {
    if (busy_)
        return;
    busy_ = true;
    [](QPointer<RegisterForm> self) -> QCoro::Task<> {
        const BusyReset<RegisterForm> reset{self, &RegisterForm::busy_};
        const ToastArgs centred{.position = ToastPosition::center()};
        const QString account = self->account_;
        if (account.isEmpty()) {
            Toast::show(QStringLiteral("账号不能为空！"), centred);
            co_return;
        }
        if (!self->verified_) {
            TipsArgs tips{.content = QStringLiteral("请输入正确的验证码")};
            co_await showTipsDialog(std::move(tips));
            // The dialog can outlast the form, so `self` is tested again before the focus goes
            // back to the code.
            if (self)
                self->code_->field()->setFocus();
            co_return;
        }
        const QString password = self->passwordCtrl_->text();
        if (password.isEmpty() || !LoginModel::matchedPassword(password)) {
            Toast::show(password.isEmpty() ? QStringLiteral("密码不能为空！") : QString::fromUtf8(kWeakPassword), centred);
            self->password_->field()->setFocus();
            co_return;
        }
        const auto trade = self->trades_->selectedTradeId();
        if (!trade) {
            // Without trades there is nothing to register under: load them again.
            Toast::show(QString::fromUtf8(kNoTrades), centred);
            // The run ends after this reload instead of going on to register: the user sees the
            // tags first, with the first trade marked, and presses again.
            co_await Firm::loadTradeList();
            if (self) {
                self->trades_->rebuild();
                self->rebuild();
            }
            co_return;
        }
        const QString typed = self->nameCtrl_->text();
        // An empty name field registers the firm under the account text.
        const QString name = typed.isEmpty() ? account : typed;
        // From here on the run uses local copies, so closing the form does not stop a registration
        // under way.
        co_await LoginModel::setAvailableZone(account);
        if (co_await registerFirm(account, password, name, *trade, true))
            MainForm::enter();
    }(QPointer<RegisterForm>(this));
}

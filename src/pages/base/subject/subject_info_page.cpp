/*
 * Shows a small form with a read-only subject code and one name field, and turns a save into an
 * update or a creation. The optional item given at construction decides which: with an item the
 * name is put under that item's code, without one it is posted under the parent code. The page's
 * save action and a submit in the name field both end in save(), which waits for the model and
 * closes the page with the stored subject.
 */
#include "pages/base/subject/subject_info_page.h"

#include "util/theme.h"
#include "util/toast.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace subject_info_page {
namespace {

constexpr int kSubjectLabelWidth = 85;

QWidget *subjectLabel(const QString &text) {
    auto *t = textView(text, {.fontSize = 14.2, .color = ThemeColor::text()});
    t->setFixedWidth(kSubjectLabelWidth);
    return t;
}

} // namespace
} // namespace subject_info_page

// name_ reads item_, not the parameter, which is moved from by then; this works because item_ is
// declared before name_. The controller is a child of the page, so it outlives the editor that
// shows it.
SubjectInfoPage::SubjectInfoPage(std::optional<SubjectItem> item, QString parCode, QWidget *parent)
    : InfoPageState(parent), item_(std::move(item)), parCode_(std::move(parCode)),
      name_(new TextController(item_ ? item_->name.value_or(QString()) : QString(), this)) {
    setObjectName(QStringLiteral("SubjectInfoPage"));
}

// An item without a code gives an empty text; the dashes stand only for a missing item.
QString SubjectInfoPage::codeText() const {
    return item_ ? item_->code.value_or(QString()) : QStringLiteral("---");
}

// Only a new subject takes the focus. nameInput_ is tested when the queued call runs because it
// stays null until buildBody() has run.
QCoro::Task<> SubjectInfoPage::loadData() {
    if (item_)
        co_return;
    // Focused once the window shows it.
    QPointer<SubjectInfoPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->nameInput_)
            self->nameInput_->setFocus();
    });
}

QWidget *SubjectInfoPage::buildBody() {
    using namespace subject_info_page;
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(subjectLabel(QStringLiteral("科目代码")), 0, Qt::AlignVCenter);
    auto *code = textView(codeText(), {.fontSize = 14.2, .color = ThemeColor::hint()});
    code->setObjectName(QStringLiteral("subjectCode"));
    codeRow->addWidget(code, 1, Qt::AlignVCenter);
    rows->addLayout(codeRow);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(subjectLabel(QStringLiteral("名称")), 0, Qt::AlignVCenter);
    auto *editor = new TextEditor({.controller = name_,
                                   .onSubmitted = [this](const QString &) { save(); },
                                   .fillColor = ThemeColor::secondaryHeader(),
                                   .hintText = QStringLiteral("请输入")});
    nameInput_ = editor->input();
    nameRow->addWidget(editor, 1);
    rows->addLayout(nameRow);

    auto *card = new DecoratedBox(column, {.decoration = {.color = ThemeColor::card(), .radius = Radii::all(9)},
                                           .padding = Insets::all(10),
                                           .margin = Insets::all(10)});
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(card);
    l->addStretch(1);
    return body;
}

void SubjectInfoPage::onSaveInfo() { save(); }

QCoro::Task<> SubjectInfoPage::save() {
    QPointer<SubjectInfoPage> self(this);
    const QString name = name_->text();
    if (name.isEmpty()) {
        Toast::show(QStringLiteral("必须输入科目名称!"));
        co_return;
    }
    if (saving_)
        co_return;
    // Set only after the name has passed, so a refused name does not block the next try; a second
    // call during the wait ends at the test above.
    saving_ = true;
    std::optional<SubjectItem> saved;
    if (item_) {
        auto putting = model.putSubject(name, item_->code.value_or(QString()));
        saved = co_await std::move(putting);
    } else {
        auto posting = model.postSubject(name, parCode_);
        saved = co_await std::move(posting);
    }
    // The page may be destroyed during the wait, so no member is touched before this check.
    // saving_ is released even when nothing was saved, which leaves the page open for another try.
    if (!self)
        co_return;
    saving_ = false;
    if (saved)
        close(*saved);
}

void SubjectInfoPage::close(std::any result) {
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this, std::move(result));
    else
        Routes::inst().back(std::move(result));
}

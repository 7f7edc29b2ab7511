/*
 * Builds the shared pieces of a filter window: the scrolled column of sections, the grids of tag
 * buttons and the pickers that wait for a choice. Tags are drawn from the state at the moment of
 * building, so a changed choice shows only once a new body is built and handed to replaceBody.
 * afterPress puts such a rebuild off until the press has been handled. The pickers are coroutines
 * that give nullopt when nothing was chosen.
 */
#include "forms/filter_page_parts.h"

#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/editor/super_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/layout/wrap_layout.h"
#include "widgets/list/list_sheet.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>
#include <QScrollBar>

namespace filter_page {

// A missing key, a null value and a j that is no object all give a null QString. A string comes
// without its JSON quotes; other kinds are dumped, so 12 gives "12" and true gives "true".
QString jsonText(const Json &j, const char *key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return QString();
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

std::function<void()> afterPress(QObject *owner, std::function<void()> fn) {
    return [owner = QPointer<QObject>(owner), fn = std::move(fn)] {
        // The call is queued, so fn runs from the event loop, when the pressed button may be
        // deleted. Having the owner as context also drops the call if the owner dies first.
        QMetaObject::invokeMethod(
            owner.data(),
            [owner, fn] {
                if (owner)
                    fn();
            },
            Qt::QueuedConnection);
    };
}

void replaceBody(QScrollArea *scroll, QWidget *body) {
    // Read before setWidget, which deletes the old body. setValue clamps to the current range, so
    // a shorter body ends up at its end.
    const int at = scroll->verticalScrollBar()->value();
    scroll->setWidget(body); // the old body goes with its replacement
    scroll->verticalScrollBar()->setValue(at);
}

QWidget *sectionColumn(const QList<QWidget *> &sections, std::optional<QColor> color) {
    auto *body = new FlexList(sections, FlexListArgs{.axis = FlexAxis::column,
                                                     .mainSize = MainAxisSize::min,
                                                     .crossAlignment = CrossAxisAlignment::start,
                                                     .padding = Insets::all(10),
                                                     .color = color});
    for (QWidget *w : sections)
        w->setMinimumWidth(360);
    return body;
}

QWidget *tagGrid(const QString &section, const QStringList &texts, const std::function<bool(int)> &marked,
                 const std::function<void(int)> &onTap, int gap) {
    auto *box = new QWidget;
    box->setObjectName(section);
    auto *wrap = new WrapLayout(gap, gap, box);
    wrap->setContentsMargins(0, 5, 0, 10);
    for (int i = 0; i < texts.size(); ++i) {
        // The index is captured by value, as the loop variable is gone by the time of a tap.
        ExButton *tag = selectButton({.text = texts[i], .selected = marked(i), .onPressed = [onTap, i] { onTap(i); }});
        tag->setObjectName(texts[i]);
        wrap->addWidget(tag);
    }
    return box;
}

QWidget *billTypeTags(const std::function<bool(int)> &chosen, const std::function<void(int)> &onTap, int gap) {
    QStringList names;
    QList<int> ids;
    // Both lists are filled in the same pass, so position i in names is the type id ids[i]. The
    // callbacks keep their own copy of ids, since these locals end with the call.
    for (auto it = Firm::billConfigList.constBegin(); it != Firm::billConfigList.constEnd(); ++it) {
        ids << it.key();
        names << it->typeName.value_or(QString());
    }
    return tagGrid(QStringLiteral("单据类型"), names, [chosen, ids](int i) { return chosen(ids[i]); },
                   [onTap, ids](int i) { onTap(ids[i]); }, gap);
}

QCoro::Task<std::optional<int>> pickName(QStringList names, NameRowStyle row) {
    if (names.isEmpty())
        co_return std::nullopt;
    ListSheetArgs sheet{.builder = [names, row](int i) {
                            return new FlexList({textView(names.value(i), row.text)},
                                                FlexListArgs{.axis = FlexAxis::row,
                                                             .crossAlignment = CrossAxisAlignment::center,
                                                             .padding = row.padding,
                                                             .height = row.height});
                        },
                        .itemCount = int(names.size()),
                        .maxHeight = 400};
    auto showing = showListSheet(std::move(sheet));
    co_return co_await showing;
}

QCoro::Task<std::optional<Json>> pickSearched(QString storageKey, QString listUrl, const char *leadKey, SearchRow row,
                                              QObject *ownedBy, QString title) {
    // The owner may be destroyed while the selector is open, so it is watched here and tested
    // again after the wait.
    QPointer<QObject> owner(ownedBy);
    const std::string lead = leadKey;
    auto *selector = new SuperSelector({.title = title,
                                        .storageKey = storageKey,
                                        .listUrl = listUrl,
                                        .itemBuilder = [lead, row](const Json &j, const QString &q) {
                                            return row(jsonText(j, lead.c_str()), jsonText(j, "name"), q);
                                        }});
    auto picking = Routes::inst().to(selector);
    const std::any result = co_await picking;
    // The pointer form of any_cast gives null for an empty result or another type, where the
    // reference form would throw.
    const Json *picked = std::any_cast<Json>(&result);
    if (!owner || !picked || !picked->is_object())
        co_return std::nullopt;
    co_return *picked;
}

} // namespace filter_page

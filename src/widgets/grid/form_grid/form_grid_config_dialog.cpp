/*
 * Builds one editable line for each column that is not a system one and applies an accepted edit
 * at once, either on the shared column object or through the state manager. Each handler also puts
 * its column on the changed list, which saving passes back as the dialog's result; cancelling
 * closes without a result and takes back no edit. The listed columns, line widgets and button
 * holders grow together, so one line index addresses all three. The position buttons are the only
 * part rebuilt after construction, each time their line's alignment is pressed.
 */
#include "widgets/grid/form_grid/form_grid_config_dialog.h"

#include "util/pub_function.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "util/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Paired by index with the icons below: entry k gives the alignment, the icon and the object name
// of button k, so both arrays must keep the same order and length.
constexpr MosraColumnTextAlign kAligns[] = {MosraColumnTextAlign::left, MosraColumnTextAlign::center,
                                            MosraColumnTextAlign::right};
constexpr int kAlignIcons[] = {0xE796, 0xE797, 0xE795};

QLabel *headLabel(const QString &text) {
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(13);
    l->setFont(f);
    return l;
}

// A width as typed: a plain positive number, or none.
std::optional<double> typedWidth(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

} // namespace

FormGridConfigDialog::FormGridConfigDialog(QList<MosraColumnPtr> columns, MosraGridStateManager *stateManager,
                                           bool onlyPrintConfig, bool isBillGrid, QWidget *parent)
    : QWidget(parent), columns_(std::move(columns)), sm_(stateManager) {
    // A bill grid drops all three choices and keeps title, position and width; the print-only form
    // drops show and lock but keeps print.
    const bool showHide = !onlyPrintConfig && !isBillGrid;
    const bool showPrint = !isBillGrid;
    const bool showLock = !onlyPrintConfig && !isBillGrid;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(0);

    auto *head = new QHBoxLayout();
    // The stretch factors, 2 for the name and 1 for the rest, must match those of the lines below,
    // or the headings no longer stand over their fields.
    head->addWidget(headLabel(QStringLiteral("列名称")), 2);
    if (showHide)
        head->addWidget(headLabel(QStringLiteral("显示/隐藏")), 1);
    if (showPrint)
        head->addWidget(headLabel(QStringLiteral("参与打印")), 1);
    if (showLock)
        head->addWidget(headLabel(QStringLiteral("锁定在左边")), 1);
    head->addWidget(headLabel(QStringLiteral("  文本位置")), 1);
    head->addWidget(headLabel(QStringLiteral("    列宽")), 1);
    root->addLayout(head);
    root->addSpacing(10);
    auto *divider = new QFrame();
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1").arg(KitColor::strongDivider().name()));
    root->addWidget(divider);
    root->addSpacing(10);

    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget();
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 40);
    list->setSpacing(4);

    for (const MosraColumnPtr &column : columns_) {
        if (column->sys)
            continue;
        const int lineIdx = int(listed_.size());
        listed_.append(column);
        auto *line = new QWidget();
        line->setObjectName(QStringLiteral("line_") + column->field);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);

        // The group's title is shown before the field, never written into the column's own title.
        QLabel *groupLabel = nullptr;
        // The first group that lists the field wins, the same choice the controller makes for an
        // exported heading.
        if (sm_)
            for (const MosraColumnGroupPtr &g : sm_->columnGroups())
                if (g->fields.contains(column->field)) {
                    groupLabel = headLabel(g->title);
                    break;
                }
        auto *title = new TextEditor({.iniValue = column->title,
                                      .onChanged =
                                          [this, column](const QString &t) {
                                              column->title = t;
                                              markChanged(column);
                                          },
                                      .prefix = groupLabel});
        title->setObjectName(QStringLiteral("title"));
        row->addWidget(title, 2);

        auto addBox = [&](bool value, std::function<void(bool)> onChanged, const char *name) {
            auto *box = new ExCheckBox({.value = value, .onChanged = std::move(onChanged)});
            box->setObjectName(QString::fromLatin1(name));
            row->addWidget(box, 1, Qt::AlignLeft);
        };
        if (showHide)
            addBox(!column->hide,
                   [this, column](bool v) {
                       // The box says "shown" while the manager is told "hidden", so a tick passes
                       // false.
                       if (sm_)
                           sm_->hideColumn(column, !v);
                       markChanged(column);
                   },
                   "show");
        if (showPrint)
            addBox(column->print,
                   [this, column](bool v) {
                       column->print = v;
                       markChanged(column);
                   },
                   "print");
        // Only a column frozen at the start is ticked; any other frozen value shows as unticked.
        if (showLock)
            addBox(column->frozen == MosraColumnFrozen::start,
                   [this, column](bool) {
                       if (sm_)
                           sm_->toggleFrozenColumn(column, MosraColumnFrozen::start);
                       markChanged(column);
                   },
                   "lock");

        auto *aligns = new QWidget();
        aligns->setObjectName(QStringLiteral("aligns"));
        // The layout installs itself on the holder and stays for good; a repaint replaces only the
        // buttons in it.
        new QHBoxLayout(aligns);
        aligns->layout()->setContentsMargins(0, 0, 0, 0);
        alignRows_.append(aligns);
        row->addWidget(aligns, 1);

        auto *width = new TextEditor({.iniValue = doubleToStr(column->width),
                                      .onChanged =
                                          [this, column](const QString &t) {
                                              // what is no width is refused; the column keeps its own
                                              const std::optional<double> w = typedWidth(t);
                                              if (!w || !sm_)
                                                  return;
                                              // The manager takes a difference, measured from the
                                              // current width so that successive edits do not add
                                              // up: 120 with 150 typed passes 30, then 100 typed
                                              // at width 150 passes -50.
                                              sm_->resizeColumn(column, *w - column->width);
                                              markChanged(column);
                                          },
                                      .textAlign = Qt::AlignRight});
        width->setObjectName(QStringLiteral("width"));
        row->addWidget(width, 1);

        list->addWidget(line);
        lines_.append(line);
        // Comes after the column and its holder are appended, as it looks both up by this index.
        paintAlignButtons(lineIdx);
    }
    list->addStretch(1);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    // std::any gives a value back only as its exact type, so this must remain the QList of column
    // pointers that the controller awaits. Saving with no edits returns an empty list, which the
    // controller treats like a cancel.
    auto *bar = new SaveAndCancel({.onCancel = [this] { ModalRoute::closeOwn(this); },
                                   .onSave = [this] { ModalRoute::closeOwn(this, std::any(changed_)); }});
    root->addWidget(bar);
    resize(700, 500);
}

// Keeps each column once, in order of first edit. The list holds the pointer, so later edits to
// the same column are seen at saving; a value set back to its old one still counts as changed.
void FormGridConfigDialog::markChanged(const MosraColumnPtr &column) {
    if (!changed_.contains(column))
        changed_.append(column);
}

// The three position buttons, the column's own one in the primary colour.
void FormGridConfigDialog::paintAlignButtons(int lineIdx) {
    const MosraColumnPtr column = listed_[lineIdx];
    QWidget *holder = alignRows_[lineIdx];
    // Direct children only: deleting a button also deletes its own children, which a deeper search
    // would have listed for a second delete.
    for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    // The controller accepts five stored alignment values and three are offered here, so a column
    // may have no highlighted button.
    for (int k = 0; k < 3; ++k) {
        const MosraColumnTextAlign align = kAligns[k];
        auto *b = new ExIconButton(
            {.icon = kAlignIcons[k],
             .text = nullptr,
             .onPressed =
                 [this, column, align, lineIdx] {
                     // Heading and cells move together. The fields are written directly on the
                     // column, so the grid's listeners are notified separately below.
                     column->textAlign = align;
                     column->titleTextAlign = align;
                     markChanged(column);
                     if (sm_)
                         sm_->notifyListeners();
                     // rebuilt after this press has finished with its button
                     QMetaObject::invokeMethod(this, [this, lineIdx] { paintAlignButtons(lineIdx); },
                                               Qt::QueuedConnection);
                 },
             .iconSize = 18,
             .iconColor = column->textAlign == align ? RGB::primary : KitColor::idleIcon()},
            holder);
        b->setObjectName(QStringLiteral("align%1").arg(k));
        holder->layout()->addWidget(b);
    }
}

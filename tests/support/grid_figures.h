/*
 * Finds grid texts that do not fit, by painting parts of the grid into a recorder instead of
 * comparing pictures. Both checks first let the grid settle, then paint the wanted parts at their
 * places in the view, and last look up each text the controller's columns should show among the
 * recorded runs. A text passes when some run carries exactly that text and its visible extent
 * equals its full one. What fails is returned, so an empty list means nothing checked was cut.
 */
#pragma once

#include "support/text_recorder.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <algorithm>

namespace figures {

// The figures of a grid's first ten rows and of its total row (and the texts
// of `fields`) that are painted cut (their text clipped); `checked` counts
// those read. A column scrolled out of the view is not cut.
inline QStringList cutInGrid(FormGrid *grid, int &checked, const QStringList &fields = {}) {
    // The count in checked is added to and not reset, so the caller sets its start; if it has not
    // grown, an empty result proves nothing.
    MosraGrid *view = grid->grid();
    // Handling events can bring up new changes, so flushing and event handling take turns for four
    // rounds before the painting.
    for (int i = 0; i < 4; ++i) {
        view->flushChanges();
        QCoreApplication::processEvents();
    }
    TextRecorder rec(view->size());
    {
        QPainter p(&rec);
        for (const auto part : {MosraStackName::bodyRows, MosraStackName::leftFrozenRows, MosraStackName::footer}) {
            p.save();
            // Moves the origin to the part's corner in the view; save and restore keep one part's
            // shift from adding to the next.
            p.translate(view->partRect(part).topLeft());
            view->paintPart(p, part);
            p.restore();
        }
    }
    const auto paintedWhole = [&](const QString &text) {
        // Runs are matched by text and not by cell: if 12.50 stands in two rows, one whole run
        // answers for both.
        return std::any_of(rec.runs.begin(), rec.runs.end(),
                           [&](const TextRecorder::Run &r) { return r.text == text && r.visible == r.extent; });
    };
    const auto positionOf = [view](const QString &field) {
        for (int i = 0; i < 64; ++i)
            if (auto c = view->stateManager()->columnAtPosition(i); c && c->field == field)
                return i;
        return -1;
    };
    QStringList cut;
    const auto rows = grid->controller()->rows();
    const int shown = std::min<int>(int(rows.size()), 10);
    for (const MosraColumnPtr &c : grid->controller()->columns()) {
        const auto k = c->type->kind();
        const bool figure = k == MosraColumnTypeKind::decimal || k == MosraColumnTypeKind::integer;
        // Hidden and sys columns are left out even when fields names them.
        if (c->hide || c->sys || !(figure || fields.contains(c->field)))
            continue;
        const std::optional<QRectF> first = view->cellRect(positionOf(c->field), 0);
        // The cell in row 0 stands for the whole column. In a view 800 wide, a column ending at
        // 801 is skipped and one ending at 800 is read.
        if (!first || first->right() > view->width())
            continue;
        for (int i = 0; i < shown; ++i) {
            const QString text = c->formattedValueForDisplay(rows[i]->cell(c->field));
            if (text.isEmpty())
                continue;
            ++checked;
            if (!paintedWhole(text))
                cut << QStringLiteral("%1 row %2: %3").arg(c->field).arg(i).arg(text);
        }
        // Reached only by columns that passed the tests above, so the total of a column out of
        // view is not read either.
        if (const QString total = view->footerText(*c); c->showTotal && !total.isEmpty()) {
            ++checked;
            if (!paintedWhole(total))
                cut << QStringLiteral("%1 total: %2").arg(c->field, total);
        }
    }
    return cut;
}

// The headings of a grid's columns in view that are painted cut (elided or
// clipped); the grid draws its texts plainly (MosraGrid::drawTextsPlainForTest).
inline QStringList cutHeadings(FormGrid *grid) {
    MosraGrid *view = grid->grid();
    for (int i = 0; i < 4; ++i) {
        view->flushChanges();
        QCoreApplication::processEvents();
    }
    TextRecorder rec(view->size());
    {
        QPainter p(&rec);
        for (const auto part : {MosraStackName::bodyColumns, MosraStackName::leftFrozenColumns}) {
            p.save();
            p.translate(view->partRect(part).topLeft());
            view->paintPart(p, part);
            p.restore();
        }
    }
    QStringList cut;
    for (const MosraColumnPtr &c : grid->controller()->columns()) {
        // A blank title has no text to find, and a column with a titleWidget is not judged by its
        // title.
        if (c->hide || c->sys || c->title.trimmed().isEmpty() || c->titleWidget)
            continue;
        const std::optional<QRectF> at = view->titleRect(*c);
        if (!at || at->right() > view->width())
            continue;
        const bool whole = std::any_of(rec.runs.begin(), rec.runs.end(), [&](const TextRecorder::Run &r) {
            // Compared with the full title, so a shortened one matches no run and is reported.
            return r.text == c->title && r.visible == r.extent;
        });
        if (!whole)
            cut << c->title;
    }
    return cut;
}

} // namespace figures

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

// The figures of a grid's first ten rows and of its total row that are painted
// cut (their text clipped); `checked` counts those read.
inline QStringList cutInGrid(FormGrid *grid, int &checked) {
    MosraGrid *view = grid->grid();
    for (int i = 0; i < 4; ++i) {
        view->flushChanges();
        QCoreApplication::processEvents();
    }
    TextRecorder rec(view->size());
    {
        QPainter p(&rec);
        for (const auto part : {MosraStackName::bodyRows, MosraStackName::leftFrozenRows, MosraStackName::footer}) {
            p.save();
            p.translate(view->partRect(part).topLeft());
            view->paintPart(p, part);
            p.restore();
        }
    }
    const auto paintedWhole = [&](const QString &text) {
        return std::any_of(rec.runs.begin(), rec.runs.end(),
                           [&](const TextRecorder::Run &r) { return r.text == text && r.visible == r.extent; });
    };
    QStringList cut;
    const auto rows = grid->controller()->rows();
    const int shown = std::min<int>(int(rows.size()), 10);
    for (const MosraColumnPtr &c : grid->controller()->columns()) {
        const auto k = c->type->kind();
        if (c->hide || c->sys || !(k == MosraColumnTypeKind::decimal || k == MosraColumnTypeKind::integer))
            continue;
        for (int i = 0; i < shown; ++i) {
            const QString text = c->formattedValueForDisplay(rows[i]->cell(c->field));
            if (text.isEmpty())
                continue;
            ++checked;
            if (!paintedWhole(text))
                cut << QStringLiteral("%1 row %2: %3").arg(c->field).arg(i).arg(text);
        }
        if (c->showTotal) {
            const QString total = view->footerText(*c);
            if (total.isEmpty())
                continue;
            ++checked;
            if (!paintedWhole(total))
                cut << QStringLiteral("%1 total: %2").arg(c->field, total);
        }
    }
    return cut;
}

} // namespace figures

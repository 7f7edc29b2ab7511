/*
 * Builds the same import view for a kind of trading partner, putting the given title into the
 * texts and passing it to ExcelModel on download and upload.
 */
#include "forms/base/excel/excel_tp_form.h"

#include "forms/base/excel/excel_import_view.h"
#include "model/excel/excel_model.h"

#include <QVBoxLayout>

ExcelTpForm::ExcelTpForm(QString title, QWidget *parent) : QWidget(parent), title_(std::move(title)) {
    // Refers to the member because the parameter has been moved from. The button callbacks capture
    // t by copy, which copies the string itself, so they do not depend on this form.
    const QString &t = title_;
    view_ = new ExcelImportView({
        .title = t + QStringLiteral("Excel导入"),
        .note = QStringLiteral("本模块主要用于快速批量创建") + t + QStringLiteral("，你可以将你原来的") + t
                + QStringLiteral("资料通过excel录入，然后在此批量导入。"),
        .step1 = QStringLiteral("点击下部按钮，下载系统默认的excel模板文件，用电脑excel相关文件编辑器打开"),
        .download = QStringLiteral("下载") + t + QStringLiteral("excel模板文件"),
        .step2 = QStringLiteral("在刚打开的excel文件中，按照行列格式要求，批量粘贴或录入") + t + QStringLiteral("资料后保存"),
        .step3 = QStringLiteral("点击下部按钮，将保存的文件上传到系统，系统自动解析并批量生成") + t + QStringLiteral("资料"),
        .upload = QStringLiteral("上传带") + t + QStringLiteral("的excel文件"),
        .onDownload = [t] { ExcelModel::shareExcelTp(t); },
        .onUpload = [t] { ExcelModel::uploadExcelTp(t); },
    });
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(view_);
}

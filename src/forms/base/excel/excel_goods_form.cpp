/*
 * Fills an ExcelImportView with the texts for importing goods and connects its two buttons to the
 * goods template download and upload of ExcelModel. The form adds no logic of its own.
 */
#include "forms/base/excel/excel_goods_form.h"

#include "forms/base/excel/excel_import_view.h"
#include "model/excel/excel_model.h"

#include <QVBoxLayout>

ExcelGoodsForm::ExcelGoodsForm(QWidget *parent) : QWidget(parent) {
    // Each press starts one more operation; the model reports everything itself.
    view_ = new ExcelImportView({
        .title = QStringLiteral("货品Excel导入"),
        .note = QStringLiteral("本模块主要用于快速批量创建货品，你可以将你原来的货品资料通过excel录入，然后在此批量导入，极大减轻前期建档工作量"),
        .step1 = QStringLiteral("点击下部按钮，下载系统默认的excel模板文件，用电脑excel相关文件编辑器打开"),
        .download = QStringLiteral("下载货品excel模板文件"),
        .step2 = QStringLiteral("在刚打开的excel文件中，按照行列格式要求，批量粘贴或录入货品资料后保存"),
        .step3 = QStringLiteral("点击下部按钮，将保存的文件上传到系统，系统自动解析并批量生成货品资料"),
        .upload = QStringLiteral("上传带货品的excel文件"),
        .onDownload = [] { ExcelModel::shareExcelGoods(); },
        .onUpload = [] { ExcelModel::uploadExcelGoods(); },
    });
    auto *v = new QVBoxLayout(this);
    // No margin here, because the view sets its own of 20 and 16 pixels.
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(view_);
}

/*
 * Declares a paged list page whose rows are goods and whose header holds the editors for one
 * brochure block. The values being edited live in settings_, block_, image_ and the ordered ids_,
 * while the widget pointers only give access to the controls that show them. The base list class
 * drives loading and row building through the protected overrides. User actions are public
 * methods, and those that have to wait for something return QCoro tasks.
 */
#pragma once

#include "entity/mall/mall_album_entity.h"
#include "entity/mall/mall_home_entity.h"
#include "entity/mall/raw_goods_entity.h"
#include "util/media.h"
#include "util/state_page/list_page_state.h"

#include <QList>
#include <optional>

class ExIconButton;
class ScopeIntEditor;
class TextController;

// "新增宣传册" / "修改宣传册": a brochure block's look, background picture,
// title, remark and goods (at most 999, in display order). Pages of the list
// are positions in the id list. A new picture is stored before the save names
// it; the one it replaces is deleted after. Closes with true after a save.
class AlbumViewPage : public ListPageState<RawGoodsData> {
    Q_OBJECT
public:
    AlbumViewPage(MallAlbumEntity settings, std::optional<MallHomeData> block, QWidget *parent = nullptr);

    static constexpr int kMaxGoods = 999;

    // This and the next accessors return references into the page, so take a copy if the value has
    // to outlive it.
    const MallAlbumEntity &settings() const { return settings_; }
    const std::optional<MallHomeData> &block() const { return block_; }
    const QList<int> &goodsIds() const { return ids_; }
    const ImgData &picture() const { return image_; }
    int goodsCols() const;
    int goodsRows() const;
    bool saving() const { return saving_; }
    // True until a load of the id list has failed, which includes the time before the first load.
    bool idsLoaded() const { return !idsFailed_; }

    QWidget *header() const { return header_; }
    // QList::value gives a null pointer for an index outside the list, so asking before styles_ is
    // filled is harmless.
    QWidget *styleImage(int style) const { return styles_.value(style); }
    ScopeIntEditor *colsEditor() const { return cols_; }
    ScopeIntEditor *rowsEditor() const { return rows_; }
    QWidget *pictureArea() const { return pictureArea_; }
    QWidget *removePictureButton() const { return removePicture_; }
    QWidget *addButton() const { return add_; }
    QWidget *clearButton() const { return clear_; }
    QWidget *addTile() const { return addTile_; }
    QWidget *saveButton() const { return save_; }
    TextController *nameController() const { return name_; }
    TextController *captionController() const { return caption_; }

    void setStyle(int style);
    QCoro::Task<> addGoods();
    QCoro::Task<> clearGoods();
    QCoro::Task<> pickPicture();
    void removePicture();
    QCoro::Task<> openRowSheet(int goodsId);
    void removeGoods(int goodsId);
    void moveToTop(int goodsId);
    QCoro::Task<> save();

protected:
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *buildListFirstWidget() override;
    QWidget *buildItem(int index) override;
    QCoro::Task<> initialData() override;
    QCoro::Task<std::optional<QList<RawGoodsData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const RawGoodsData &row) override;

private:
    // Private here, yet a virtual call from the base class still reaches it.
    QCoro::Task<std::optional<int>> fetchPage(int page) override;
    QCoro::Task<bool> loadIdList();
    void redrawHeader();
    void fillHeader(QWidget *box);

    MallAlbumEntity settings_;
    std::optional<MallHomeData> block_;
    int newCols_ = 2;
    int newRows_ = 1;
    QList<int> ids_;
    ImgData image_;
    bool idsFailed_ = false;
    int firstPages_ = 0; // loads of page 1 so far
    bool saving_ = false;
    // Unlike the widget pointers below, these two have no initial value here, so the constructor
    // must set them.
    TextController *name_;
    TextController *caption_;
    QWidget *header_ = nullptr;
    QList<QWidget *> styles_;
    ScopeIntEditor *cols_ = nullptr;
    ScopeIntEditor *rows_ = nullptr;
    QWidget *pictureArea_ = nullptr;
    QWidget *removePicture_ = nullptr;
    QWidget *add_ = nullptr;
    QWidget *clear_ = nullptr;
    QWidget *addTile_ = nullptr;
    QWidget *save_ = nullptr;
};

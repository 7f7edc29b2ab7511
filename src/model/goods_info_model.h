#pragma once

#include "entity/base/attr_entity.h"
#include "entity/base/goods_class_entity.h"
#include "entity/base/goods_info_entity.h"
#include "entity/base/goods_list_entity.h"
#include "entity/base/sku_group_entity.h"
#include "entity/base/unit_entity.h"
#include "model/sku_model.h"
#include "util/linked_map.h"
#include "util/media.h"
#include "util/pub_class.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// One goods record while it is shown or edited: the typed texts of its fields,
// its unit, class, colours, sizes, attribute values, switches and media; its
// checks and its save. Not a change notifier: views redraw after calling it.
class GoodsInfoModel {
public:
    // Price level id (as text) to price (as text), in the order to send.
    using LevelPrices = LinkedMap<QString, QString>;
    // Spec id (as text) → price level id (as text) → price text: the goods' price table.
    using PriceMap = LinkedMap<QString, LinkedMap<QString, QString>>;
    // Opens the unit editor in a floating window; the saved unit, none when closed without.
    using UnitEditor = std::function<QCoro::Task<std::optional<UnitData>>(InfoAction, std::optional<UnitData>)>;
    static constexpr int kColor = 2;
    static constexpr int kSize = 1;

    GoodsInfoModel();

    QList<ImgData> photoList; // detail images, in display order
    ImgData photo{.source = ImgSource::file};
    VideoData video{.source = ImgSource::file};
    QList<GoodsClassData> classList;
    std::optional<GoodsClassData> goodsClassValue; // none: the firm's default class
    std::optional<UnitData> selectUnitValue;       // none: the firm's default unit
    QList<SkuType> skuTypeList;
    QMap<int, QList<SkuGroupDataSkuList>> skuSelectMap; // 2 colours, 1 sizes
    QMap<int, QString> skuNameMap;
    LinkedMap<int, QList<AttrData>> attrOptionMap;
    LinkedMap<int, QList<AttrData>> attrSelectMap;
    LinkedMap<int, QString> attrNameMap;
    int status = 1;
    bool batchState = false;
    bool expState = false;
    QString expDaysCtrl;
    QString warnDaysCtrl = QStringLiteral("0");
    bool snState = false;
    bool stockWarn = false;
    QString upperLimitCtrl;
    QString lowerLimitCtrl;
    bool onShelves = false;
    QString shelvesTpNames;
    QString nameCtrl;
    QString codeCtrl;
    QString barcodeCtrl;
    QString commentCtrl;
    QString moqCtrl = QStringLiteral("0");
    std::optional<double> price = 0.0; // none: the loaded record had no default price
    bool classLoading = false;
    GoodsInfoData goodsInfo;

    // Until assigned, the firm's defaults of the moment of the first read.
    GoodsClassData &goodsClass();
    UnitData &selectUnit();

    QCoro::Task<> initGoodsInfo();
    QCoro::Task<> loadGoodsInfo(int id);
    void setGoodsSku(int skuTypeId, QList<SkuGroupDataSkuList> items);
    void setGoodsAttr(int typeId, QList<AttrData> values);
    // The first page of units after the editor saved one (for EDIT the edited
    // unit reloaded); empty when it closed without saving.
    QCoro::Task<QList<UnitData>> specAction(std::optional<UnitData> unit, InfoAction action);
    QCoro::Task<> appendUnitSpec();
    void removePhoto(const ImgData &img);
    QCoro::Task<bool> getGoodsClass();
    QCoro::Task<std::optional<GoodsClassData>> saveClass(QString name, GoodsClassData parent);

    // Every check in turn, each failing one with its toast; the duplicate
    // question only when all passed.
    QCoro::Task<bool> submitVerify(std::optional<int> id);
    // {"type", "name"} of a duplicate, empty when none; none when the request failed.
    QCoro::Task<std::optional<nlohmann::ordered_json>> checkDuplicate(std::optional<int> id);
    // The saved goods; none when nothing was saved.
    QCoro::Task<std::optional<GoodsListData>> saveGoodsInfo(std::optional<int> id, PriceMap priceMap);
    // The object names of stored detail images taken out since the last save.
    const QStringList &removedPhotos() const { return removedPhotos_; }

    // Creates a goods of the firm's default unit and goods class, priced under
    // the unit's default spec. The new goods id; none when the service refused
    // (its message went to the client's toast) or the firm's defaults are not
    // loaded (nothing is sent then).
    static QCoro::Task<std::optional<int>> saveBarcodeGoods(QString barcode, QString code, double price,
                                                            QString name, QString photo, LevelPrices prices);
    // A goods typed into a bill row: the new goods id, none when not created.
    static QCoro::Task<std::optional<int>> saveBillNewGoods(std::optional<QString> code, QString name, int unitId);

    static void setUnitEditor(UnitEditor editor);
    static const UnitEditor &unitEditor();

private:
    // The values the signed-in user is held to, chosen before any goods is loaded.
    LinkedMap<int, QList<AttrData>> presetAttr_;
    QStringList removedPhotos_;
};

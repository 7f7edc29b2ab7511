#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

class QPainter;
class QRectF;
class QColor;

// The goods pictures of the demo firms, drawn here rather than shipped: a
// silhouette of what the goods is (a shirt, trousers, a shoe, a bottle, a
// phone …) in the goods' colour on a soft tile. The same goods always gives
// the same bytes; the object store draws a picture the first time it is asked.
namespace sandbox_pictures {

enum class Trade { garment, food, electronics };

// The object name a generated goods' picture is kept under.
QString keyOf(int firmId, const QString &goodsCode);
// The picture of a goods record as PNG ("png") or JPEG ("jpg", "jpeg"), `size` pixels square.
QByteArray draw(Trade trade, const nlohmann::ordered_json &goods, const QString &format, int size = 400);
// What a goods' picture shows ("trousers", "shoe", "bottle" …), and what a class's goods look like.
QString shapeName(Trade trade, const nlohmann::ordered_json &goods);
QString classShapeName(Trade trade, int classId);
// The silhouette of a class's goods in `box` (a banner showing what it links to).
void paintClass(QPainter &painter, Trade trade, int classId, const QRectF &box, const QColor &colour);

} // namespace sandbox_pictures

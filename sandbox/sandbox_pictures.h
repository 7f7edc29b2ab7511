#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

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

} // namespace sandbox_pictures

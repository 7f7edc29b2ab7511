#pragma once

#include <QByteArray>

class QWidget;

// The on-screen element rendered at `pixelRatio` and encoded as PNG (share
// pictures); empty when the encoding gives nothing.
QByteArray captureImageBytes(QWidget *element, double pixelRatio);

#include "app/Icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

// The resources live in the static GUI library; registering them by hand
// keeps the linker from dropping them.
static void RegisterIconResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

QString IconPath(int id) {
    RegisterIconResources();
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    return QFile::exists(path) ? path : QString();
}

QPixmap IconPixmap(int id, QSize size, qreal devicePixelRatio) {
    if (size.isEmpty())
        return QPixmap();
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    const QString key =
        QStringLiteral("mervo-icon-%1-%2x%3").arg(id).arg(pixels.width()).arg(pixels.height());
    QPixmap pixmap;
    // Every paint of a button comes here: the resource is looked up only
    // when the picture is not drawn yet.
    if (!QPixmapCache::find(key, &pixmap)) {
        const QString path = IconPath(id);
        if (path.isEmpty())
            return QPixmap();
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return QPixmap();
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        pixmap = QPixmap(pixels);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        painter.end();
        QPixmapCache::insert(key, pixmap);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

bool DrawIcon(QPainter& painter, int id, const QRect& rect) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = IconPixmap(id, rect.size(), ratio);
    if (pixmap.isNull())
        return false;
    painter.drawPixmap(rect.topLeft(), pixmap);
    return true;
}

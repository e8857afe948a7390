#include "platform/gnome/GnomeDisplayScale.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QSize>
#include <QVariantMap>
#include <QVector>

#include <mutex>

namespace lv {

namespace {

// Mutter's layout modes (the "layout-mode" property of GetCurrentState).
constexpr uint kLayoutLogical = 1;
// A caption asks on every step of a resize; monitors change rarely.
constexpr qint64 kFreshForMs = 1'000;
constexpr int kTimeoutMs = 2'000;

struct LogicalMonitor {
    QRect rect; // in the layout's coordinates
    double scale = 1.0;
};

// Each physical monitor's current mode: its connector and size in pixels.
// a((ssss)a(siiddada{sv})a{sv}): (connector, vendor, product, serial), the
// modes (id, width, height, refresh, preferred scale, scales, properties),
// properties.
QMap<QString, QSize> currentModes(const QDBusArgument& monitors)
{
    QMap<QString, QSize> modes;
    monitors.beginArray();
    while (!monitors.atEnd()) {
        monitors.beginStructure();
        QString connector, vendor, product, serial;
        monitors.beginStructure();
        monitors >> connector >> vendor >> product >> serial;
        monitors.endStructure();
        monitors.beginArray();
        while (!monitors.atEnd()) {
            QString id;
            int width = 0;
            int height = 0;
            double refresh = 0;
            double preferredScale = 0;
            QList<double> scales;
            QVariantMap properties;
            monitors.beginStructure();
            monitors >> id >> width >> height >> refresh >> preferredScale >> scales >> properties;
            monitors.endStructure();
            if (properties.value(QStringLiteral("is-current")).toBool())
                modes.insert(connector, QSize(width, height));
        }
        monitors.endArray();
        QVariantMap properties;
        monitors >> properties;
        monitors.endStructure();
    }
    monitors.endArray();
    return modes;
}

// The logical monitors, each with its place and scale; none when mutter
// does not answer or lays the desktop out in physical pixels.
QVector<LogicalMonitor> askMutter()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.DisplayConfig"),
        QStringLiteral("/org/gnome/Mutter/DisplayConfig"), QStringLiteral("org.gnome.Mutter.DisplayConfig"),
        QStringLiteral("GetCurrentState"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
    // (serial, monitors, logical monitors, properties)
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 4)
        return {};
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().at(3));
    if (properties.value(QStringLiteral("layout-mode")).toUInt() != kLayoutLogical)
        return {};
    const QMap<QString, QSize> modes = currentModes(reply.arguments().at(1).value<QDBusArgument>());
    // a(iiduba(ssss)a{sv}): x, y, scale, transform, primary, its monitors, properties.
    const QDBusArgument logical = reply.arguments().at(2).value<QDBusArgument>();
    QVector<LogicalMonitor> monitors;
    logical.beginArray();
    while (!logical.atEnd()) {
        int x = 0;
        int y = 0;
        double scale = 1.0;
        uint transform = 0;
        bool primary = false;
        logical.beginStructure();
        logical >> x >> y >> scale >> transform >> primary;
        QSize pixels;
        logical.beginArray();
        while (!logical.atEnd()) {
            QString connector, vendor, product, serial;
            logical.beginStructure();
            logical >> connector >> vendor >> product >> serial;
            logical.endStructure();
            pixels = pixels.expandedTo(modes.value(connector));
        }
        logical.endArray();
        QVariantMap ignored;
        logical >> ignored;
        logical.endStructure();
        if (scale <= 0)
            scale = 1.0;
        if (transform % 2 == 1) // turned a quarter: width and height swap
            pixels.transpose();
        monitors.append({QRect(x, y, static_cast<int>(pixels.width() / scale), static_cast<int>(pixels.height() / scale)),
            scale});
    }
    logical.endArray();
    return monitors;
}

} // namespace

double GnomeScaleOf(const QRect& area)
{
    static std::mutex guard;
    static QVector<LogicalMonitor> monitors;
    static QElapsedTimer asked;
    const std::lock_guard lock(guard);
    if (!asked.isValid() || asked.elapsed() > kFreshForMs) {
        monitors = askMutter();
        asked.start();
    }
    // The monitor that shows most of the area.
    const LogicalMonitor* best = nullptr;
    long long shown = 0;
    for (const LogicalMonitor& monitor : monitors) {
        const QRect common = monitor.rect & area;
        const long long size = static_cast<long long>(common.width()) * common.height();
        if (size > shown) {
            shown = size;
            best = &monitor;
        }
    }
    return best ? best->scale : 1.0;
}

} // namespace lv

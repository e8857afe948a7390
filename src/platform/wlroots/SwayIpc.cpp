#include "platform/wlroots/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtGlobal>

namespace lv {

namespace {

constexpr int kSwaymsgTimeoutMs = 5'000;
constexpr int kMaxTitleLength = 99;

QRect rectOf(const QJsonObject& node)
{
    const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
        r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

bool isWindow(const QJsonObject& node)
{
    const QString type = node.value(QStringLiteral("type")).toString();
    return type == QLatin1String("con") || type == QLatin1String("floating_con");
}

// Depth first through tiled and floating children alike.
std::optional<QJsonObject> findFocused(const QJsonObject& node)
{
    if (node.value(QStringLiteral("focused")).toBool())
        return node;
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(key)).toArray()) {
            if (std::optional<QJsonObject> found = findFocused(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

bool SwayIpcAvailable()
{
    return !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

QByteArray SwayMessage(const char* type)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QString::fromLatin1(type), QStringLiteral("-r")},
        QIODevice::ReadOnly);
    if (!swaymsg.waitForFinished(kSwaymsgTimeoutMs)) {
        swaymsg.kill();
        swaymsg.waitForFinished();
        return {};
    }
    if (swaymsg.exitStatus() != QProcess::NormalExit || swaymsg.exitCode() != 0)
        return {};
    return swaymsg.readAllStandardOutput();
}

std::vector<SwayOutput> ParseSwayOutputs(const QByteArray& reply)
{
    std::vector<SwayOutput> outputs;
    for (const QJsonValue value : QJsonDocument::fromJson(reply).array()) {
        const QJsonObject output = value.toObject();
        if (!output.value(QStringLiteral("active")).toBool())
            continue;
        const QRect rect = rectOf(output);
        if (rect.isEmpty())
            continue;
        outputs.push_back({rect, output.value(QStringLiteral("scale")).toDouble(1.0),
            output.value(QStringLiteral("focused")).toBool()});
    }
    return outputs;
}

std::optional<DesktopWindow> ParseSwayFocusedWindow(const QByteArray& reply)
{
    const std::optional<QJsonObject> focused = findFocused(QJsonDocument::fromJson(reply).object());
    if (!focused || !isWindow(*focused))
        return std::nullopt;
    return DesktopWindow{static_cast<DesktopWindowId>(focused->value(QStringLiteral("id")).toInteger()),
        focused->value(QStringLiteral("name")).toString().left(kMaxTitleLength), rectOf(*focused)};
}

} // namespace lv

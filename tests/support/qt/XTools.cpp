/*
 * Runs xdotool, xprop and xwininfo through RunProgram and turns their text into values. Geometry
 * goes through geometryOf, which parses xwininfo's labelled lines: ClientRect returns the size as
 * printed, while XwininfoRect adds the border and can first climb to the top-level window. Window
 * ids go out in decimal; parent ids come back in hex.
 */
#include "XTools.h"

#include "Process.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lv::test {

namespace {

QString xwininfo(const QStringList& args)
{
    return QString::fromUtf8(RunProgram(QStringLiteral("xwininfo"), args).out);
}

// A window's geometry as xwininfo prints it.
struct Geometry {
    QRect rect; // the corner xwininfo gives is outside the border already; the size is inside it
    int border = 0;
};

std::optional<Geometry> geometryOf(unsigned long window, QString* text = nullptr)
{
    const QString info = xwininfo({QStringLiteral("-id"), QString::number(window)});
    if (text)
        *text = info;
    // Finds the first "name: number" in the output, so "Width: 640" gives 640. The match is
    // case-sensitive, which keeps "Width" from matching the "Border width" line.
    auto field = [&info](const char* name) -> std::optional<int> {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        const QRegularExpressionMatch m = re.match(info);
        if (!m.hasMatch())
            return std::nullopt;
        return m.captured(1).toInt();
    };
    const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
    const auto w = field("Width"), h = field("Height"), border = field("Border width");
    if (!x || !y || !w || !h || !border)
        return std::nullopt;
    return Geometry{QRect(*x, *y, *w, *h), *border};
}

// The child of the root that holds `window`: its frame under a window manager.
unsigned long topLevelOf(unsigned long window)
{
    static const QRegularExpression parentLine(QStringLiteral("Parent window id: (0x[0-9a-fA-F]+)(.*)"));
    // Each turn asks for the parent and climbs one level. After ten levels the window reached so
    // far is returned without a failure.
    for (int depth = 0; depth < 10; ++depth) {
        const auto m = parentLine.match(xwininfo({QStringLiteral("-children"), QStringLiteral("-id"), QString::number(window)}));
        if (!m.hasMatch()) {
            ADD_FAILURE() << "no parent for window " << window;
            return window;
        }
        if (m.captured(2).contains(QStringLiteral("root window")))
            return window;
        window = m.captured(1).toULong(nullptr, 16);
    }
    return window;
}

} // namespace

bool Xdotool(const QStringList& args)
{
    const ProcessResult r = RunProgram(QStringLiteral("xdotool"), args);
    // A program that could not start keeps exitCode at -1, so it counts as failed here too.
    const bool ok = r.exitCode == 0 && !r.crashed;
    EXPECT_TRUE(ok) << "xdotool " << args.join(QLatin1Char(' ')).toStdString() << ": exit " << r.exitCode << ", "
                    << r.err.toStdString();
    return ok;
}

QString Xprop(unsigned long window, const char* property)
{
    return QString::fromUtf8(
        RunProgram(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(property)}).out)
        .trimmed();
}

std::optional<QRect> ClientRect(unsigned long window)
{
    const std::optional<Geometry> g = geometryOf(window);
    if (!g)
        return std::nullopt;
    return g->rect;
}

QRect XwininfoRect(unsigned long window, bool frame)
{
    if (frame)
        window = topLevelOf(window);
    QString text;
    const std::optional<Geometry> g = geometryOf(window, &text);
    if (!g) {
        ADD_FAILURE() << "xwininfo gives no geometry for window " << window << ": " << text.toStdString();
        return {};
    }
    // The corner stays and only the size grows, by a border on each side: 100 x 50 with a border
    // of 2 becomes 104 x 54.
    return g->rect.adjusted(0, 0, 2 * g->border, 2 * g->border);
}

} // namespace lv::test

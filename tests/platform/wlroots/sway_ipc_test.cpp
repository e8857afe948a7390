/*
 * Checks how sway's JSON replies are read, with literal replies in place of a running sway.
 * Outputs, the focused window and command results each have a parser of their own. A reply that is
 * no use gives an empty list, no window or false, and no exception is expected from it.
 */
#include "platform/wlroots/SwayIpc.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(SwayIpc, OutputsAreTheActiveOnesWithTheirLayoutAndScale)
{
    const std::vector<SwayOutput> outputs = ParseSwayOutputs(R"([
        {"name": "DP-1", "active": true, "focused": false, "scale": 2.0,
         "rect": {"x": 0, "y": 0, "width": 640, "height": 400}},
        {"name": "DP-2", "active": false, "rect": {"x": 0, "y": 0, "width": 0, "height": 0}},
        {"name": "HDMI-A-1", "active": true, "focused": true, "scale": 1.0,
         "rect": {"x": 640, "y": -100, "width": 1920, "height": 1080}}])");
    // Stops the test before the indexing below. With DP-2 dropped for being inactive, index 1 is
    // HDMI-A-1. DP-1 keeps its 640x400 although its scale is 2: the rectangle is passed on as sway
    // gave it, not multiplied.
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].rect, QRect(0, 0, 640, 400));
    EXPECT_EQ(outputs[0].scale, 2.0);
    EXPECT_FALSE(outputs[0].focused);
    EXPECT_EQ(outputs[1].rect, QRect(640, -100, 1920, 1080));
    EXPECT_TRUE(outputs[1].focused);
    EXPECT_TRUE(ParseSwayOutputs("not json").empty());
}

TEST(SwayIpc, FocusedWindowIsFoundAmongTiledAndFloatingNodes)
{
    const std::string title(120, 't');
    // Builds root, output and workspace around an unfocused window and the focused node, which
    // goes in either "nodes" or "floating_nodes". The parser therefore has to descend several
    // levels, pass over id 7 and look in both lists.
    const auto tree = [&](const char* focusedType, bool floating) {
        const std::string node = std::string(R"({"id": 42, "type": ")") + focusedType + R"(", "focused": true, "name": ")"
            + title + R"(", "rect": {"x": 10, "y": 20, "width": 300, "height": 200}})";
        const std::string other = R"({"id": 7, "type": "con", "focused": false, "name": "other",
            "rect": {"x": 0, "y": 0, "width": 5, "height": 5}})";
        const std::string workspace = std::string(R"({"id": 3, "type": "workspace", "focused": false, "nodes": [)")
            + other + (floating ? "" : "," + node) + R"(], "floating_nodes": [)" + (floating ? node : "") + "]}";
        return QByteArray::fromStdString(R"({"id": 1, "type": "root", "nodes": [{"id": 2, "type": "output", "nodes": [)"
            + workspace + "]}]}");
    };

    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "tiled");
        const std::optional<DesktopWindow> window
            = ParseSwayFocusedWindow(tree(floating ? "floating_con" : "con", floating));
        ASSERT_TRUE(window);
        EXPECT_EQ(window->id, 42u);
        EXPECT_EQ(window->outerRect, QRect(10, 20, 300, 200));
        // The title sent has 120 characters; 99 of them are kept.
        EXPECT_EQ(window->title, QString(99, QLatin1Char('t')));
    }
    EXPECT_FALSE(ParseSwayFocusedWindow(tree("workspace", false))) << "an empty workspace has the focus: no window";
}

TEST(SwayIpc, ACommandSucceedsOnlyWhenEachOfItsPartsDid)
{
    // An empty list counts as failure although no part of it failed, and so does a bare object,
    // even one that says success: only a list with at least one part, all successful, passes.
    const struct {
        const char* reply;
        bool succeeded;
    } cases[] = {
        {R"([{"success": true}])", true},
        {R"([{"success": true}, {"success": true}])", true},
        // "[id=...] resize ..., move ..." on a window sway does not know
        {R"([{"success": false, "parse_error": false, "error": "No matching node."}])", false},
        {R"([{"success": true}, {"success": false}])", false},
        {"[]", false},
        {"", false}, // no answer: socket gone or too slow
        {R"({"success": true})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwayCommandSucceeded(QByteArray(c.reply)), c.succeeded) << c.reply;
}

} // namespace
} // namespace lv

// The test program: a QGuiApplication on the xcb platform around the gtest run.
#include "output/Clipboard.h"
#include "platform/Errors.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool hasArg(int argc, char** argv, const char* wanted)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], wanted, std::strlen(wanted)) == 0)
            return true;
    return false;
}

// Child mode for the clipboard test: a copy without any application object.
int copyWithoutApplication()
{
    try {
        lv::CopyBitmapToClipboard(lv::Bitmap(3, 3, lv::PixelFormat::Bits32, true));
        std::puts("no error");
        return 1;
    } catch (const lv::Error& e) {
        std::puts(e.what());
        return 0;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (hasArg(argc, argv, "--lv-copy-without-application"))
        return copyWithoutApplication();
    const bool listOnly = hasArg(argc, argv, "--gtest_list_tests");
    testing::InitGoogleTest(&argc, argv);
    if (listOnly)
        return RUN_ALL_TESTS();
    // Raw X coordinates and Qt's must agree.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_SCALE_FACTOR");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

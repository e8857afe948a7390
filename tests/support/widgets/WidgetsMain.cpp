// gtest inside a QApplication, for the tests of real windows and dialogs on
// an X display (scripts/with-x.sh): they need an event loop and a display.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Qt's own file dialog, so that tests can drive the folder browser.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

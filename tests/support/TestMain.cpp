// Shared GoogleTest entry point: every test binary gets a QApplication so that
// engines, timers, coroutines and (offscreen) widgets all work.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    // Listing tests must work without a display server or platform plugin.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("--gtest_list_tests")) {
            return RUN_ALL_TESTS();
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Halvern"));
        QCoreApplication::setApplicationName(QStringLiteral("KIVO-VOVID-tests"));
        result = RUN_ALL_TESTS();
    }
    // Every test and object of ours is gone. What the exit handlers would
    // still tear down is Qt 6.4's sound server engine, which disconnects
    // without its main loop's lock and now and then aborts inside the sound
    // server's client library after every test passed.
    std::fflush(nullptr);
    std::_Exit(result);
}

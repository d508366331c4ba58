// Common entry of every test program: a headless Qt application around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/simulated_adapter.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    testsupport::useSimulatedAdapter();
    return RUN_ALL_TESTS();
}

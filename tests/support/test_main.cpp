// Test entry: a QApplication exists for every test binary (offscreen platform), so widget and
// non-widget tests link the same way; the services are the headless defaults until a test
// installs fakes.
#include <gtest/gtest.h>

#include <QApplication>

#include "knih/core/services.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    zelvar::knih::installDefaultServices();
    return RUN_ALL_TESTS();
}

// A second process of the instance test: builds the application object as a start would,
// prints whether it is the first instance ("first=1" or "first=0") and, with "hold", keeps
// running until its standard input closes.
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "shell/qvrapp.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    zelvar::knih::installDefaultServices();
    zelvar::shell::Qvrapp oapp;
    std::printf("first=%d\n", zelvar::knih::appState().p_firstinstance ? 1 : 0);
    std::fflush(stdout);
    if (argc > 1 && std::string(argv[1]) == "hold") {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    }
    return 0;
}

// orx-skingen: draws the skin pictures of the applications into a folder.
//
// Usage: orx-skingen OUTPUT_FOLDER
// Runs on the offscreen platform; needs no screen.
#include "SkinCatalog.h"

#include <QGuiApplication>

#include <cstdio>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The pictures must not depend on the screen the build runs on.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QString error;
    if (!orx::skin::WriteSkin(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "orx-skingen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

/*
 * Creates the test program's single QApplication on demand. It can first point the offscreen
 * platform at a screen of a given size through a JSON config file.
 */
#include "tests/support/qtapp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace testing_support {

void ensureApplication()
{
    // Static, because QApplication keeps the argc and argv it is given for its whole life.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

void ensureApplicationOnScreen(int width, int height)
{
    if (!QApplication::instance() && qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
        const QString config = QDir::temp().filePath(QString("tedsmith-screen-%1x%2-%3.json").arg(width).arg(height).arg(::getpid()));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(QString(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": %1, "height": %2, )"
                            R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                        .arg(width)
                        .arg(height)
                        .toUtf8());
            f.close();
            // Only an offscreen platform is reconfigured; if the file cannot be written, the
            // default screen is used.
            qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
        }
    }
    ensureApplication();
}

} // namespace testing_support

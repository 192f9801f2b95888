#pragma once
// The offscreen platform the GUI tests run on has one screen of 800 by 800 pixels. A test
// that needs a screen of another size calls UseOffscreenScreen from its static initMain(),
// which runs before the application, and so the platform, is created. On any other
// platform (a test run on a desktop) it changes nothing.
#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>

inline void UseOffscreenScreen(int width, int height)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    // The platform reads the file when the application starts: it lives as long as the test.
    static std::unique_ptr<QTemporaryFile> config;
    config = std::make_unique<QTemporaryFile>();
    if (!config->open())
        qFatal("cannot write the offscreen screen's configuration");
    config->write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                      .arg(width)
                      .arg(height)
                      .toUtf8());
    config->flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config->fileName().toLocal8Bit());
}

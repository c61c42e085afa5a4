// The reference of the start-up benchmark: a bare Qt program that shows a
// window and ends, printing when the window was shown, as KzClient's scripted
// runs print "script: main window shown N ms after start".
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &app, [&] {
        std::printf("bare window shown %lld ms after start\n", static_cast<long long>(started.elapsed()));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

// The floor for start-up: a bare Qt window of the given size, shown at once.
#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(argc > 2 ? std::atoi(argv[1]) : 549, argc > 2 ? std::atoi(argv[2]) : 521);
    window.show();
    return application.exec();
}

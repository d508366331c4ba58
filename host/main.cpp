#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Utility");
    QMainWindow window;
    window.setWindowTitle("Quarnel Corvane");
    window.setGeometry(1, 1, 800, 600);
    window.show();
    return app.exec();
}

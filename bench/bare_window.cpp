// The reference for bench/startup.sh: a plain Qt window of the main window's size that prints the
// wall-clock time of its first paint and ends.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
        if (painted_)
            return;
        painted_ = true;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf(
            "first-paint %lld\n",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(753, 587);
    window.show();
    return app.exec();
}

// A window program that drops a 64-byte block from its own code while Qt runs it: from a timer,
// from the slot of a simulated click, or from a paint event ("none" drops nothing). Its leak check
// at exit must name the dropping function whatever Qt frames lie below it.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Out of line, so that the block is allocated in a frame of this program's own.
__attribute__((noinline)) void DropBlock() {
    char* block = new char[64];
    std::memset(block, 0x5a, 64);
}

__attribute__((noinline)) void LeakOnTimer() { DropBlock(); }
__attribute__((noinline)) void LeakOnClick() { DropBlock(); }
__attribute__((noinline)) void LeakOnPaint() { DropBlock(); }

class PaintedWidget : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        if (painted_) return;
        painted_ = true;
        LeakOnPaint();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

  private:
    bool painted_ = false;
};

// The check scans the stack conservatively: a dropped address left in a dead frame below the
// frames of the exit would hide the leak, so those frames are overwritten first.
__attribute__((noinline)) void ScrubStack() {
    volatile char room[256 * 1024];
    for (volatile char& c : room) c = 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string way = argc > 1 ? argv[1] : "";
    // A way that never gets its event ends the program with its own code, not a leak report.
    QTimer::singleShot(60000, &app, [] {
        std::fputs("the awaited event never came\n", stderr);
        QCoreApplication::exit(2);
    });
    int result = 0;
    if (way == "timer") {
        QTimer::singleShot(0, &app, [] {
            LeakOnTimer();
            QCoreApplication::quit();
        });
        result = app.exec();
    } else if (way == "click") {
        QPushButton button("Leak");
        QObject::connect(&button, &QPushButton::clicked, [] { LeakOnClick(); });
        button.show();
        if (!QTest::qWaitForWindowExposed(&button, 60000)) return 2;
        QTest::mouseClick(&button, Qt::LeftButton);
    } else if (way == "paint") {
        PaintedWidget widget;
        widget.resize(120, 80);
        widget.show();
        result = app.exec();
    } else if (way == "none") {
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        result = app.exec();
    } else {
        std::fprintf(stderr, "usage: %s timer|click|paint|none\n", argv[0]);
        return 2;
    }
    ScrubStack();
    return result;
}

// The leaving client as a Qt program: its windows live on this thread, which turns the event
// loop while it waits, and the application goes when main returns, before the process ends.
#include <QApplication>

#include "leaving_client.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return vq4ExitClient(argc, argv, [] { QApplication::processEvents(); });
}

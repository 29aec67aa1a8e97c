#include "application.h"

#include "messagebox.h"

#include <csignal>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Past a file-size limit (ulimit -f) a write then fails and is reported, instead of killing the program
    // in the middle of a copy.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(error);
        return false;
    }
}

void Application::showException(const std::exception& error)
{
    MessageBox::show(QApplication::activeWindow(), MessageBox::Critical, QApplication::applicationDisplayName(),
                     QString::fromUtf8(error.what()), QMessageBox::Ok, QMessageBox::Ok);
}

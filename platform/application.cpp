#include "application.h"

#include "messagebox.h"

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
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

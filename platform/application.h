#pragma once

#include <QApplication>

#include <exception>
#include <type_traits>
#include <utility>

// The application object: an exception that no handler caught ends only the action that raised it, and a
// write past the file-size limit fails with an error instead of ending the process.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The default error box: the exception's own message in a critical box.
    static void showException(const std::exception& error);
};

// Runs one user action; an exception it raises is shown in the default error box and goes no further,
// so it never unwinds through the toolkit's own frames.
template <typename Action>
void guarded(Action&& action)
{
    try {
        std::forward<Action>(action)();
    } catch (const std::exception& error) {
        Application::showException(error);
    }
}

// The slot of connectGuarded for signals with arguments. Its call is constrained, so that the toolkit,
// counting the arguments the slot takes, sees a call with the wrong number fail instead of instantiating it.
template <typename Functor>
struct GuardedSlot
{
    Functor functor;

    template <typename... Args>
    requires std::is_invocable_v<Functor&, Args...>
    void operator()(Args&&... args)
    {
        guarded([&] { functor(std::forward<Args>(args)...); });
    }
};

// Connects a signal to a functor run as one guarded user action; the functor takes the signal's
// arguments, the first few of them, or none.
template <typename Sender, typename Signal, typename Functor>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, Functor functor)
{
    if constexpr (std::is_invocable_v<Functor&>)
        return QObject::connect(sender, signal, context,
                                [functor = std::move(functor)]() mutable { guarded(functor); });
    else
        return QObject::connect(sender, signal, context, GuardedSlot<Functor>{std::move(functor)});
}

// Connects a signal to a handler of the receiver that takes no arguments, run as one guarded user action.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectAction(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)())
{
    return connectGuarded(sender, signal, receiver, [receiver, handler] { (receiver->*handler)(); });
}

// Creates a form and runs its creation handler; an error raised there is shown and the form is kept in
// the state reached, so that start-up goes on with the next form.
template <typename Form>
Form* createForm()
{
    auto* form = new Form();
    guarded([form] { form->FormCreate(); });
    return form;
}

#pragma once
// The guard a handler runs under, so that no exception crosses a Qt signal: a
// TollwardError shows its message, a SilentAbort ends the handler quietly, and any other
// exception shows its text in a message that says the operation was stopped.
#include <QObject>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class Prompter;

void RunGuarded(Prompter &prompter, const std::function<void()> &handler);

// The message for an exception the program has no message of its own for.
QString UnexpectedErrorText(const std::exception &error);

namespace GuardedDetail {

template <typename Receiver, typename Slot, typename Args, std::size_t... I>
constexpr bool takesLeading(std::index_sequence<I...>)
{
    if constexpr (std::is_member_function_pointer_v<Slot>)
        return std::is_invocable_v<Slot &, Receiver *, std::tuple_element_t<I, Args>...>;
    else
        return std::is_invocable_v<Slot &, std::tuple_element_t<I, Args>...>;
}

template <typename Receiver, typename Slot, typename Args, std::size_t... I>
void callLeading(Receiver *receiver, Slot &slot, Args &args, std::index_sequence<I...>)
{
    if constexpr (std::is_member_function_pointer_v<Slot>)
        std::invoke(slot, receiver, std::get<I>(args)...);
    else
        std::invoke(slot, std::get<I>(args)...);
}

// Calls the slot with as many of the signal's leading arguments as it takes, as
// QObject::connect does: a member function on the receiver, anything else on its own.
template <std::size_t Count, typename Receiver, typename Slot, typename Args>
void invokeLeading(Receiver *receiver, Slot &slot, Args &args)
{
    if constexpr (takesLeading<Receiver, Slot, Args>(std::make_index_sequence<Count>()))
        callLeading(receiver, slot, args, std::make_index_sequence<Count>());
    else if constexpr (Count > 0)
        invokeLeading<Count - 1>(receiver, slot, args);
    else
        static_assert(Count > 0, "the slot cannot take the signal's arguments");
}

} // namespace GuardedDetail

// QObject::connect whose slot runs under RunGuarded: an exception it throws becomes the
// standard error display instead of ending the program. The prompter is the receiver's,
// found by `Prompter &GuardPrompter(const Receiver &)` declared beside the receiver's
// class. The slot is a member function of the receiver or a callable; like a plain
// connection it ends when the sender or the receiver is destroyed.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Receiver *receiver, Slot slot)
{
    return QObject::connect(sender, signal, receiver, [receiver, slot](auto &&...args) mutable -> void {
        auto values = std::forward_as_tuple(args...);
        RunGuarded(GuardPrompter(*receiver),
                   [&] { GuardedDetail::invokeLeading<sizeof...(args)>(receiver, slot, values); });
    });
}

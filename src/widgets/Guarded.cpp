#include "widgets/Guarded.h"

#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "util/mrvnzUtils.h"

#include <new>

void RunGuarded(Prompter &prompter, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const SilentAbort &) {
    } catch (const TollwardError &e) {
        prompter.error(e.message());
    } catch (const std::exception &e) {
        prompter.error(UnexpectedErrorText(e));
    }
}

QString UnexpectedErrorText(const std::exception &error)
{
    QString cause = QString::fromLocal8Bit(error.what());
    if (dynamic_cast<const std::bad_alloc *>(&error))
        cause = QStringLiteral("Not enough memory (") + cause + u')';
    return QStringLiteral("Tollward stopped this operation after an unexpected error:\r\n") + cause
           + QStringLiteral("\r\n\r\nPlease tell ") + SupportEmail()
           + QStringLiteral(" what you were doing when it happened.");
}

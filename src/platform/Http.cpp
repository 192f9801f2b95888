#include "Http.h"

QString HttpFailureCause(const HttpResponse &response)
{
    if (response.ok)
        return QString();
    const bool refused = response.failure == HttpFailure::Status
                         || (response.failure == HttpFailure::None && response.status != 0);
    if (refused)
        return QStringLiteral("HTTP ") + QString::number(response.status)
               + (response.errorText.isEmpty() ? QString() : QLatin1Char(' ') + response.errorText);
    return response.errorText.isEmpty() ? QStringLiteral("No answer from the server") : response.errorText;
}

#pragma once

#include "platform/SourcedError.h"

#include <QString>

#include <exception>

namespace cafe::balance {

inline QString applicationTitle() { return QStringLiteral("Zorvane Network Balance"); }

// A failure of the balance's data operations, with the number, source and description the menu shows.
class BalanceError : public SourcedError {
public:
    BalanceError(int number, QString description, QString source = applicationTitle())
        : SourcedError(number, std::move(description), std::move(source))
    {
    }

    static constexpr int noLocalCafe = 3000;
    static constexpr int noNetworkCafes = 31000;
    static constexpr int badCafeId = 31001;
    static constexpr int badPeerFile = 31002;
    static constexpr int badArgument = 31003;
    static constexpr int fileOperation = 31004;
};

// The source and description an error box or the log shows of a failure.
struct Failure {
    QString source;
    QString description;
};

// A failure with its own source keeps it; any other failure comes from the application.
Failure failureOf(const std::exception_ptr& error);

} // namespace cafe::balance

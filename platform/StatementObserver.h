#pragma once

#include <QString>
#include <QVariantList>

namespace cafe {

// For benchmarks: sees each statement of this process with its bound values (as sent) before it runs, so that
// the same statements can be timed through the bare client libraries. Not for use while statements run.
class StatementObserver {
public:
    using Callback = void (*)(const QString& sql, const QVariantList& values);
    // nullptr stops observing.
    static void set(Callback callback);
    static void notify(const QString& sql, const QVariantList& values);
};

} // namespace cafe

#include "tools/runner/Runner.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZorvaneRunner"));
    return cafe::runRunner(app);
}

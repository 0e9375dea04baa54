#include "engine/Registration.h"
#include "seatstore/Registration.h"
#include "tools/runner/Runner.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZorvaneRunner"));
    // The runner closes the customer's session when it replaces a client that stopped answering.
    cafe::KolmDataEngine::registerClasses();
    cafe::KolmSeatStore::registerClasses();
    return cafe::runRunner(app);
}

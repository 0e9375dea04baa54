#include "balance/window/KolmBalanceApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KolmBalance"));
    QApplication::setApplicationVersion(QStringLiteral("4.0.0"));
    return cafe::balance::runKolmBalance(app, cafe::balance::balanceFolderFromEnvironment());
}

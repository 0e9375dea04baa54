#include "engine/Registration.h"
#include "platform/EngineError.h"
#include "platform/ObjectFactory.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

using cafe::EngineError;
using cafe::ObjectFactory;

class Factory : public ::testing::Test {
protected:
    void SetUp() override { cafe::KolmDataEngine::registerClasses(); }
};

int errorNumberOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EngineError& e) {
        EXPECT_FALSE(e.text().isEmpty());
        return e.number();
    }
    return 0;
}

TEST_F(Factory, MatchesIdentifiersWithoutRegardToCase)
{
    for (const char* id : {"KolmDataEngine.clsDataAccess", "KolmDataEngine.ClsDataAccess", "kolmdataengine.CLSDATAACCESS"}) {
        auto engine = ObjectFactory::createDataAccess(QString::fromLatin1(id));
        ASSERT_TRUE(engine) << id;
        EXPECT_EQ(engine->getVersion(), QStringLiteral("KolmDataEngine 4.0 build 107"));
    }
    auto security = ObjectFactory::createSecurity(QStringLiteral("KOLMDATAENGINE.clssecurity"));
    ASSERT_TRUE(security);
    EXPECT_TRUE(security->allowAction(QStringLiteral("SetRate"), 2));
}

TEST_F(Factory, TheEngineServesTheWorkstationInterface)
{
    auto engine = ObjectFactory::createWorkstationDataAccess(QStringLiteral("KolmDataEngine.ClsDataAccess"));
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->getVersion(), QStringLiteral("KolmDataEngine 4.0 build 107"));
}

TEST_F(Factory, AcceptsThisComputerUnderEachOfItsNames)
{
    for (const QString& server : {QString(), QStringLiteral("localhost"), QStringLiteral("LOCALHOST"),
             QStringLiteral("127.0.0.1"), QSysInfo::machineHostName(), QSysInfo::machineHostName().toUpper()}) {
        EXPECT_TRUE(ObjectFactory::createSecurity(QStringLiteral("KolmDataEngine.clsSecurity"), server)) << server.toStdString();
    }
}

TEST_F(Factory, RefusesWithANumberedError)
{
    EXPECT_EQ(errorNumberOf([] { ObjectFactory::create(QStringLiteral("KolmDataEngine.clsNothing")); }),
        ObjectFactory::ERR_CLASS_NOT_REGISTERED);
    EXPECT_EQ(errorNumberOf([] { ObjectFactory::create(QString()); }), ObjectFactory::ERR_CLASS_NOT_REGISTERED);
    EXPECT_EQ(errorNumberOf([] {
        ObjectFactory::create(QStringLiteral("KolmDataEngine.clsDataAccess"), QStringLiteral("counter-pc-7"));
    }),
        ObjectFactory::ERR_REMOTE_SERVER_UNAVAILABLE);
    EXPECT_EQ(errorNumberOf([] { ObjectFactory::createDataAccess(QStringLiteral("KolmDataEngine.clsSecurity")); }),
        ObjectFactory::ERR_INTERFACE_NOT_SUPPORTED);
}

} // namespace

// One editor per user: a second start reaches the first and asks it to come forward.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace gf;

TEST(SingleInstance, SecondStartReachesTheFirst) {
    const QString key = QStringLiteral("gf-test-") + QUuid::createUuid().toString(QUuid::Id128);
    TSingleInstance lonely(key);
    EXPECT_FALSE(lonely.SignalRunningInstance(200)); // nobody runs yet

    TSingleInstance first(key);
    ASSERT_TRUE(first.Listen());
    int raised = 0;
    QObject::connect(&first, &TSingleInstance::RaiseRequested, [&] { ++raised; });

    TSingleInstance second(key);
    EXPECT_TRUE(second.SignalRunningInstance());
    QElapsedTimer timer;
    timer.start();
    while (raised == 0 && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(raised, 1);
}

// The choice of how pixels reach the X server lasts only while it is held, so
// programs started later (the magnifier) keep Qt's default; a setting the user
// made stands.
#include "app/image_transfer_choice.h"

#include <QtTest>

using namespace velmora;

class ImageTransferChoiceTest : public QObject {
    Q_OBJECT
  private slots:
    void held_only_while_it_lives() {
        qunsetenv("QT_XCB_NO_MITSHM");
        {
            ImageTransferChoice choice;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
            QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), QByteArray("1"));
#endif
        }
        QVERIFY(!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
    }

    void the_users_own_setting_stands() {
        qputenv("QT_XCB_NO_MITSHM", "0");
        { ImageTransferChoice choice; }
        QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), QByteArray("0"));
        qunsetenv("QT_XCB_NO_MITSHM");
    }
};

QTEST_GUILESS_MAIN(ImageTransferChoiceTest)
#include "image_transfer_choice_test.moc"

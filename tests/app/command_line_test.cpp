// --help and --version of the real program: their text, status 0, and
// nothing started (no folder, no window, no lock).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "base/constants.h"

using namespace velmora;

class CommandLineTest : public QObject {
    Q_OBJECT
  private slots:
    void flags_answer_without_starting_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList{"--help"}
                                << QStringLiteral("사용법: velmora [--help] [--version]\n");
        QTest::newRow("--version") << QStringList{"--version"} << "Velmora " + APP_VERSION + "\n";
        QTest::newRow("--version after another argument")
            << QStringList{"-x", "--version"} << "Velmora " + APP_VERSION + "\n";
    }
    void flags_answer_without_starting() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString exe = dir.filePath("velmora");
        QVERIFY(
            QFile::copy(QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("velmora"), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(exe, args);
        const bool ended = p.waitForFinished(20000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        QVERIFY2(ended, "the program started instead of answering");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.startsWith(expected), qPrintable(out));
        // Started nothing: not even the data folder exists.
        QVERIFY(!QFileInfo::exists(dir.filePath("data")));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"

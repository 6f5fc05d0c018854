// One copy per data folder, checked with the real program (offscreen): a
// later start hands over to the running copy and ends without writing; a
// killed copy does not keep the next start out.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

#include "app/single_copy.h"

using namespace velmora;

namespace {

// A throw-away program folder holding a copy of the built program.
class ProgramFolder {
  public:
    ProgramFolder() {
        QDir().mkpath(base());
        QFile::copy(QDir(qEnvironmentVariable("VELMORA_BIN_DIR")).filePath("velmora"), exe());
        QFile::setPermissions(exe(), QFile::permissions(exe()) | QFileDevice::ExeOwner);
    }
    QString base() const { return dir_.filePath("program"); }
    QString exe() const { return base() + "/velmora"; }
    QString data() const { return base() + "/data"; }

    // A start of the program in this folder, offscreen.
    std::unique_ptr<QProcess> start(const QStringList& args = {}) const {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("VELMORA_PLATFORM");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(base());
        p->start(exe(), args);
        p->waitForStarted(10000);
        return p;
    }

    // Where the running copy listens, once it does (Unix: a socket file).
    QString channel_path() const {
        return QDir(QDir::tempPath()).filePath(single_copy_channel_name(data()));
    }

    // Every file under data/ with a digest of its bytes.
    QMap<QString, QByteArray> data_files() const {
        QMap<QString, QByteArray> out;
        QDirIterator it(data(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
            out.insert(QDir(data()).relativeFilePath(path),
                       QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        }
        return out;
    }

  private:
    QTemporaryDir dir_;
};

void end(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.kill();
    p.waitForFinished(10000);
}

}  // namespace

class SingleCopyTest : public QObject {
    Q_OBJECT
  private slots:
    void later_start_hands_over_and_writes_nothing() {
        ProgramFolder folder;
        auto first = folder.start();
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(folder.channel_path()) || first->state() == QProcess::NotRunning,
            30000);
        QVERIFY2(first->state() == QProcess::Running, first->readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(folder.data() + "/config.json"));
        const QMap<QString, QByteArray> before = folder.data_files();

        for (int i = 0; i < 2; ++i) {
            auto later = folder.start();
            const bool ended = later->waitForFinished(40000);
            end(*later);
            QVERIFY2(ended, "a second copy runs beside the first");
            QCOMPARE(later->exitStatus(), QProcess::NormalExit);
            QCOMPARE(later->exitCode(), 0);
            const QByteArray errors = later->readAllStandardError();
            QVERIFY2(!errors.contains("did not answer"), errors.constData());
        }
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(folder.data_files(), before);
        end(*first);
    }

    // A copy killed outright leaves its lock file (and on Unix its socket
    // file) behind; neither keeps the next start out.
    void killed_copy_does_not_block_the_next_start() {
        ProgramFolder folder;
        auto killed = folder.start();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder.channel_path()), 30000);
        const qint64 killed_pid = killed->processId();
        end(*killed);
        QVERIFY(QFileInfo::exists(folder.data() + "/velmora.lock"));

        auto next = folder.start();
        // Read only: taking it here would keep the next start out.
        const SingleCopyLock lock(folder.data());
        QTRY_VERIFY_WITH_TIMEOUT(lock.holder_pid() == quint32(next->processId()) ||
                                     next->state() == QProcess::NotRunning,
                                 30000);
        QVERIFY2(next->state() == QProcess::Running, next->readAllStandardError().constData());
        QVERIFY(lock.holder_pid() != quint32(killed_pid));

        // It listens where the killed copy's socket was.
        auto later = folder.start();
        QVERIFY(later->waitForFinished(40000));
        QCOMPARE(later->exitCode(), 0);
        QVERIFY2(!later->readAllStandardError().contains("did not answer"), "no answer");
        QCOMPARE(next->state(), QProcess::Running);
        end(*next);
    }

    void lock_is_held_until_its_holder_lets_go() {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleCopyLock>(dir.path());
        QVERIFY(first->try_take());
        SingleCopyLock second(dir.path());
        QVERIFY(!second.try_take());
        QVERIFY(second.held_elsewhere());
        QCOMPARE(second.holder_pid(), quint32(QCoreApplication::applicationPid()));
        first.reset();
        QVERIFY(second.try_take());
    }

    // No copy listens (one that is starting, or ending): the later start
    // becomes the one copy once the lock is let go, and ends when it is not.
    void later_start_waits_for_the_lock_data() {
        QTest::addColumn<bool>("let_go");
        QTest::addColumn<int>("expected");
        QTest::newRow("holder ends") << true << int(LaterStart::TookOver);
        QTest::newRow("holder stays") << false << int(LaterStart::NoAnswer);
    }
    void later_start_waits_for_the_lock() {
        QFETCH(bool, let_go);
        QFETCH(int, expected);
        QTemporaryDir dir;
        auto holder = std::make_unique<SingleCopyLock>(dir.path());
        QVERIFY(holder->try_take());
        SingleCopyLock later(dir.path());
        QVERIFY(!later.try_take());
        std::thread ending([&] {
            if (let_go) holder.reset();
        });
        const LaterStart outcome =
            hand_over_to_running_copy(later, dir.path(), let_go ? 30000 : 300);
        ending.join();
        QCOMPARE(int(outcome), expected);
        if (let_go) QVERIFY(later.try_take());
    }

    void channel_names_differ_by_folder_only() {
        QTemporaryDir a, b;
        QCOMPARE(single_copy_channel_name(a.path()), single_copy_channel_name(a.path() + "/."));
        QVERIFY(single_copy_channel_name(a.path()) != single_copy_channel_name(b.path()));
    }
};

QTEST_GUILESS_MAIN(SingleCopyTest)
#include "single_copy_test.moc"

// The publisher's signing tool as the publisher runs it.
#include "update/release_manifest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};
Run sign_tool(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("VELMORA_BIN_DIR",
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")) +
                QStringLiteral("/velmora_sign"),
            args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class VelmoraSignTest : public QObject {
    Q_OBJECT
private slots:
    void keygen_never_replaces_a_key_by_accident();
    void release_is_made_signed_and_verified();
};

void VelmoraSignTest::keygen_never_replaces_a_key_by_accident() {
    QTemporaryDir tmp;
    const QString key = tmp.filePath("publisher.key");
    const Run first = sign_tool({"keygen", key});
    QCOMPARE(first.code, 0);
    const QByteArray public_key = first.out.trimmed();
    QCOMPARE(public_key.size(), 64);
    // Readable by its owner only.
    QCOMPARE(QFile(key).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner |
                                          QFile::WriteOwner),
             QFileDevice::Permissions());
    const QByteArray secret = read(key);
    QCOMPARE(secret.size(), 64);

    const Run again = sign_tool({"keygen", key});
    QCOMPARE(again.code, 1);
    QVERIFY2(again.err.contains("--force"), again.err.constData());
    QCOMPARE(read(key), secret);

    const Run shown = sign_tool({"pubkey", key});
    QCOMPARE(shown.code, 0);
    QCOMPARE(shown.out.trimmed(), public_key);

    const Run forced = sign_tool({"keygen", "--force", key});
    QCOMPARE(forced.code, 0);
    QVERIFY(read(key) != secret);
    QCOMPARE(sign_tool({"pubkey", key}).out.trimmed(), forced.out.trimmed());
    QCOMPARE(QFile(key).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());

    QCOMPARE(sign_tool({"pubkey", tmp.filePath("missing.key")}).code, 1);
}

void VelmoraSignTest::release_is_made_signed_and_verified() {
    QTemporaryDir tmp;
    const QString key = tmp.filePath("publisher.key");
    const QByteArray public_key = sign_tool({"keygen", key}).out.trimmed();
    const QString platform = QStringLiteral("linux-x64");
    const QString archive = tmp.filePath(QStringLiteral("Velmora-linux-x64.zip"));
    {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK archive bytes");
    }
    // An archive under another name is refused: the server name is signed.
    QFile::copy(archive, tmp.filePath("Velmora.zip"));
    QCOMPARE(sign_tool({"release", key, tmp.filePath("Velmora.zip"), "2.4.0", platform}).code, 1);

    const Run made = sign_tool({"release", key, archive, "2.4.0", platform, "10"});
    QCOMPARE(made.code, 0);
    const QString manifest = tmp.filePath("Velmora-linux-x64.manifest");
    const QByteArray text = read(manifest);
    velmora::release::Manifest m;
    QCOMPARE(velmora::release::parse(text.toStdString(), m), std::string());
    QCOMPARE(m.version, std::string("2.4.0"));
    QCOMPARE(m.platform, platform.toStdString());
    QCOMPARE(m.size, quint64(16));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QVERIFY(m.expires > now + 9 * 86400 && m.expires <= now + 10 * 86400 + 60);
    QCOMPARE(read(manifest + ".sig").size(), 64);

    const Run good = sign_tool({"verify", QString::fromLatin1(public_key), manifest});
    QCOMPARE(good.code, 0);
    QVERIFY2(good.out.startsWith("good signature"), good.out.constData());

    const QByteArray other_key = sign_tool({"keygen", tmp.filePath("other.key")}).out.trimmed();
    QCOMPARE(sign_tool({"verify", QString::fromLatin1(other_key), manifest}).code, 1);

    {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x");
    }
    const Run changed = sign_tool({"verify", QString::fromLatin1(public_key), manifest});
    QCOMPARE(changed.code, 1);
    QVERIFY2(changed.out.contains("does not match"), changed.out.constData());
}

QTEST_GUILESS_MAIN(VelmoraSignTest)
#include "velmora_sign_test.moc"

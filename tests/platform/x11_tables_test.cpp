// The X11 layer's pure parts: the virtual-key to keysym table and the process
// name read from /proc.
#include "base/hotkey_string.h"
#include "platform/x11/proc_process_name.h"
#include "platform/x11/x11_key_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace velmora::platform::x11;

class X11TablesTest : public QObject {
    Q_OBJECT

  private slots:
    void every_key_name_and_modifier_code_has_its_own_keysym() {
        // Remembers which virtual key claimed each keysym. If two keys shared one, holding the
        // first would also read as holding the second.
        std::map<unsigned long, int> owner;
        for (int vk : velmora::VK_TO_KEYNAME().keys()) {
            const auto& syms = keysyms_for_vk(vk);
            QVERIFY2(!syms.empty(), qPrintable(velmora::VK_TO_KEYNAME().value(vk)));
            for (unsigned long sym : syms) {
                QVERIFY2(!owner.count(sym), qPrintable(velmora::VK_TO_KEYNAME().value(vk)));
                owner[sym] = vk;
            }
        }
        // These codes are Shift, Ctrl and Alt, first without a side and then left and right. They
        // stay out of the uniqueness check, because a code without a side covers the keysyms of
        // both sides.
        for (int vk : {0x10, 0x11, 0x12, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5})
            QVERIFY(!keysyms_for_vk(vk).empty());
        QCOMPARE(keysyms_for_vk(0x10).size(), size_t(2));  // either Shift
        // A code without an entry gives an empty list.
        QVERIFY(keysyms_for_vk(0x07).empty());
    }

    void image_name_is_the_lower_case_base_of_argv0() {
        // The explicit lengths keep the zero bytes in the array. The program name ends at the
        // first zero, and both slashes and backslashes separate folders, even mixed in one path.
        const std::pair<QByteArray, QString> cases[] = {
            {QByteArray("/opt/ro/Ragexe.exe\0--x\0", 24), "ragexe.exe"},
            {QByteArray("C:\\Games\\RO\\RAGEXE.EXE\0", 23), "ragexe.exe"},
            {QByteArray("Z:\\home\\u/ro\\Sakexe.exe"), "sakexe.exe"},
            {QByteArray("velmora"), "velmora"},
            {QByteArray("\0", 1), ""},
            {QByteArray(), ""},
        };
        for (const auto& [cmdline, expected] : cases)
            QCOMPARE(image_name_from_cmdline(cmdline), expected);
    }

    void proc_lookup_uses_cmdline_then_comm() {
        // Reads the test's own entry in the real /proc, so this part needs a running Linux system.
        QCOMPARE(proc_process_image_name(QCoreApplication::applicationPid()),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower());
        // The second argument replaces /proc with a folder in which the test decides what a
        // process looks like.
        QTemporaryDir proc;
        QDir(proc.path()).mkpath("77");
        QFile cmdline(proc.filePath("77/cmdline"));
        // With nothing in cmdline the name comes from comm, without its line break and in lower
        // case: "Kworker\n" gives "kworker".
        QVERIFY(cmdline.open(QIODevice::WriteOnly));  // empty, as for kernel threads
        cmdline.close();
        QFile comm(proc.filePath("77/comm"));
        QVERIFY(comm.open(QIODevice::WriteOnly));
        comm.write("Kworker\n");
        comm.close();
        QCOMPARE(proc_process_image_name(77, proc.path()), QStringLiteral("kworker"));
        // A process without a folder gives an empty name, and so does the id 0.
        QCOMPARE(proc_process_image_name(78, proc.path()), QString());
        QCOMPARE(proc_process_image_name(0), QString());
    }
};

QTEST_MAIN(X11TablesTest)
#include "x11_tables_test.moc"

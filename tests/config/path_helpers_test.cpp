/*
 * Checks the conversion between file names stored in the config and real paths. resolve_under_dir
 * turns a stored value into a full path, store_path_relative_if_under goes the other way for files
 * inside the base folder, and safe_pixmap loads an icon by its stored name, giving a null pixmap
 * when there is nothing to show.
 */
#include "config/path_helpers.h"
#include "support/temp_data_dir.h"

#include <QImage>
#include <QtTest>

using namespace velmora;
using velmora::testing::TempDataDir;

class PathHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void resolves_stored_values();
    void stores_relative_only_inside_base();
    void safe_pixmap_never_fails();
};

void PathHelpersTest::resolves_stored_values() {
    TempDataDir tmp(true);
    const AppPaths& p = tmp.paths();
    const QString sounds = p.SOUND_DIR;
    QCOMPARE(resolve_under_dir(sounds, ""), QString());
    QCOMPARE(resolve_under_dir(sounds, "  "), QString());
    // A lone backslash counts as a separator with no name around it, so the result is empty and
    // not the folder itself.
    QCOMPARE(resolve_under_dir(sounds, "\\"), QString());
    QCOMPARE(resolve_under_dir(sounds, "/abs/bell.mp3"), QStringLiteral("/abs/bell.mp3"));
    QCOMPARE(resolve_under_dir(sounds, "sub\\bell.mp3"), sounds + "/sub/bell.mp3");
    // Backslashes at either end are stripped, so this stays relative, unlike the leading forward
    // slash above, which marks an absolute path.
    QCOMPARE(resolve_under_dir(sounds, "\\\\bell.mp3\\\\"), sounds + "/bell.mp3");
    // Names under icons/item and icons/skill resolve to the resource folder. Others starting with
    // icons/ lose that prefix and go under ICON_DIR.
    QCOMPARE(resolve_under_dir(p.ICON_DIR, "icons/item/501.png"), p.RES_BASE + "/icons/item/501.png");
    QCOMPARE(resolve_under_dir(p.ICON_DIR, "icons/skill/28.png"), p.RES_BASE + "/icons/skill/28.png");
    QCOMPARE(resolve_under_dir(p.ICON_DIR, "icons/mine/a.png"), p.ICON_DIR + "/mine/a.png");
    QCOMPARE(resolve_under_dir(p.ICON_DIR, "icons/"), p.ICON_DIR);
    QCOMPARE(resolve_under_dir(p.ICON_DIR, "npc.png"), p.ICON_DIR + "/npc.png");
}

void PathHelpersTest::stores_relative_only_inside_base() {
    TempDataDir tmp;
    const QString base = tmp.paths().SOUND_DIR;
    QCOMPARE(store_path_relative_if_under(base, base + "/sub/x.mp3"), QStringLiteral("sub/x.mp3"));
    QCOMPARE(store_path_relative_if_under(base, base + "/x.mp3"), QStringLiteral("x.mp3"));
    const QString outside = tmp.root() + "/elsewhere/x.mp3";
    QCOMPARE(store_path_relative_if_under(base, outside), outside);
    const QString sibling = tmp.paths().BASE + "/soundsX/x.mp3";  // shares a prefix, not inside
    QCOMPARE(store_path_relative_if_under(base, sibling), sibling);
}

void PathHelpersTest::safe_pixmap_never_fails() {
    TempDataDir tmp;
    QDir().mkpath(tmp.paths().ICON_DIR);
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(tmp.paths().ICON_DIR + "/npc.png"));
    tmp.write_file("base/icons/broken.png", "not an image");
    // The width of 4 proves that the saved image was loaded and not some substitute.
    QCOMPARE(safe_pixmap("npc.png").width(), 4);
    QVERIFY(safe_pixmap("").isNull());
    QVERIFY(safe_pixmap("missing.png").isNull());
    QVERIFY(safe_pixmap("broken.png").isNull());
}

// QPixmap needs a GUI application object, so the guiless main would not do here.
QTEST_MAIN(PathHelpersTest)
#include "path_helpers_test.moc"

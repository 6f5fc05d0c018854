#include "app/app_icon.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStyle>
#include <QtTest>

#include "base/app_paths.h"
#include "app/checkbox_images.h"
#include "support/temp_data_dir.h"

using namespace velmora;
using namespace velmora::testing;

namespace {

// The icon the program ships, as a real ICO file to copy into place.
QByteArray shipped_icon() {
    QFile f(qEnvironmentVariable("VELMORA_BIN_DIR") + "/resources/icons/app.ico");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString rel_to_root(const TempDataDir& dir, const QString& absolute) {
    return QDir(dir.root()).relativeFilePath(absolute);
}

}  // namespace

class AppIconTest : public QObject {
    Q_OBJECT
  private slots:
    void icon_files_are_tried_in_order();
    void without_icon_files_the_standard_icon_is_used();
    void shipped_icon_loads();
    void indicator_images_are_drawn();
    void only_missing_images_are_drawn_again();
    void indicator_style_rules();
};

void AppIconTest::icon_files_are_tried_in_order() {
    TempDataDir dir(true);
    const QByteArray ico = shipped_icon();
    QVERIFY(!ico.isEmpty());
    QCOMPARE(app_icon_file(), QString());

    dir.write_file(rel_to_root(dir, dir.paths().RES_BASE + "/icons/app.ico"), ico);
    QCOMPARE(app_icon_file(), dir.paths().RES_BASE + "/icons/app.ico");
    dir.write_file(rel_to_root(dir, dir.paths().APP_ICON_PATH), ico);
    QCOMPARE(app_icon_file(), dir.paths().APP_ICON_PATH);
    dir.write_file(rel_to_root(dir, dir.paths().RES_BASE + "/pp3.ico"), ico);
    QCOMPARE(app_icon_file(), dir.paths().RES_BASE + "/pp3.ico");
}

void AppIconTest::without_icon_files_the_standard_icon_is_used() {
    TempDataDir dir(true);
    const QIcon icon = choose_app_icon();
    QVERIFY(!icon.isNull());
    const QImage expected =
        QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32).toImage();
    QCOMPARE(icon.pixmap(32).toImage(), expected);
}

void AppIconTest::shipped_icon_loads() {
    TempDataDir dir(true);
    dir.write_file(rel_to_root(dir, dir.paths().APP_ICON_PATH), shipped_icon());
    const QIcon icon = choose_app_icon();
    QVERIFY(!icon.isNull());
    const QImage img = icon.pixmap(48).toImage();
    QVERIFY(!img.isNull());
    // Our own drawing: an opaque dark face (the small sizes are palette-reduced).
    const QColor face = img.pixelColor(img.width() / 2, img.height() * 3 / 4);
    QCOMPARE(face.alpha(), 255);
    QVERIFY(qGray(face.rgb()) < 0x40);
}

void AppIconTest::indicator_images_are_drawn() {
    TempDataDir dir;
    const auto [unchecked, checked] = ensure_checkbox_indicator_assets();
    QCOMPARE(unchecked, dir.paths().DATA_CACHE_DIR + "/_chk_unchecked.png");
    QCOMPARE(checked, dir.paths().DATA_CACHE_DIR + "/_chk_checked.png");

    const QImage off(unchecked), on(checked);
    QCOMPARE(off.size(), QSize(14, 14));
    QCOMPARE(on.size(), QSize(14, 14));
    QCOMPARE(off.pixelColor(0, 0), QColor("#8a8a8a"));  // outline
    QCOMPARE(off.pixelColor(13, 13), QColor("#8a8a8a"));
    QCOMPARE(off.pixelColor(6, 6), QColor("#2b2b2b"));  // fill
    QCOMPARE(on.pixelColor(0, 0), QColor("#8a8a8a"));
    QCOMPARE(on.pixelColor(2, 2), QColor("#3daee9"));  // checked fill
    QCOMPARE(on.pixelColor(12, 12), QColor("#3daee9"));
    QCOMPARE(on.pixelColor(6, 10), QColor("#ffffff"));  // the tick's corner
    QCOMPARE(on.pixelColor(9, 6), QColor("#ffffff"));
}

void AppIconTest::only_missing_images_are_drawn_again() {
    TempDataDir dir;
    const auto first = ensure_checkbox_indicator_assets();
    QFile::remove(first.second);
    dir.write_file(rel_to_root(dir, first.first), "mine");
    const auto second = ensure_checkbox_indicator_assets();
    QCOMPARE(second, first);
    QCOMPARE(dir.read_file(first.first), QByteArray("mine"));
    QCOMPARE(QImage(first.second).size(), QSize(14, 14));

    // An unwritable folder: no images, the paths all the same.
    const QString blocked = dir.write_file("blocked", "a file, not a folder");
    const auto third = ensure_checkbox_indicator_assets(blocked + "/sub");
    QCOMPARE(third.first, blocked + "/sub/_chk_unchecked.png");
    QVERIFY(!QFileInfo::exists(third.first));
}

void AppIconTest::indicator_style_rules() {
    const QString rules =
        checkbox_indicator_style({"C:/d/_chk_unchecked.png", "C:/d/_chk_checked.png"});
    QVERIFY(rules.contains("QCheckBox::indicator { width: 14px; height: 14px; }"));
    QVERIFY(rules.contains(
        "QCheckBox::indicator:unchecked { image: url(\"C:/d/_chk_unchecked.png\"); }"));
    QVERIFY(
        rules.contains("QCheckBox::indicator:checked { image: url(\"C:/d/_chk_checked.png\"); }"));
}

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"

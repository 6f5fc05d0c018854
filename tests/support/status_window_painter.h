#pragma once

// Draws the game's basic status window the way the stand-in client and the
// reader's fixture images show it, with the glyphs of the shipped digit images.
// Qt Gui only, so the stand-in client can use it without the program.

#include <QImage>
#include <QPoint>
#include <QString>

namespace velmora::testing {

struct StatusWindowContent {
    QString name = QStringLiteral("아린");
    QString job = QStringLiteral("위저드");
    QString hp_cur = QStringLiteral("1234"), hp_max = QStringLiteral("5678");
    QString sp_cur = QStringLiteral("321"), sp_max = QStringLiteral("900");
    QString ap_cur, ap_max;  // empty: the character has no AP row
    QString base_lv = QStringLiteral("99"), job_lv = QStringLiteral("70");
    QString wt = QStringLiteral("1200/5000");
    QString zeny = QStringLiteral("1234567");
    bool garbage = false;  // scribbles over the HP and zeny digits
};

// <resources>/templates and templates_wt must hold the shipped digit images.
class StatusWindowPainter {
  public:
    explicit StatusWindowPainter(const QString& resources_dir);
    // Whether every glyph image was found.
    bool ok() const { return ok_; }

    // Draws the window with its top-left corner at `origin` (parts outside
    // the canvas are cut off). scale 1 = 2k interface, 2 = 4k.
    void draw(QImage& canvas, const QPoint& origin, int scale,
              const StatusWindowContent& content) const;

    // A stand-in for the game's scenery behind the window.
    static void draw_scenery(QImage& canvas);

  private:
    void draw_digits(QImage& canvas, const QPoint& at, int scale, const QString& text,
                     bool weight) const;
    QImage glyph(const QString& name, int scale, bool weight) const;

    QString resources_;
    bool ok_ = true;
};

}  // namespace velmora::testing

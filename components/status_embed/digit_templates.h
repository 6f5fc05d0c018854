#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "integration/status_component.h"

namespace velmora::status_embed {

// Reads <folder>/2k/*.png and <folder>/4k/*.png; unreadable images are skipped.
DigitTemplates read_digit_templates(const QString& folder);

// Where one resolution's images came from.
struct TemplateSetReport {
    QString resolution;       // "2k" or "4k"
    QString folder;           // the folder the images were read from
    bool from_data = false;   // the player's own images in the data folder
    int loaded = 0;
    QStringList failed;       // the player's images that could not be used
};

struct TemplateLoad {
    DigitTemplates templates;
    QList<TemplateSetReport> sets;
};

// The player's images in <data_folder>/2k and /4k take precedence over the
// shipped ones, one resolution at a time, when every required name loads;
// otherwise that resolution falls back to the shipped images and the report
// names what failed.
TemplateLoad load_digit_templates(const QString& shipped_folder, const QString& data_folder,
                                  const QStringList& required);

}  // namespace velmora::status_embed

#pragma once

#include "integration/status_component.h"

namespace velmora::status_embed {

// Reads <folder>/2k/*.png and <folder>/4k/*.png; unreadable images are skipped.
DigitTemplates read_digit_templates(const QString& folder);

}  // namespace velmora::status_embed

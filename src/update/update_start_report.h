#pragma once

class QWidget;

namespace velmora {

class UpdateUi;

// Runs once the settings window is up: tells a waiting updater that this
// version started well, and shows what a failed update left to say.
void report_start_to_the_updater(QWidget* parent, UpdateUi& ui);

}  // namespace velmora

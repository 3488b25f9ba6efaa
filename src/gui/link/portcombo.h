// The serial port list (Combo1) shared by the two caliper windows.
#pragma once

#include "core/link/portdiscovery.h"

class QComboBox;

namespace tablovane {

struct Settings;

// Scans the ports, fills and selects the list, and keeps `settings.port`
// in step (FillPortList). Returns how the entries map to the setting.
PortNaming fillPortCombo(QComboBox *combo, Settings &settings);

} // namespace tablovane

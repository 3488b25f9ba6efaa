// Filling a caliper window's port list.
#include "gui/link/portcombo.h"

#include "core/settings/settings.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tablovane {

PortNaming fillPortCombo(QComboBox *combo, Settings &settings)
{
    // The lookup is picked from the current port setting; the signal blocker keeps
    // currentIndexChanged quiet while the list is cleared and refilled.
    const std::unique_ptr<PortLookup> lookup = platformPortLookup(settings.port);
    const PortList list = FillPortList(*lookup, settings);
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(list.entries);
    combo->setCurrentIndex(list.selected);
    return lookup->naming();
}

} // namespace tablovane

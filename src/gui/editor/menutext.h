// Keyboard accelerators for menu captions that come from the string table
// without one.
#pragma once

#include <QString>

namespace tablovane {

// Gives each caption of one menu level a distinct accelerator letter:
// the first letter of the caption that no earlier caption of the level
// uses. A caption that already carries an accelerator keeps it.
class AcceleratorPicker
{
public:
    QString caption(const QString &text);

private:
    QString m_used; // lower-case letters taken on this level
};

// The caption without its accelerator marks ("&File" reads "File").
QString plainCaption(const QString &caption);

} // namespace tablovane

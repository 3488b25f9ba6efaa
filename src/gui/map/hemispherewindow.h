// The GPS settings window: which hemisphere the measured stands lie in,
// since the caliper stores positions without it.
#pragma once

#include "core/map/coordinate.h"

#include <QDialog>

class QRadioButton;

namespace tablovane {

class AppContext;

class HemisphereWindow : public QDialog
{
    Q_OBJECT
public:
    HemisphereWindow(AppContext &context, Hemisphere current, QWidget *parent = nullptr);
    Hemisphere hemisphere() const;

private:
    QRadioButton *m_north = nullptr;
    QRadioButton *m_south = nullptr;
    QRadioButton *m_east = nullptr;
    QRadioButton *m_west = nullptr;
};

} // namespace tablovane

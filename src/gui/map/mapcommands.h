// Save as map data...: the trees of a transfer as a GeoJSON, GPX or KML
// file, and Settings > GPS, the hemisphere of the stands.
#pragma once

#include <QByteArray>

class QWidget;

namespace tablovane {

class AppContext;
class Prompter;

// Asks for the file (its extension chooses the format), writes it and
// tells how many points it holds and which values were left out. False
// when nothing was written.
bool saveMapData(AppContext &context, Prompter &prompter, QWidget *parent, const QByteArray &transfer);

// Settings > GPS: shows the hemisphere window and stores the choice.
void chooseHemisphere(AppContext &context, Prompter &prompter, QWidget *parent);

} // namespace tablovane

// Captions in ten languages: keeping a translated caption inside the
// control the twips layout gives it.
#pragma once

class QPushButton;

namespace tablovane {

// Width a push button leaves for its caption inside its frame.
int buttonCaptionRoom(const QPushButton *button);

// Gives the button its window's font again, or a smaller one (down to 9
// pixels) when its caption is wider than the room it has.
void fitButtonCaption(QPushButton *button);

} // namespace tablovane

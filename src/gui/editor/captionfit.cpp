// Fitting captions to their controls.
#include "gui/editor/captionfit.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace tablovane {

int buttonCaptionRoom(const QPushButton *button)
{
    // The option is built as the button's own, so the contents rect matches the one the style
    // draws.
    QStyleOptionButton option;
    option.initFrom(button);
    // An auto-default button is flagged so that the style can count the extra frame it draws for
    // one.
    option.features = button->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

void fitButtonCaption(QPushButton *button)
{
    // Resetting first undoes a size left by an earlier call, for example after the caption changed
    // to a shorter one.
    button->setFont(QFont()); // inherit the window's font again
    // '&' marks a mnemonic and is not drawn, so it takes no width.
    const QString text = QString(button->text()).remove(u'&');
    const int room = buttonCaptionRoom(button);
    QFont font = button->font();
    // A font sized in points reports a pixel size of -1 and is left unshrunk.
    if (font.pixelSize() <= 0)
        return;
    // Shrinks one pixel at a time until the caption fits or the size reaches 9 pixels.
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pixelSize() > 9) {
        font.setPixelSize(font.pixelSize() - 1);
        button->setFont(font);
    }
}

} // namespace tablovane

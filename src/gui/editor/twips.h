// Window layouts are designed in twips; the editor's windows place their
// controls at 15 twips per logical pixel.
#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QSize>

namespace tablovane {

inline constexpr int kTwipsPerPixel = 15;

constexpr int twips(int value)
{
    return (value + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

inline QSize twipsSize(int width, int height)
{
    return QSize(twips(width), twips(height));
}

// The one font the editor's windows give their captioned controls: the
// system's sans-serif face at the small size the twips layout was drawn for.
inline QFont editorFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

// A fixed-size editor dialog with a title bar and a close button only.
inline void setUpEditorDialog(QDialog *dialog, const QString &objectName, int widthTwips, int heightTwips)
{
    dialog->setObjectName(objectName);
    dialog->setFont(editorFont());
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setFixedSize(twipsSize(widthTwips, heightTwips));
}

} // namespace tablovane

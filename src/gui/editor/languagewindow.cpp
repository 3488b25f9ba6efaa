// The language window.
#include "gui/editor/languagewindow.h"

#include "core/app/appcontext.h"
#include "core/app/applicationtitle.h"
#include "core/i18n/stringids.h"
#include "core/i18n/stringtable.h"
#include "gui/common/prompter.h"
#include "gui/editor/twips.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace tablovane {

namespace {

// Options from top to bottom: Finnish first, then English and the others
// in string-table order.
constexpr Language kOptionOrder[10] = {Language::Finnish, Language::English, Language::Spanish, Language::German,
                                       Language::Czech,   Language::Russian, Language::French,  Language::Latvian,
                                       Language::Portuguese, Language::Polish};

} // namespace

// Builds the ten options in kOptionOrder from top to bottom, then selects the one for the current
// language. Each option carries its language offset three ways: as its "tag" property, as its id
// in the button group, and through the number in its object name. The OK and Cancel buttons sit
// below the frame.
LanguageWindow::LanguageWindow(AppContext &context, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(prompter)
{
    setUpEditorDialog(this, QStringLiteral("frmLanguage"), 4200, 4320);

    auto *frame = new QGroupBox(this);
    frame->setGeometry(twipsRect(120, 60, 3960, 3480));
    auto *group = new QButtonGroup(this);
    for (int pos = 0; pos < 10; ++pos) {
        const Language language = kOptionOrder[pos];
        const int offset = languageOffset(language);
        // The object name's number is the offset in thousands, except that offsets 0 and 1000 swap
        // places. Offset 0 gives Option1_1, offset 1000 gives Option1_0, and offset 3000 gives
        // Option1_3.
        const int index = offset == 0 ? 1 : (offset == 1000 ? 0 : offset / 1000);
        auto *option = new QRadioButton(QString::fromLatin1(kLanguages[languageIndex(language)].englishName), frame);
        option->setObjectName(QStringLiteral("Option1_%1").arg(index));
        option->setProperty("tag", QString::number(offset));
        option->setGeometry(twipsRect(240, 180 + 330 * pos, 3480, 285));
        // The button id is the offset itself, so idToggled hands the lambda below an offset and
        // not a position.
        group->addButton(option, offset);
        m_options[languageIndex(language)] = option;
    }
    // A click or the arrow keys pick a language.
    connect(group, &QButtonGroup::idToggled, this, [this](int offset, bool checked) {
        // idToggled fires for both the option being unchecked and the one being checked; only the
        // checked one counts. An offset that languageFromOffset does not know falls back to
        // English.
        if (checked)
            m_tempKieli = languageFromOffset(offset).value_or(Language::English);
    });

    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_ok->setGeometry(twipsRect(120, 3660, 1800, 495));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setGeometry(twipsRect(2280, 3660, 1800, 495));
    connect(m_ok, &QPushButton::clicked, this, [this] {
        applyChoice();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The captions are set before the selection. The connection above already exists when
    // setChecked runs, so it sets m_tempKieli again to the same language. If no tag matches, no
    // option is checked and m_tempKieli keeps the context's language.
    SetHeaders();
    m_tempKieli = m_context.language();
    for (QRadioButton *option : m_options)
        if (option->property("tag").toString().toInt() == languageOffset(m_tempKieli))
            option->setChecked(true);
}

void LanguageWindow::SetHeaders()
{
    setWindowTitle(m_context.loadText(Msg::ChooseLanguage));
    m_ok->setText(m_context.loadText(Msg::Ok));
    m_cancel->setText(m_context.loadText(Msg::Cancel));
}

// Accepts only multiples of 1000 from 0 to 9000. For example, 3000 gives m_options[3], while 2500
// and 10000 give null.
QRadioButton *LanguageWindow::option(int offset) const
{
    if (offset < 0 || offset > 9000 || offset % 1000 != 0)
        return nullptr;
    return m_options[offset / 1000];
}

// The language and the settings string are set even when the choice is unchanged. Only a change
// shows the restart message and saves the language setting, and a failed save adds a warning.
void LanguageWindow::applyChoice()
{
    const Language old = m_context.language();
    m_context.setLanguage(m_tempKieli);
    m_context.settings().language = QString::number(languageOffset(m_tempKieli));
    if (m_tempKieli == old)
        return;
    // The new offset is in effect already, so the message is in the new language.
    const QString title = applicationTitle();
    m_prompter.message(this, title, m_context.loadText(Msg::RestartToChangeLanguage), Prompter::Icon::Information);
    if (!m_context.saveSettings(savemask::Language))
        m_prompter.message(this, title, m_context.loadText(Msg::SettingsSaveError), Prompter::Icon::Warning);
}

// The window lives on the stack and exec blocks until it closes. OK applies the choice; Cancel and
// closing the window drop it.
void LanguageWindow::choose(AppContext &context, Prompter &prompter, QWidget *parent)
{
    LanguageWindow window(context, prompter, parent);
    window.exec();
}

} // namespace tablovane

// A prompter for tests: answers come from queues filled by the test, and
// every prompt is recorded so that the test can check what the user saw.
#pragma once

#include "gui/common/prompter.h"

#include <QDialog>
#include <QList>
#include <QPrinter>
#include <QQueue>
#include <QString>
#include <functional>

namespace tablovane {

class ScriptedPrompter : public Prompter
{
public:
    struct Message
    {
        QString title;
        QString text;
        Icon icon;
        Buttons buttons;
    };
    struct FileRequest
    {
        bool save;
        QString title;
        QString initialPath;
        QString filter;
    };

    QQueue<Answer> answers;       // for message(); Ok when empty
    QQueue<bool> replaceAnswers;  // for confirmReplace(); true (replace) when empty
    QQueue<QString> fileNames;    // for the file dialogs; "" (cancel) when empty
    bool printAccepted = false;
    std::function<void(QPrinter &)> onPrint; // lets a test set the printer's output file

    QList<Message> messages;
    QList<Message> replaceQuestions; // asked before a save replaces a file
    QList<FileRequest> fileRequests;
    int printRequests = 0;
    QStringList shownWindows;                  // captions of the windows shown modal
    std::function<void(QDialog &)> onShowModal; // lets a test look at (and use) the window
    QStringList openedDocuments;               // files handed to the desktop, never really opened
    // Runs as a file dialog closes with a name, so that a test can change
    // the disk between the dialog and what the program does with the file.
    std::function<void(const QString &)> onFileChosen;

    Answer message(QWidget *, const QString &title, const QString &text, Icon icon, Buttons buttons) override
    {
        messages.append({title, text, icon, buttons});
        return answers.isEmpty() ? Answer::Ok : answers.dequeue();
    }
    bool confirmReplace(QWidget *, const QString &title, const QString &question) override
    {
        replaceQuestions.append({title, question, Icon::Warning, Buttons::YesNo});
        return replaceAnswers.isEmpty() || replaceAnswers.dequeue();
    }
    QString openFileName(QWidget *, const QString &title, const QString &initialPath, const QString &filter) override
    {
        fileRequests.append({false, title, initialPath, filter});
        return chosen();
    }
    QString saveFileName(QWidget *, const QString &title, const QString &initialPath, const QString &filter) override
    {
        fileRequests.append({true, title, initialPath, filter});
        return chosen();
    }
    bool print(QWidget *, QPrinter &printer) override
    {
        ++printRequests;
        if (printAccepted && onPrint)
            onPrint(printer);
        return printAccepted;
    }
    void showModal(QDialog &window) override
    {
        shownWindows.append(window.windowTitle());
        if (onShowModal)
            onShowModal(window);
    }

    void openDocument(const QString &path) override { openedDocuments.append(path); }

private:
    QString chosen()
    {
        const QString name = fileNames.isEmpty() ? QString() : fileNames.dequeue();
        if (!name.isEmpty() && onFileChosen)
            onFileChosen(name);
        return name;
    }
};

} // namespace tablovane

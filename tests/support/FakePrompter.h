#pragma once
// Records every message box and answers questions from a script.
#include "platform/Prompter.h"

#include <QList>
#include <QStringList>

class FakePrompter : public Prompter {
public:
    enum Kind { Information, Warning, Error, Question };
    struct Message {
        Kind kind;
        QString text;
    };

    void information(const QString &text) override { messages.append({Information, text}); }
    void warning(const QString &text) override { messages.append({Warning, text}); }
    void error(const QString &text) override { messages.append({Error, text}); }
    bool question(const QString &text) override
    {
        messages.append({Question, text});
        // An unscripted question is answered No, the answer that changes nothing.
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    QStringList texts(Kind kind) const
    {
        QStringList result;
        for (const Message &m : messages)
            if (m.kind == kind)
                result.append(m.text);
        return result;
    }
    int count() const { return int(messages.size()); }
    void clear() { messages.clear(); }

    QList<Message> messages;
    QList<bool> answers; // consumed in order by question()
};

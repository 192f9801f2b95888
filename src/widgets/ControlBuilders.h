#pragma once
// Small builders for the main window's controls: each control is named after its
// control name, so tests and later code find it by objectName.
#include "widgets/TClickLabel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

inline QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, bool bold = false,
                         const QString &hint = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setToolTip(hint);
    // Labels show booking, registry and server texts: never drawn as markup.
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// A caption that is clicked (or given Space or Enter) to act; see TClickLabel.
inline TClickLabel *makeClickLabel(QWidget *parent, const char *name, const QString &text, TClickLabel::Kind kind,
                                   const QString &hint = {})
{
    auto *label = new TClickLabel(text, kind, parent);
    label->setObjectName(QLatin1String(name));
    label->setToolTip(hint);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A reminder of the work area: a bold check-like caption that takes no room while empty.
inline TClickLabel *makeStaticText(QWidget *parent, const char *name)
{
    auto *label = new TClickLabel(TClickLabel::Kind::Check, parent);
    label->setObjectName(QLatin1String(name));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setWordWrap(true);
    label->setCollapsesWhenEmpty(true);
    return label;
}

inline QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &hint = {})
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    return edit;
}

inline QCheckBox *makeCheck(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    return box;
}

inline QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint = {})
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

inline QFrame *makePanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

// A labelled edit: the caption beside the edit box. The edit carries the control
// name; its caption label the name + "Label".
inline QWidget *makeLabelledEdit(QWidget *parent, QLineEdit *&edit, const char *name, const QString &caption,
                                 const QString &hint = {})
{
    auto *box = new QWidget(parent);
    box->setObjectName(QLatin1String(name) + QLatin1String("Box"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption, box);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name) + QLatin1String("Label"));
    label->setToolTip(hint);
    edit = new QLineEdit(box);
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(hint);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit, 1);
    return box;
}

// A group box of radio items. Squeezed below the height its items need (the payment box
// waits collapsed to one pixel), its items leave the Tab order, so the keyboard never
// lands on a choice nobody can see; given its height back, they return.
class TRadioGroup : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QGroupBox::resizeEvent(event);
        const bool open = height() >= minimumSizeHint().height();
        for (QRadioButton *item : findChildren<QRadioButton *>())
            item->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
    }
};

// A radio group: a group box whose items are radio buttons in one row, numbered
// from 0 in the button group; the buttons are named name + "_" + number.
inline QGroupBox *makeRadioGroup(QWidget *parent, const char *name, const QString &caption, const QStringList &items,
                                 QButtonGroup *&group)
{
    auto *box = new TRadioGroup(caption, parent);
    box->setObjectName(QLatin1String(name));
    group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name) + QLatin1String("Items"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items[i], box);
        item->setObjectName(QLatin1String(name) + u'_' + QString::number(i));
        group->addButton(item, i);
        row->addWidget(item, 1);
    }
    return box;
}

// A button bound to an action: it shows the action's caption, hint and enabled
// state, and a click triggers the action.
inline void bindButtonToAction(QPushButton *button, QAction *action, bool takeHint = true)
{
    auto sync = [button, action, takeHint] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        if (takeHint)
            button->setToolTip(action->toolTip());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
}

#include "widgets/TClickLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

class TClickLabelAccessible : public QAccessibleWidget {
public:
    explicit TClickLabelAccessible(TClickLabel *label) : QAccessibleWidget(label, roleOf(label->kind())), m_label(label)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_label->accessibleName().isEmpty())
            return m_label->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (m_label->kind() == TClickLabel::Kind::Check) {
            s.checkable = true;
            s.checked = m_label->isChecked();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        const QString action = m_label->kind() == TClickLabel::Kind::Check ? toggleAction() : pressAction();
        return QStringList{action} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() || actionName == toggleAction())
            emit m_label->clicked();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    static QAccessible::Role roleOf(TClickLabel::Kind kind)
    {
        switch (kind) {
        case TClickLabel::Kind::Check: return QAccessible::CheckBox;
        case TClickLabel::Kind::Link: return QAccessible::Link;
        case TClickLabel::Kind::Button: break;
        }
        return QAccessible::Button;
    }

    TClickLabel *m_label;
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TClickLabel"))
        if (auto *label = qobject_cast<TClickLabel *>(object))
            return new TClickLabelAccessible(label);
    return nullptr;
}

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

TClickLabel::TClickLabel(Kind kind, QWidget *parent) : TClickLabel(QString(), kind, parent) {}

TClickLabel::TClickLabel(const QString &text, Kind kind, QWidget *parent) : QLabel(text, parent), m_kind(kind)
{
    installAccessibleFactory();
    // Reminders and links show booking texts: never drawn as markup.
    setTextFormat(Qt::PlainText);
    // Room for the focus frame around the text.
    setContentsMargins(2, 1, 2, 1);
    followText();
}

void TClickLabel::setText(const QString &text)
{
    QLabel::setText(text);
    followText();
}

void TClickLabel::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TClickLabel::setCollapsesWhenEmpty(bool collapses)
{
    m_collapses = collapses;
    followText();
}

void TClickLabel::followText()
{
    const bool reachable = !text().isEmpty();
    if (!reachable && hasFocus())
        focusNextChild();
    setFocusPolicy(reachable ? Qt::StrongFocus : Qt::NoFocus);
    // Hidden, an empty reminder takes no room and is no empty box to a screen reader.
    if (m_collapses)
        setVisible(reachable);
}

void TClickLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of the press this label had (the mouse stays with it until then).
    const bool click = m_pressed && event->button() == Qt::LeftButton;
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void TClickLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

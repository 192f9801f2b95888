#pragma once
// A caption that works as a control: a click, Space or Enter emits clicked(). It takes the
// keyboard focus while it shows a text (an empty reminder is no stop for Tab), draws a
// focus frame, and tells screen readers what it is: a button, a check (a reminder, checked
// when done) or a link, named by its text.
#include <QLabel>

class TClickLabel : public QLabel {
    Q_OBJECT

public:
    enum class Kind { Button, Check, Link };

    explicit TClickLabel(Kind kind, QWidget *parent = nullptr);
    TClickLabel(const QString &text, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Hides QLabel::setText so the focus follows the text.
    void setText(const QString &text);
    // A check's state, for screen readers.
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    // Hidden while it has no text, so the work area's reminders leave no gaps when a
    // booking has fewer of them.
    void setCollapsesWhenEmpty(bool collapses);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followText();

    Kind m_kind;
    bool m_checked = false;
    bool m_collapses = false;
    bool m_pressed = false;
};

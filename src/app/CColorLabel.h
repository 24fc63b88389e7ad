#pragma once

#include "app/CColorControl.h"

#include <QLabel>

// A label in chosen colours (see CColorControl). With every colour unset and
// no pattern it looks exactly like a plain QLabel.
class CColorLabel : public QLabel, public CColorControl {
    Q_OBJECT
public:
    explicit CColorLabel(QWidget* parent = nullptr);
    explicit CColorLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

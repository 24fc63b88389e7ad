#pragma once

#include "app/CColorControl.h"

#include <QLineEdit>

// An entry field in chosen colours (see CColorControl).
class CColorEdit : public QLineEdit, public CColorControl {
    Q_OBJECT
public:
    explicit CColorEdit(QWidget* parent = nullptr);

protected:
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
};

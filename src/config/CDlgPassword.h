#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

// Asks for the supervisor's password before the settings open. A wrong
// password is said so and the dialog stays, as often as it is tried.
class CDlgPassword : public QDialog {
    Q_OBJECT
public:
    // Text lookup (key, built-in default) of the language table in force.
    using TextLookup = std::function<QString(int key, const QString& defaultText)>;

    CDlgPassword(QString expected, TextLookup text, bool showScreenKeyboard,
                 QWidget* parent = nullptr);

    QLineEdit* Entry() const { return m_entry; }
    QLabel* Label() const { return m_label; }

    // Runs the dialog: true only after the right password was confirmed.
    static bool Ask(const QString& expected, TextLookup text, bool showScreenKeyboard,
                    QWidget* parent = nullptr);

public slots:
    void accept() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FocusEntry();

    QString m_expected;
    TextLookup m_text;
    bool m_showKeyboard;
    QLabel* m_label = nullptr;
    QLineEdit* m_entry = nullptr;
};

#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks how full a department is (occupation percentage, 0..999) before its
// products are counted. The frame opens it through Prompts::occupancy.
class COccupancyDlg : public QDialog {
    Q_OBJECT
public:
    // Text lookup (key, built-in default) of the language table in force.
    using TextLookup = std::function<QString(int key, const QString& defaultText)>;

    COccupancyDlg(const QString& deptName, const QString& percentage, TextLookup text,
                  bool showScreenKeyboard, QWidget* parent = nullptr);

    // The accepted percentage text (valid after accept).
    QString Percentage() const { return m_percentage; }
    QLineEdit* Field() const { return m_edit; }

    // Runs the dialog; the accepted text, or nothing when cancelled.
    static std::optional<QString> Ask(const QString& deptName, const QString& percentage,
                                      TextLookup text, bool showScreenKeyboard,
                                      QWidget* parent = nullptr);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextChanged(const QString& text);

    TextLookup m_text;
    bool m_showKeyboard;
    QString m_percentage;
    QString m_lastAccepted;
    QLineEdit* m_edit = nullptr;
};

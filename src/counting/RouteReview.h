#pragma once

#include "counting/ReviewLines.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class CColorLabel;
class CIconButton;
class QLabel;
class QTreeWidget;

// A read-only look at the whole route before the export: per consumption
// point its status, per counted product count, norm and order, with the
// lines that want a second look marked. It covers the handheld's screen;
// Back, Escape or Left close it and nothing has changed.
class RouteReview : public QDialog {
    Q_OBJECT
public:
    // Text lookup (key, built-in default) of the language table in force.
    using TextLookup = std::function<QString(int key, const QString& defaultText)>;

    // Columns of the list.
    enum Column { ColMark, ColProduct, ColCount, ColNorm, ColOrder, ColumnCount };

    // title: the route the lines belong to. The line of consumption point
    // startLine is the current one and shown first.
    RouteReview(const QString& title, std::vector<ReviewLine> lines, int startLine, TextLookup text,
                QWidget* parent);

    QTreeWidget* List() const { return m_list; }
    CIconButton* BackButton() const { return m_back; }
    const std::vector<ReviewLine>& Lines() const { return m_lines; }
    // How many lines carry a mark.
    int MarkedCount() const { return m_marked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Fill(int startLine);
    QString StatusText(int statusCode) const;

    TextLookup m_text;
    std::vector<ReviewLine> m_lines;
    int m_marked = 0;
    CColorLabel* m_title = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_legend = nullptr;
    CIconButton* m_back = nullptr;
    QLabel* m_summary = nullptr;
};

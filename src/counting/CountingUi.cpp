/*
 * Stateless helpers that build, place and label the counting screens' controls; each works only on
 * the widget it is handed.
 */
#include "counting/CountingUi.h"

#include "app/CColorLabel.h"
#include "app/CIconButton.h"
#include "app/CScreenView.h"
#include "app/TextFit.h"
#include "platform/Platform.h"
#include "platform/Prompts.h"

#include <QFontMetrics>

namespace CountingUi {

CIconButton* IconButton(QWidget* parent, int id, int normal, int pressed, int disabled,
                        bool narrow) {
    auto* button = new CIconButton(parent);
    // Narrow buttons pass explicit sizes to SetIcons; the others keep its defaults.
    if (narrow)
        button->SetIcons(normal, pressed, disabled, 38, 42);
    else
        button->SetIcons(normal, pressed, disabled);
    // TabFocus lets the button take focus by Tab only, so a tap does not move the focus away from
    // an entry field.
    button->setFocusPolicy(Qt::TabFocus);
    CScreenView::SetControlId(button, id);
    return button;
}

QFont ArialFont(const QWidget* widget, int pixels, bool bold) {
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void Place(QWidget* control, int x, int y, int w, int h) {
    control->setGeometry(x, y, w, h);
}

void FitText(CColorLabel& label, const QString& text, int pixels, int minPixels) {
    // The usable width leaves out the margin on both sides and 2 more pixels: contents 100 with
    // margin 3 gives 92.
    const int width = label.contentsRect().width() - 2 * label.margin() - 2;
    label.SetFontHeight(TextFit::PixelSizeFor(label.font(), text, width, pixels, minPixels));
    // Elision measures with the label's font as it stands after SetFontHeight, so the height must
    // be set first.
    const QString shown = QFontMetrics(label.font()).elidedText(text, Qt::ElideRight, width);
    label.setText(shown);
    // The tool tip is cleared when the text fits, so the tip of an earlier, longer text does not
    // linger.
    label.setToolTip(shown == text ? QString() : text);
}

void Message(const QString& caption, const QString& text) {
    Platform::Ui().messageBox(caption, text, Prompts::Icon::None);
}

}  // namespace CountingUi

/*
 * Measures, for tests, whether widgets show their text whole by comparing the font's width of the
 * text with the width the widget's style gives its contents, and how well a widget's text colour
 * stands out from the background it is drawn on. The popup check opens the combo box, lets layouts
 * settle, measures and closes it again. ScopedDarkPalette swaps the application palette for a dark
 * one and puts the saved palette back when it is destroyed.
 */
#include "tests/support/widgetfit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace testing_support {

bool showsWhole(const QLineEdit& e)
{
    // The style option is filled as for painting, so subElementRect returns the contents rectangle
    // the style really uses; the frame width counts only when the edit has a frame.
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    opt.rect = e.rect();
    opt.lineWidth = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e) : 0;
    const QRect r = e.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &e).marginsRemoved(e.textMargins());
    return QFontMetrics(e.font()).horizontalAdvance(e.text()) <= r.width() - 4;
}

bool showsWhole(const QLabel& l) { return QFontMetrics(l.font()).horizontalAdvance(l.text()) <= l.contentsRect().width(); }

bool showsWhole(const QAbstractButton& b) { return b.width() >= b.sizeHint().width(); }

bool showsWhole(const QListWidget& list)
{
    const QFontMetrics fm(list.font());
    // With a focus-frame margin of 2, an entry needs its text width plus 6 pixels of viewport.
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    // An empty list has no entry to fail, so it yields true.
    for (int i = 0; i < list.count(); ++i)
        if (fm.horizontalAdvance(list.item(i)->text()) + margin > list.viewport()->width())
            return false;
    return true;
}

bool showsWhole(const QComboBox& c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(&c);
    opt.rect = c.rect();
    opt.editable = c.isEditable();
    opt.frame = c.hasFrame();
    opt.currentText = c.currentText();
    const QRect r = c.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &c);
    // The label is drawn a pixel in from either side of the field.
    return QFontMetrics(c.font()).horizontalAdvance(c.currentText()) <= r.width() - 2;
}

bool popupShowsWhole(QComboBox& c)
{
    c.showPopup();
    // Layouts run after opening, so the view is measured at its opened width.
    settleLayouts();
    const QAbstractItemView* view = c.view();
    const QFontMetrics fm(view->font());
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    bool whole = true;
    // The loop does not return early, so hidePopup always runs.
    for (int i = 0; i < c.count(); ++i)
        if (fm.horizontalAdvance(c.itemText(i)) + margin > view->viewport()->width())
            whole = false;
    c.hidePopup();
    return whole;
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Each channel is linearised, then weighted; black against white gives luminances 0 and 1,
        // so a ratio of 1.05 / 0.05 = 21.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The larger luminance is always the numerator, so the order of a and b does not matter and
    // the ratio is at least 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double textContrast(const QWidget& w)
{
    const QWidget* back = &w;
    // Climbs until a widget fills its own background, is a window, or has no parent; that widget's
    // palette supplies the background.
    while (back->parentWidget() && !back->autoFillBackground() && !back->isWindow())
        back = back->parentWidget();
    const QColor text = w.palette().color(w.foregroundRole());
    const QColor background = back->palette().color(back->backgroundRole());
    return contrastRatio(text, background);
}

// The current palette is saved before setPalette replaces it, so the destructor can restore it.
ScopedDarkPalette::ScopedDarkPalette() : before_(QApplication::palette())
{
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a), text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, QColor(Qt::black));
    QApplication::setPalette(dark);
}

ScopedDarkPalette::~ScopedDarkPalette() { QApplication::setPalette(before_); }

void settleLayouts()
{
    // Handling one round's requests and events can post more, so the pass runs three times.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

} // namespace testing_support

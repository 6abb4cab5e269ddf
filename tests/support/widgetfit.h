#pragma once
// Whether a widget shows its text whole, judged from the font's metrics and the style's
// layout of the widget (not from the sizes the program asked for), whether its text stands
// out from its background, and a helper that lets pending layouts run.

#include <QPalette>

class QAbstractButton;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace testing_support {

// The text is not wider than the box's contents less the line edit's own margins.
bool showsWhole(const QLineEdit& edit);
// The text is not wider than the label's contents.
bool showsWhole(const QLabel& label);
// The caption, with its indicator or bevel, is not wider than the button.
bool showsWhole(const QAbstractButton& button);
// Every entry's text fits the list's viewport (less the entry's margins).
bool showsWhole(const QListWidget& list);

// The closed box's current text is not wider than its edit field.
bool showsWhole(const QComboBox& combo);
// Every entry's text fits the drop-down list's viewport as it opens (less the margins).
bool popupShowsWhole(QComboBox& combo);

// The contrast ratio of two colours (1 to 21; readable text has 4.5 or more).
double contrastRatio(const QColor& a, const QColor& b);
// The widget's text colour (its foreground role) against the background it is drawn on:
// its own background role when it fills it, else that of the nearest parent that does.
double textContrast(const QWidget& widget);

// A dark desktop palette (light text on dark backgrounds) set on the application for the
// object's life; the palette before it comes back after.
class ScopedDarkPalette {
public:
    ScopedDarkPalette();
    ~ScopedDarkPalette();
    ScopedDarkPalette(const ScopedDarkPalette&) = delete;
    ScopedDarkPalette& operator=(const ScopedDarkPalette&) = delete;

private:
    QPalette before_;
};

// Runs the posted layout requests and events a few times over.
void settleLayouts();

} // namespace testing_support

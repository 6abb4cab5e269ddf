// The TEDS window under a dark desktop palette: every value box, editable (light grey)
// or read only (the window's colours), shows its text in a colour that stands out of
// its background, whether the palette was there before the window or came after it.

#include "tedsfixture.h"

#include "tests/support/widgetfit.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using namespace teds_test;

class DarkPalette : public TedsWindowTest {
protected:
    // Every box on show: its text against its base, and the rows' captions.
    // readOnly: the read only mode, with editable (user) and locked rows.
    static void expectReadable(const editor::TedsF& w, const char* when, bool readOnly)
    {
        SCOPED_TRACE(when);
        int editable = 0, locked = 0;
        const auto box = [&](const QLineEdit* b, const std::string& name) {
            SCOPED_TRACE(name);
            const QPalette& p = b->palette();
            EXPECT_GE(testing_support::contrastRatio(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5);
            ++(b->isReadOnly() ? locked : editable);
        };
        box(w.LbL_RS, "node id");
        for (int k = 0; k < editor::kRowCount; ++k)
            if (w.doc.rows[static_cast<std::size_t>(k)].visible) {
                box(w.Col2[k], w.doc.rows[static_cast<std::size_t>(k)].caption);
                EXPECT_GE(testing_support::textContrast(*w.Col1[k]), 4.5) << k;
            }
        EXPECT_GT(editable, 0);
        if (readOnly) {
            EXPECT_GT(locked, 0);
        }
    }
};

TEST_F(DarkPalette, ThePaletteBeforeTheWindow)
{
    const testing_support::ScopedDarkPalette dark;
    loadDemo();
    scan();
    editor::TedsF* w = window(k4k);
    ASSERT_NE(w, nullptr);
    expectReadable(*w, "read only mode", true);
    w->mnuTemplate_Click(editor::TemplateReadOnly);
    ASSERT_EQ(w->doc.lockState(), editor::LockEditing);
    expectReadable(*w, "editing mode", false);
}

TEST_F(DarkPalette, ThePaletteAfterTheWindow)
{
    loadDemo();
    scan();
    editor::TedsF* w = window(k4k);
    ASSERT_NE(w, nullptr);
    const testing_support::ScopedDarkPalette dark;
    expectReadable(*w, "the desktop turned dark", true);
}

} // namespace

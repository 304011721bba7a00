// The tool window base: the unit it restores, HELP, the close check, measurement fields, the one instance.
#include "ui/common/measure_widget.h"
#include "ui/common/tool_window.h"
#include "ui_common_fixture.h"

#include <QPushButton>

using namespace mergix;
using mergix_test::ui_common_test;

namespace {

class refusing_tool : public tool_window {
public:
    using tool_window::tool_window;
    bool refuse = false;
    int closings = 0;

protected:
    bool may_close() override { return !refuse; }
    void closing() override { ++closings; }
};

} // namespace

TEST_F(ui_common_test, ToolWindowPutsBackTheUnitOnlyWhenItCloses) {
    settings.pref_unit = "cm";
    refusing_tool w(settings);
    auto* field = new measure(&w);
    w.set_measure_unit(settings.pref_unit);
    field->setText("1in");
    EXPECT_EQ(field->text(), "2.54");
    settings.pref_unit = "pt"; // the window changed it meanwhile
    w.refuse = true;
    w.reject();
    EXPECT_FALSE(w.is_closed());
    EXPECT_EQ(settings.pref_unit, "pt");
    w.refuse = false;
    w.reject();
    w.reject(); // a second close runs nothing again
    EXPECT_TRUE(w.is_closed());
    EXPECT_EQ(w.closings, 1);
    EXPECT_EQ(settings.pref_unit, "cm");
}

TEST_F(ui_common_test, ToolWindowHelp) {
    tool_window w(settings);
    auto* help = new QPushButton("HELP", &w);
    w.connect_help(help);
    help->click();
    EXPECT_EQ(prompter->messages, QStringList{"Help is not available yet."});
    int shown = 0;
    int closed = 0;
    w.set_help([&](QWidget* parent) { shown += parent == &w; }, [&] { ++closed; });
    help->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompter->messages.size(), 1);
    w.reject();
    EXPECT_EQ(closed, 1);
}

TEST_F(ui_common_test, SingleInstanceUntilTheWindowIsGone) {
    int made = 0;
    const auto make = [&] {
        ++made;
        return new tool_window(settings);
    };
    tool_window* a = single_instance<tool_window>(make);
    EXPECT_EQ(single_instance<tool_window>(make), a);
    EXPECT_TRUE(a->testAttribute(Qt::WA_DeleteOnClose));
    delete a;
    tool_window* b = single_instance<tool_window>(make);
    EXPECT_EQ(made, 2);
    delete b;
}

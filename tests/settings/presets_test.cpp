/*
 * Checks that a preset list's names and blocks change together through store, swap and remove, and
 * that record text splits into lines of name, key and value.
 */
#include "settings/presets.h"

#include <gtest/gtest.h>

using namespace mergix;

TEST(Presets, StoreSwapAndRemoveKeepTheListsParallel) {
    preset_list list;
    EXPECT_FALSE(store_preset(list, "A", "A:type:sheet").replaced);
    EXPECT_FALSE(store_preset(list, "B", "B:type:sheet").replaced);
    // Lower-case "a" matches the stored "A", so its block is replaced at index 0 while the name
    // keeps its first spelling.
    const stored_preset again = store_preset(list, "a", "a:type:sheet\ra:sh_wd:1");
    EXPECT_TRUE(again.replaced);
    EXPECT_EQ(again.index, 0);
    EXPECT_EQ(list.names, (QStringList{"A", "B"}));
    EXPECT_EQ(list.blocks.first(), "a:type:sheet\ra:sh_wd:1");
    EXPECT_TRUE(swap_presets(list, 0, 1));
    EXPECT_EQ(list.names, (QStringList{"B", "A"}));
    EXPECT_EQ(list.blocks.first(), "B:type:sheet");
    // With two entries, index 2 is one past the end.
    EXPECT_FALSE(swap_presets(list, 1, 2));
    EXPECT_FALSE(remove_preset(list, 2));
    EXPECT_TRUE(remove_preset(list, 0));
    EXPECT_EQ(list.names, QStringList{"A"});
    EXPECT_EQ(list.blocks.size(), 1);
    EXPECT_EQ(find_preset(list, "a"), 0);
    EXPECT_EQ(find_preset(list, "B"), -1);
}

TEST(Presets, RecordLinesSplitAtColons) {
    // "\r\n" ends one line, not two, hence three lines.
    const std::vector<preset_line> lines = preset_record_lines("A4:sh_wd:5:7\r\nA4:bleed\nX");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].value, "5");
    EXPECT_EQ(lines[1].key, "bleed");
    EXPECT_EQ(lines[1].value, "");
    EXPECT_EQ(lines[2].name, "X");
}

// The command table's ids and names, and the registry that dispatches them.
#include <gtest/gtest.h>

#include "script/command_registry.h"

namespace qor {
namespace {

// Checks lookup in both directions for a sample of ids, since scripts name commands while handlers
// are registered by id.
TEST(CommandTable, IdsAndNames) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "nop"},   {16, "global"}, {128, "title"},  {142, "float"}, {157, "clrbacklog"},
        {159, "wbl"}, {171, "cv"},    {176, "bgmon"},  {185, "movie"}, {192, "cls"},
        {205, "win"}, {207, "ud"},    {209, "readal"}, {224, "wndon"}, {253, "filter"},
    };
    for (auto [id, name] : cases) {
        EXPECT_EQ(CommandName(id), name) << id;
        EXPECT_EQ(FindCommand(name), id) << name;
    }
    // Unused ids share one name, so the way back from it is not unique: the lookup below returns
    // 17, the lowest of those listed here.
    for (int id : {17, 127, 158, 172, 175, 186, 191, 206, 210, 223, 254})
        EXPECT_EQ(CommandName(id), "dummy");
    EXPECT_EQ(FindCommand("dummy"), 17);
    EXPECT_EQ(FindCommand(""), -1);
    // Names are matched with their case, and an unknown one gives -1.
    EXPECT_EQ(FindCommand("Title"), -1);
    EXPECT_EQ(FindKeyword("untl"), kw::untl);
    EXPECT_EQ(FindOperator("|="), op::orAssign);
    EXPECT_EQ(FindOperator("="), op::assign);
}

// Run's result tells whether a handler was there, so a caller can notice an unhandled command.
TEST(CommandRegistry, RunsRegisteredHandlersOnly) {
    CommandRegistry reg;
    ArgumentSlots args;
    args.Clear();
    args.SetInt(0, 7);
    args.SetString(1, "abc");
    int seen = 0;
    std::string text;
    EXPECT_FALSE(reg.Run(cmd::wnd, args));
    reg.Register(cmd::wnd, [&](const ArgumentSlots& a) {
        seen = a.Int(0);
        text = a.Str(1);
    });
    EXPECT_TRUE(reg.Run(cmd::wnd, args));
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(args.Count(), 2);
    // Registering an empty function takes the handler away again. The last call shows that an id
    // without a handler, even one above those in the table test, is refused and not run.
    reg.Register(cmd::wnd, {});
    EXPECT_FALSE(reg.Has(cmd::wnd));
    EXPECT_FALSE(reg.Run(300, args));
}

}  // namespace
}  // namespace qor
